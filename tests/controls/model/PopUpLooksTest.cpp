/*
 * Checks the geometry and colours behind pop-up buttons, the edit menu and a tiled popup
 * background. Each test passes plain sizes and compares the returned rectangles, so the numbers
 * fix margins, rounding and clamping. The edit menu has two row layouts that count in opposite
 * directions: image rows start at the window's height and move to smaller y, box rows start at 2
 * and move to larger y. Row colours are compared with the theme's current values, not with fixed
 * numbers.
 */
#include "CustomPopUpLook.h"
#include "EditMenuLayout.h"
#include "PopupBackgroundLayout.h"
#include "ThemeColor.h"

#include <gtest/gtest.h>

TEST(CustomPopUpLook, BezelImagesAndTitle)
{
    // the bezel is only as tall as the left cap
    EXPECT_EQ(CustomPopUpLook::bezelRect(QRectF(0, 0, 120, 40), 26), QRectF(0, 0, 120, 26));
    EXPECT_EQ(CustomPopUpLook::titleImageRect(QSizeF(16, 12)), QRectF(5, 0, 16, 12));
    // The image's y is two less than centred: (26 - 16) / 2 - 2 = 3, and 2 for a height of 24.
    EXPECT_EQ(CustomPopUpLook::itemImageRect(QRectF(0, 0, 120, 26), QSizeF(16, 16)).topLeft(), QPointF(10, 3));
    EXPECT_EQ(CustomPopUpLook::itemImageRect(QRectF(0, 0, 120, 24), QSizeF(16, 16)).topLeft(), QPointF(10, 2));
    const QRectF standard(8, 2, 90, 20);
    // Without an image the standard title rectangle moves by one in y. With one it keeps its y,
    // starts 15 further right and is 10 narrower.
    EXPECT_EQ(CustomPopUpLook::titleRect(QRectF(0, 0, 120, 24), standard, std::nullopt), QRectF(8, 3, 90, 20));
    EXPECT_EQ(CustomPopUpLook::titleRect(QRectF(0, 0, 120, 24), standard, QSizeF(16, 12)), QRectF(23, 2, 80, 20));
}

TEST(CustomPopUpLook, ArrowPartAndTitles)
{
    // With an empty image size the arrow part is 20 wide; otherwise it takes the image's width, 60
    // - 12 = 48 being its left edge.
    EXPECT_EQ(CustomPopUpLook::arrowRect(QRectF(0, 0, 60, 30), QSizeF()), QRectF(40, 0, 20, 30));
    EXPECT_EQ(CustomPopUpLook::arrowRect(QRectF(0, 0, 60, 30), QSizeF(12, 30)), QRectF(48, 0, 12, 30));
    // With an icon, x is 16 + 10 = 26 and the width 100 - 20 - 16 = 64. Without one, the width is
    // 100 - 20 - 2 = 78.
    EXPECT_EQ(CustomPopUpLook::iconPopUpTitleRect(QRectF(0, 0, 100, 30), 20, QSizeF(16, 16)), QRectF(26, 0, 64, 30));
    EXPECT_EQ(CustomPopUpLook::iconPopUpTitleRect(QRectF(0, 0, 100, 30), 20, std::nullopt), QRectF(0, 0, 78, 30));
    EXPECT_EQ(CustomPopUpLook::delegateClickRect(QSizeF(120, 30)), QRectF(0, 0, 90, 30));
    EXPECT_EQ(CustomPopUpLook::namedTitleRect(QSizeF(120, 26)), QRectF(8, 0, 82, 26));
    // The title loses 38 points of width, so 30 would give -8; it is held at 0 and never turns
    // negative.
    EXPECT_EQ(CustomPopUpLook::namedTitleRect(QSizeF(30, 26)), QRectF(8, 0, 0, 26));
}

TEST(EditMenuLayout, ColourFromHexText)
{
    const QColor expected(245, 248, 250);
    // Surrounding whitespace, a 0x prefix and the # are all optional, and letter case does not
    // matter.
    for (const char *text : {"#f5f8fa", "F5F8FA", "0X#F5F8FA", "0x#f5f8fa", "  #f5f8fa\n", "\t0x#F5F8FA \r\n"})
        EXPECT_EQ(EditMenuLayout::colorWithHexString(QString::fromLatin1(text)), expected) << text;
    // Anything that does not leave exactly six digits gives a fully transparent colour, not an
    // error.
    for (const char *text : {"#f5f8f", "f5f8fa00", "", "#12"})
        EXPECT_EQ(EditMenuLayout::colorWithHexString(QString::fromLatin1(text)).alpha(), 0) << text;
    // A pair that is not hexadecimal counts as 0 and the other pairs are still used.
    EXPECT_EQ(EditMenuLayout::colorWithHexString(QStringLiteral("#zz8800")), QColor(0, 0x88, 0));
}

TEST(EditMenuLayout, ImageMenuRowsStackFromTheTop)
{
    const QSizeF window(200, 300);
    // first row, top margin 4
    EXPECT_EQ(EditMenuLayout::imageRowFrame(window, 0, 4, 0, 30), QRectF(1, 266, 198, 30));
    // a separator after it, then a row with a knob width of 20
    EXPECT_EQ(EditMenuLayout::imageRowFrame(window, 0, 4, 30, 1), QRectF(1, 265, 198, 1));
    // The knob width shifts the left edge and comes off the width: 1 + 20 = 21 and 198 - 20 = 178.
    // The 31 is the first row plus the separator.
    EXPECT_EQ(EditMenuLayout::imageRowFrame(window, 20, 4, 31, 30), QRectF(21, 235, 178, 30));
    // The background keeps its far edge at 300 and covers both rows with a margin at each end: 4 +
    // 30 + 30 + 4 = 68.
    EXPECT_EQ(EditMenuLayout::backgroundAfterRow(QRectF(0, 0, 200, 300), 300, 4, 30, 30), QRectF(0, 232, 200, 68));
}

TEST(EditMenuLayout, BoxRowsArrangeThirtyHighFromTwoDown)
{
    // Three rows need 3 * 30 + 4 = 94. No rows would give 4, so the height is held at one row's
    // 30.
    EXPECT_EQ(EditMenuLayout::boxHeight(0), 30);
    EXPECT_EQ(EditMenuLayout::boxHeight(3), 94);
    // separators are 30 high once arranged and never overlap the row above
    const QList<QRectF> frames = EditMenuLayout::arrangeRows(3, 150, 20);
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[0], QRectF(21, 2, 128, 30));
    EXPECT_EQ(frames[1], QRectF(21, 32, 128, 30));
    EXPECT_EQ(frames[2], QRectF(21, 62, 128, 30));
}

TEST(EditMenuLayout, RowsAndColours)
{
    EXPECT_EQ(EditMenuLayout::popUpTopLeft(QPointF(100, 200), QPointF(10, 5)), QPointF(90, 195));
    // The row is 17 wider than its title, which is 8.5 on each side.
    EXPECT_EQ(EditMenuLayout::newRowFrame(40), QRectF(0, 0, 57, 30));
    EXPECT_EQ(EditMenuLayout::newRowTitleRect(40), QRectF(8.5, -1, 40, 25));
    // The title grows by as much as the row does, 40 + (100 - 57) = 83, but a narrower row does
    // not shrink it below its own 40.
    EXPECT_EQ(EditMenuLayout::titleWidthAfterResize(57, 100, 40), 83);
    EXPECT_EQ(EditMenuLayout::titleWidthAfterResize(57, 50, 40), 40);
    EXPECT_EQ(EditMenuLayout::titleX(0), 13.5);
    // The drop menu shares the theme's menu look and the one selection look.
    const QColor own(87, 87, 87);
    const QColor menuBg = ThemeColor::menuBackgroundColor();
    // The row's own title colour applies when it is enabled and not selected. Selection and the
    // disabled state override it, and an invalid own colour falls back to the menu text colour.
    EXPECT_EQ(EditMenuLayout::rowColors(true, true, false, own).background, QColor(ThemeColor::selectionBGColor()));
    EXPECT_EQ(EditMenuLayout::rowColors(true, true, false, own).title, QColor(ThemeColor::selectionTextColor()));
    EXPECT_EQ(EditMenuLayout::rowColors(true, false, false, own).background, menuBg);
    EXPECT_EQ(EditMenuLayout::rowColors(true, false, false, own).title, own);
    EXPECT_EQ(EditMenuLayout::rowColors(true, false, false, QColor()).title, QColor(ThemeColor::menuTextColor()));
    // A disabled row is not highlighted even when it is the selected one.
    EXPECT_EQ(EditMenuLayout::rowColors(false, true, false, own).background, menuBg);
    EXPECT_EQ(EditMenuLayout::rowColors(false, true, false, own).title, QColor(ThemeColor::menuTextDisableColor()));
    EXPECT_EQ(EditMenuLayout::rowColors(false, false, true, own).background, QColor(ThemeColor::menuSeparatorColor()));
}

TEST(PopupBackgroundLayout, TilesPictureAndButton)
{
    // Partial tiles count as whole ones: three across for 50 and two down for 30, listed row by
    // row. The last in a row runs past the area, from 40 to 60, so the painter has to clip it.
    const QList<QRectF> t = PopupBackgroundLayout::tiles(QRectF(0, 0, 50, 30), QSizeF(20, 20));
    ASSERT_EQ(t.size(), 6);
    EXPECT_EQ(t[0], QRectF(0, 0, 20, 20));
    EXPECT_EQ(t[2], QRectF(40, 0, 20, 20));
    EXPECT_EQ(t[3], QRectF(0, 20, 20, 20));
    // A tile without width could never cover the area, so the list is empty.
    EXPECT_TRUE(PopupBackgroundLayout::tiles(QRectF(0, 0, 50, 30), QSizeF(0, 20)).isEmpty());

    // Centring 101 in 300 spans 99.5 to 200.5, which is widened to 99 to 201, hence a width of
    // 102.
    const QRectF frame = PopupBackgroundLayout::insertedImageFrame(QRectF(0, 0, 300, 200), QSizeF(101, 80));
    EXPECT_EQ(frame, QRectF(99, 85, 102, 80));
    // The button is centred by its own width, (300 - 120) / 2 = 90, independently of the picture's
    // x.
    EXPECT_EQ(PopupBackgroundLayout::buttonOrigin(QRectF(0, 0, 300, 200), QSizeF(101, 80), 120), QPointF(90, 110));
    EXPECT_EQ(PopupBackgroundLayout::cameraTitle(QStringLiteral("Canon"), QStringLiteral("HF G70")),
              QStringLiteral("Canon HF G70"));
    // An empty first part leaves no leading space.
    EXPECT_EQ(PopupBackgroundLayout::cameraTitle(QString(), QStringLiteral("HF G70")), QStringLiteral("HF G70"));
}
