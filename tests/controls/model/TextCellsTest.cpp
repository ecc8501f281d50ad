/*
 * Checks the arithmetic that places text, images and editors inside table cells, and how a text
 * field cell chooses between themed and stored values. The layout functions take rectangles and
 * measured sizes and return rectangles or points, so no font is needed. The cell test sets values
 * first and switches the style afterwards, because that order shows the stored values survive
 * while hidden.
 */
#include "MGTextFieldCell.h"
#include "MiddleTextLayout.h"
#include "ThemeColor.h"

#include <gtest/gtest.h>

using namespace MiddleTextLayout;

TEST(MiddleTextLayout, TextIsCentredVerticallyAndOnlyCentredAlignmentMovesIt)
{
    const QRectF T(2, 0, 100, 30);
    // Only the origin moves, by (30 - 14) / 2 = 8; the size stays, so the result reaches below the
    // cell.
    EXPECT_EQ(centredTextRect(T, QSizeF(40, 14), false), QRectF(2, 8, 100, 30));
    EXPECT_EQ(centredTextRect(T, QSizeF(40, 14), true), QRectF(32, 8, 100, 30));
    // wider than the rectangle: never moved horizontally
    EXPECT_EQ(centredTextRect(T, QSizeF(140, 14), true).x(), 2);
    // integral
    EXPECT_EQ(centredTextRect(T, QSizeF(41, 15), true), QRectF(31, 7, 101, 31));
    // The indent is 22 on the left and 2 on the right, which leaves 76.
    EXPECT_EQ(indentedTitleRect(QRectF(0, 0, 100, 20)), QRectF(22, 0, 76, 20));
}

TEST(MiddleTextLayout, ImageBeforeOrAfterTheText)
{
    const QRectF F(0, 0, 200, 30);
    const QRectF T = standardTitleRect(F);
    // direct 1: the image 5 from the title rectangle's left, the text 26 further right (16 + 10)
    ImageLayout l = imageLayout(F, T, QSizeF(50, 14), QSizeF(16, 16), 1);
    EXPECT_EQ(l.imageOrigin, QPointF(7, 7));
    EXPECT_EQ(l.textFrame, QRectF(26, 0, 174, 30));
    // direct 0: 5 points after the measured end of the text, whatever the alignment
    l = imageLayout(F, T, QSizeF(50, 14), QSizeF(16, 16), 0);
    // The title rectangle starts at 2, so 2 + 50 + 5 = 57.
    EXPECT_EQ(l.imageOrigin, QPointF(57, 7));
    EXPECT_EQ(l.textFrame, F);
    // An unknown direction leaves the image at the title's corner, without vertical centring.
    l = imageLayout(F, T, QSizeF(50, 14), QSizeF(16, 16), 3);
    EXPECT_EQ(l.imageOrigin, T.topLeft());
}

TEST(MiddleTextLayout, InstallOverlayAndEditingRect)
{
    EXPECT_TRUE(drawsInstallOverlay(0));
    EXPECT_TRUE(drawsInstallOverlay(100));
    EXPECT_FALSE(drawsInstallOverlay(101));
    EXPECT_FALSE(drawsInstallOverlay(-1));
    EXPECT_DOUBLE_EQ(installSweepDegrees(0), 360);
    EXPECT_DOUBLE_EQ(installSweepDegrees(75), 90);
    // At 100 the overlay still counts as drawn, but its sweep has shrunk to nothing.
    EXPECT_DOUBLE_EQ(installSweepDegrees(100), 0);

    EXPECT_EQ(imageCellEditingRect(QRectF(2, 0, 100, 30), 18, std::nullopt), QRectF(2, 6, 100, 18));
    // A 16-wide image moves the editor right by 16 + 10, to 28.
    EXPECT_EQ(imageCellEditingRect(QRectF(2, 0, 100, 30), 18, 16.0), QRectF(28, 6, 54, 18));
    // shorter than the text: kept
    EXPECT_EQ(imageCellEditingRect(QRectF(2, 0, 100, 12), 18, std::nullopt), QRectF(2, 0, 100, 12));
}

TEST(MGTextFieldCell, StyleOneIsTheThemedDefaultWhateverIsStored)
{
    MGTextFieldCell cell;
    EXPECT_EQ(cell.drawMode(), 2);
    cell.setImageName(QStringLiteral("window"));
    cell.setNormalBGImageSliceName(QStringLiteral("window-210_"));
    // The setters above did store their values; style 1 only hides them from the getters.
    EXPECT_EQ(cell.imageName(), QStringLiteral("MainSlice"));
    EXPECT_EQ(cell.normalBGImageSliceName(), QStringLiteral("Slice-picture-613_"));
    EXPECT_EQ(cell.textColor(), ThemeColor::commonTextColor().resolvedThemeColor());
    EXPECT_FALSE(cell.drawsFocusRing());
    cell.setStyleLink(0);
    EXPECT_EQ(cell.style(), 0u);
    EXPECT_EQ(cell.imageName(), QStringLiteral("window"));
    EXPECT_EQ(cell.normalBGImageSliceName(), QStringLiteral("window-210_"));
    // No text colour was set, so style 0 reports an invalid one.
    EXPECT_FALSE(cell.textColor().isValid());
    EXPECT_TRUE(cell.drawsFocusRing());
}
