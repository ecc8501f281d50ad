// The keyboard focus of the gallery's self-drawn controls can be seen: walking the window's Tab chain,
// every control of the toolkit's own kinds looks different while it has the focus from how it looks
// once the focus has moved on.

#include "ColorWell.h"
#include "ControlsGalleryContent.h"
#include "widgets/ControlsTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FocusMark : public ControlsTest::Fixture
{
};

} // namespace

TEST_F(FocusMark, EveryOwnControlShowsTheKeyboardFocus)
{
    QWidget window;
    // The gallery has no colour well; it comes first in the chain.
    auto *well = new ColorWell(&window);
    well->setGeometry(960, 760, 40, 24);
    QStandardItemModel model;
    ControlsGalleryContent::build(window, model);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The walk starts before the first control of the chain.
    window.setFocus();

    // The kinds that paint themselves; each must be met in the chain at least once.
    const QStringList kinds = {
        QStringLiteral("MGHoverButton"),    QStringLiteral("MGPopupButton"),    QStringLiteral("MGPullDownButton"),
        QStringLiteral("MGCheckButton"),    QStringLiteral("ZQHoverButton"),    QStringLiteral("CustomPopUpButton"),
        QStringLiteral("ImagePopUpButton"), QStringLiteral("ImagePopupButton"), QStringLiteral("BackgroundButton"),
        QStringLiteral("CropImageButton"),  QStringLiteral("MGComboBox"),       QStringLiteral("ColorWell"),
    };
    QMap<QString, int> marked;
    QPointer<QWidget> previous;
    QImage previousFocused;
    QWidget *first = nullptr;
    for (int step = 0; step < 300; ++step) {
        QWidget *from = QApplication::focusWidget();
        QTest::keyClick(from ? from : &window, Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // The control the focus just left, now without it.
        if (previous) {
            const QString kind = QString::fromLatin1(previous->metaObject()->className());
            const bool differs = ControlsTest::grab(*previous) != previousFocused;
            if (differs)
                marked[kind] += 1;
            EXPECT_TRUE(differs) << kind.toStdString() << " \"" << previous->accessibleName().toStdString()
                                 << "\" looks the same with and without the focus";
        }
        previous = nullptr;
        // The table keeps Tab to walk its cells: the walk ends there, after every control.
        if (focus == first || qobject_cast<QAbstractItemView *>(focus))
            break;
        if (!first)
            first = focus;
        if (kinds.contains(QString::fromLatin1(focus->metaObject()->className()))) {
            previous = focus;
            previousFocused = ControlsTest::grab(*focus);
        }
    }
    for (const QString &kind : kinds)
        EXPECT_GT(marked.value(kind), 0) << kind.toStdString() << " was not met with a focus mark";
}
