// The simple window's header: placed only for a titled window, its title kept clear of the sides, and
// drawn with rounded top corners, the title-bar colour and a bottom line.

#include "QMSimpleWindow.h"

#include "QMSimpleHeaderView.h"
#include "ThemeColor.h"

#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

// These tests check the header strip of QMSimpleWindow at three levels: its place in the window
// for various style masks, the arithmetic that positions and shortens the title, and the pixels it
// paints. The window passes its title and title-bar colour on to the header, so the tests set them
// on the window and read them back from the header.
TEST(QMSimpleWindow, HeaderSitsAcrossTheTopOnlyWhenTitled)
{
    struct Case
    {
        int styleMask;
        bool headerShown;
    };
    for (const Case c : {Case {QMSimpleWindow::Titled | QMSimpleWindow::Closable | QMSimpleWindow::Resizable, true},
                         Case {QMSimpleWindow::Titled, true}, Case {QMSimpleWindow::Borderless, false},
                         Case {QMSimpleWindow::Closable | QMSimpleWindow::Resizable, false}}) {
        QMSimpleWindow window(QRect(50, 50, 320, 400), c.styleMask);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The header exists for every style mask; without Titled it is merely hidden, so
        // headerView() is not null even for a borderless window.
        QMSimpleHeaderView *header = window.headerView();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->isVisible(), c.headerShown) << "style mask " << c.styleMask;
        if (!c.headerShown)
            continue;
        EXPECT_EQ(header->geometry(), QRect(0, 0, 320, QMSimpleHeaderView::kHeight));
        // It keeps the window's width when the window grows.
        if (c.styleMask & QMSimpleWindow::Resizable) {
            window.resize(500, 400);
            EXPECT_EQ(header->width(), 500);
        }
        EXPECT_EQ(header->backgroundColor(), QColor(ThemeColor::titleBarColor()));
    }
}

TEST(QMSimpleHeaderView, TitleStaysClearOfTheSides)
{
    const QRectF bounds(0, 0, 320, 22);
    struct Case
    {
        qreal titleWidth;
        qreal expectedLeft;
    };
    // A short title is centred; a long one is held 100 points from each side.
    for (const Case c : {Case {40, 140}, Case {120, 100}, Case {600, 100}}) {
        // In a 320 wide header a 40 wide title starts at (320 - 40) / 2 = 140, and a 120 wide one
        // lands exactly on the limit of 100. Centring 600 would give -140, so it is held at 100
        // and the rectangle becomes narrower than the text. Vertically, (22 - 16) / 2 = 3.
        const QRectF r = QMSimpleHeaderView::titleRect(bounds, QSizeF(c.titleWidth, 16));
        EXPECT_DOUBLE_EQ(r.left(), c.expectedLeft) << c.titleWidth;
        EXPECT_DOUBLE_EQ(r.right(), bounds.width() - c.expectedLeft) << c.titleWidth;
        EXPECT_DOUBLE_EQ(r.top(), 3);
        EXPECT_DOUBLE_EQ(r.height(), 16);
    }

    QMSimpleWindow window(QRect(0, 0, 320, 300), QMSimpleWindow::Titled | QMSimpleWindow::Closable);
    window.setTitle(QStringLiteral("Short"));
    EXPECT_EQ(window.headerView()->displayedTitle(), QStringLiteral("Short"));
    const QString longTitle = QStringLiteral("A media browser window title far too long for its header strip");
    window.setTitle(longTitle);
    // Only the displayed text is cut and ends in an ellipsis; the window keeps the whole title.
    EXPECT_EQ(window.windowTitle(), longTitle);
    const QString shown = window.headerView()->displayedTitle();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    QFont f = window.headerView()->font();
    // The width must be measured at the pixel size the header draws with, or the comparison would
    // use another font size.
    f.setPixelSize(QMSimpleHeaderView::kTitlePixelSize);
    EXPECT_LE(QFontMetricsF(f).horizontalAdvance(shown), 320 - 2 * QMSimpleHeaderView::kMinimumTitleInset);
}

TEST(QMSimpleHeaderView, DrawsRoundedTopCornersAndABottomLine)
{
    QMSimpleWindow window(QRect(0, 0, 320, 300), QMSimpleWindow::Titled);
    window.setTitleBarColor(QColor(10, 200, 30));
    EXPECT_EQ(window.headerView()->backgroundColor(), QColor(10, 200, 30));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMSimpleHeaderView *header = window.headerView();
    QImage image(header->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared first for the corner checks to mean
    // anything.
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background that render() paints by default, which
    // could fill the corners and hide the rounding.
    header->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "top left corner not rounded";
    EXPECT_EQ(qAlpha(image.pixel(319, 0)), 0) << "top right corner not rounded";
    EXPECT_EQ(image.pixelColor(160, 2), QColor(10, 200, 30));
    // Column 0 is already filled at row 15, so the rounding is confined to the top.
    EXPECT_EQ(image.pixelColor(0, 15), QColor(10, 200, 30)) << "bottom corners are square";
    EXPECT_EQ(image.pixelColor(160, 21), QColor(ThemeColor::splitterLineColor()));

    // Without a colour the header is white.
    QMSimpleHeaderView bare;
    EXPECT_EQ(bare.backgroundColor(), QColor(Qt::white));
}
