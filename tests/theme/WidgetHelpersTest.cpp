/*
 * Checks small helpers for placing widgets, filling menus and measuring styled text. The placement
 * tests compare exact geometry, where the rounding of halves and Qt's inclusive right edge matter.
 * The text tests compare measurements with one another, since real sizes depend on the installed
 * fonts.
 */
#include "WidgetHelpers.h"
#include "StyledText.h"
#include "Theme.h"
#include "ThemeColor.h"
#include "ThemeManager.h"

#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(WidgetHelpers, FittingAButtonKeepsItsRightEdge)
{
    QPushButton b(QStringLiteral("Go"));
    b.setGeometry(200, 10, 100, 30);
    // QRect::right() is x + width - 1, so this is 299. It is noted first because fitting may
    // change both x and width.
    const int right = b.geometry().right();
    WidgetHelpers::frameToFitWithAlign(&b, 1, 4);
    EXPECT_EQ(b.geometry().right(), right);
    EXPECT_GE(b.width(), 100);
    WidgetHelpers::setMaxX(&b, 150);
    // setMaxX() works with x + width, one more than QRect::right() reports.
    EXPECT_EQ(b.x() + b.width(), 150);
}

TEST(WidgetHelpers, MenusAndCentring)
{
    QMenu menu(QStringLiteral("File"));
    QMenu *sub = menu.addMenu(QStringLiteral("Recent"));
    WidgetHelpers::addItemWithTitle(sub, QStringLiteral("Clear"), 7);
    QAction *open = WidgetHelpers::addItemWithTitle(&menu, QStringLiteral("Open"), 3);
    // The number given to addItemWithTitle() travels in the action's data, where a handler can
    // read it back.
    EXPECT_EQ(open->data().toInt(), 3);
    WidgetHelpers::localizeMenu(&menu, false); // without tables the English text stays
    EXPECT_EQ(open->text(), QStringLiteral("Open"));

    QWidget host, win;
    host.setGeometry(0, 0, 301, 301);
    win.resize(100, 100);
    // (301 - 100) / 2 is 100.5 and is cut to 100. The offset counts from the host's frame, not its
    // client area.
    EXPECT_EQ(WidgetHelpers::centerRectFromWindow(&win, &host).topLeft(),
              host.frameGeometry().topLeft() + QPoint(100, 100));
    EXPECT_EQ(WidgetHelpers::centerRectFromWindow(nullptr, &host), QRect());

    // Declared after host and so destroyed before it, which keeps a parent from deleting a widget
    // that lives on the stack.
    QWidget title;
    WidgetHelpers::addViewToTitleBarEX(&host, &title, 50, 22);
    EXPECT_EQ(title.geometry(), QRect(0, 0, 301, 22));
}

TEST(StyledText, EmptyTextsAndSizes)
{
    EXPECT_TRUE(StyledText::attributedString(QString(), QFont(), QColor(Qt::red), Qt::AlignLeft, true).isEmpty());
    EXPECT_EQ(StyledText().sizeForWidth(100, 100), QSizeF(0, 0));
    StyledText one = StyledText::attributedString(QStringLiteral("Line"), QFont(), std::nullopt, Qt::AlignLeft, false);
    StyledText trailing = one;
    trailing.text += QLatin1Char('\n');
    // A line break at the end adds no empty line to the height.
    EXPECT_EQ(one.heightForWidth(200), trailing.heightForWidth(200));
    EXPECT_GT(one.widthForHeight(100), 0);
    const auto link
        = StyledText::hyperlinkFromString(QStringLiteral("FAQ"), QStringLiteral("https://example.invalid/faq"));
    EXPECT_TRUE(link.toHtml().contains(QStringLiteral("href=\"https://example.invalid/faq\"")));
    // The top is 10 + (40 - 20) / 2 = 20: half the spare height goes above the text.
    EXPECT_FLOAT_EQ(StyledText::centeredY(10, 40, 20), 20.f);
}

// A link made from a string takes the link colour of the theme in force, underlined.
TEST(StyledText, HyperlinksTakeTheThemeLinkColour)
{
    // The dark theme comes last, so the shared manager is left in its default theme.
    for (const auto &theme : {ThemeManager::lightTheme(), ThemeManager::darkTheme()}) {
        theme->apply();
        // Built anew after each switch, because the link takes its colour from the theme in force
        // when it is made.
        const auto link
            = StyledText::hyperlinkFromString(QStringLiteral("FAQ"), QStringLiteral("https://example.invalid/faq"));
        EXPECT_EQ(link.color, ThemeColor::colorForTheme(*theme, QStringLiteral("linkColor")))
            << theme->identifier().toStdString();
        EXPECT_TRUE(link.underline);
    }
}
