#include "ImageButtonLook.h"

#include <gtest/gtest.h>

using namespace ImageButtonLook;

TEST(ImageButtonLook, HoverButtonFaceByState)
{
    struct Row
    {
        bool enabled, disabledImage, hoverImage, over, down, key, needTitle, hasTitle;
        HoverFace face;
        bool title;
    } rows[] = {
        {false, true, true, true, false, true, true, true, HoverFace::DisabledImage, true},
        // disabled without a disabled image: the standard disabled look and no title of its own
        {false, false, true, false, false, true, true, true, HoverFace::StandardDisabled, false},
        {true, false, true, true, false, true, false, true, HoverFace::HoverImage, false},
        // pressed: the hover image gives way
        {true, false, true, true, true, true, false, true, HoverFace::StandardButton, false},
        // a window that is not key shows the plain image
        {true, false, true, false, false, false, true, true, HoverFace::OwnImage, true},
        {true, false, false, true, false, false, true, false, HoverFace::OwnImage, false},
    };
    for (const Row &r : rows) {
        const HoverDraw d
            = hoverButtonDraw(r.enabled, r.disabledImage, r.hoverImage, r.over, r.down, r.key, r.needTitle, r.hasTitle);
        EXPECT_EQ(d.face, r.face);
        EXPECT_EQ(d.drawsTitle, r.title);
    }
}

TEST(ImageButtonLook, HandCursorButtonTakesClicksOnItsRightPartOnly)
{
    EXPECT_EQ(handCursorActiveRect(QSizeF(200, 20), 60), QRectF(132, 0, 68, 20));
}

TEST(ImageButtonLook, ImageCellCentresItsFixedSize)
{
    EXPECT_EQ(centredImageRect(QRectF(0, 0, 40, 30), QSizeF(16, 10)), QRectF(12, 10, 16, 10));
    EXPECT_TRUE(centredImageRect(QRectF(0, 0, 40, 30), QSizeF()).isEmpty());
}

TEST(ImageButtonLook, CropButtonCutsAndLaysOutIconAndCaption)
{
    const ThreeCuts cuts = cropButtonCuts(QSizeF(60, 24));
    EXPECT_EQ(cuts.left, QRectF(0, 0, 8, 24));
    EXPECT_EQ(cuts.middle, QRectF(10, 0, 40, 24));
    EXPECT_EQ(cuts.right, QRectF(52, 0, 8, 24));

    // right-aligned: side by side with a 10-point gap, centred together
    const IconCaption side = cropButtonIconCaption(QSizeF(120, 40), QSizeF(20, 16), QSizeF(50, 14), true, 4);
    EXPECT_TRUE(side.sideBySide);
    EXPECT_EQ(side.icon.topLeft(), QPointF(20, 12));
    EXPECT_EQ(side.caption, QRectF(50, 13, 50, 14));
    // otherwise the caption runs over the icon's lower part
    const IconCaption over = cropButtonIconCaption(QSizeF(120, 40), QSizeF(40, 40), QSizeF(30, 14), false, 4);
    EXPECT_EQ(over.icon, QRectF(0, 0, 41, 40));
    EXPECT_EQ(over.caption, QRectF(9.5, 5, 40, 12));
}
