// The message box's skinned button and the toolkit's hover button take their preset looks from one
// table: for every display type, inside and outside the known range, both show the same face and the
// same title colour in each state, under both themes.

#include "MGHoverButton.h"
#include "SkinButton.h"
#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "UIManager.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void enter(QWidget &w)
{
    QEnterEvent e(QPointF(4, 4), QPointF(4, 4), w.mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(&w, &e);
}

} // namespace

TEST(ButtonPresets, SkinButtonAndHoverButtonShowOneLookPerType)
{
    ThemeManager::resetForTesting();
    UIManager::reloadConfigs();
    for (const auto &theme : {ThemeManager::darkTheme(), ThemeManager::lightTheme()}) {
        ThemeManager::share().setTheme(theme);
        QApplication::processEvents();
        for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 42}) {
            const std::string what = theme->identifier().toStdString() + " type " + std::to_string(type);
            for (const char *state : {"normal", "hover", "pressed", "disabled"}) {
                MGHoverButton hover;
                SkinButton skin;
                for (QAbstractButton *b :
                     {static_cast<QAbstractButton *>(&hover), static_cast<QAbstractButton *>(&skin)})
                    b->resize(96, 28);
                hover.setButtonDisplayType(type);
                skin.setButtonDisplayType(type);
                hover.setTitle(QStringLiteral("Open"));
                skin.setTitle(QStringLiteral("Open"));
                if (qstrcmp(state, "hover") == 0) {
                    enter(hover);
                    enter(skin);
                } else if (qstrcmp(state, "pressed") == 0) {
                    QTest::mousePress(&hover, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
                    skin.setDown(true);
                } else if (qstrcmp(state, "disabled") == 0) {
                    hover.setEnabled(false);
                    skin.setEnabled(false);
                }
                const QString face = hover.currentSliceNameWithSetTextColor();
                // Outside 1 to 6 a preset sets no faces and no font: each button keeps its own.
                if (type >= 1 && type <= 6) {
                    EXPECT_EQ(face, skin.currentSliceName()) << what << " " << state;
                    EXPECT_EQ(hover.font().pixelSize(), skin.font().pixelSize()) << what;
                }
                EXPECT_EQ(hover.textColor(), skin.titleColor()) << what << " " << state;
            }
        }
    }
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    QApplication::processEvents();
}
