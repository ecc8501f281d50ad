/*
 * Pins down how a check box or radio picks its image and places image and title, plus the geometry
 * of table, line and tag cells. Tables of rows feed plain values to the functions and compare
 * image names or rectangles, so no widget is built here. Image choice runs in two steps: flags
 * become one interaction, then the image set is asked for the name by interaction and state. Many
 * expected rectangles sit on whole points although the exact centre is a half, so a change in
 * rounding shows up here.
 */
#include "CheckBoxLook.h"

#include <gtest/gtest.h>

using namespace CheckBoxLook;

TEST(CheckBoxLook, ImageByInteractionAndState)
{
    const ImageSet box = defaultImages();
    // Starts as a copy of the defaults because the preset replaces just part of a set; the mixed
    // rows below depend on what it leaves.
    ImageSet radio = box;
    // Must stop the test on failure, since the radio rows would otherwise compare the default
    // images.
    ASSERT_TRUE(presetImages(1, radio));
    struct Row
    {
        const ImageSet *set;
        bool enabled, over, down;
        int state;
        const char *name;
    } rows[] = {
        {&box, true, false, false, kOn, "Slice-picture-113_"},
        {&box, true, true, true, kOff, "Slice-picture-115_"}, // hover before pressed
        {&box, true, false, true, kOff, "Slice-picture-111_"},
        {&box, false, true, true, kOn, "CheckBox_Checked_Disabled"}, // disabled first
        {&box, false, false, false, kOff, "Slice-picture-117_"},
        // a radio pressed shows the opposite state's image
        {&radio, true, false, true, kOff, "Radio_Checked_Normal"},
        {&radio, true, false, true, kOn, "Radio_Unchecked_Normal"},
        {&radio, true, true, false, kOff, "Radio_Unchecked_Hover"},
        // mixed keeps the default images whatever the style
        {&radio, true, false, false, kMixed, "mainform-287"},
        {&box, true, true, false, kMixed, "mainform-288"},
        {&box, true, false, true, kMixed, "mainform-289"},
        {&box, false, false, false, kMixed, "mainform-290"},
        {&box, true, false, false, 2, ""}, // an unknown state has no image
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.set->name(interaction(r.enabled, r.over, r.down), r.state), QLatin1String(r.name)) << r.name;
    // An unknown style is refused and the set passed in keeps its images, so a caller's current
    // look survives.
    ImageSet untouched = box;
    EXPECT_FALSE(presetImages(2, untouched));
    EXPECT_EQ(untouched.on[0], box.on[0]);
}

TEST(CheckBoxLook, ImageAndTitleByImagePosition)
{
    // The origin is off zero so that offsets from the frame and offsets from 0 give different
    // answers. Centred: 5 + (100 - 15) / 2 = 47.5 becomes 47, and 2 + (20 - 15) / 2 = 4.5 becomes
    // 4. Image left: the title starts at 5 + 15 + 1 = 21 and is 100 - 16 = 84 wide. Position 7 is
    // unknown and is laid out like ImageLeft.
    const QRectF F(5, 2, 100, 20);
    const QSizeF img(15, 15);
    struct Row
    {
        int position;
        QRectF image, title;
    } rows[] = {
        {NoImage, QRectF(), F},
        {ImageOnly, QRectF(47, 4, 15, 15), QRectF()},
        {ImageLeft, QRectF(5, 4, 15, 15), QRectF(21, 2, 84, 20)},
        // image right: measured from 0, not from the frame's origin
        {ImageRight, QRectF(85, 4, 15, 15), QRectF(5, 2, 84, 20)},
        {ImageBelow, QRectF(47, 4, 15, 15), F},
        {7, QRectF(5, 4, 15, 15), QRectF(21, 2, 84, 20)},
    };
    for (const Row &r : rows) {
        const Layout l = layout(F, img, r.position);
        EXPECT_EQ(l.image, r.image) << r.position;
        EXPECT_EQ(l.title, r.title) << r.position;
    }
}

TEST(CheckBoxLook, TitleIsNarrowedOnlyWhenWiderThanFour)
{
    // The reported rectangle keeps fractions; the drawn one grows outwards to whole points.
    // Vertically 3.5 to 16.5 becomes 3 to 17, and horizontally 15 to 45.5 becomes 15 to 46, giving
    // 31 by 14.
    const TitlePlacement wide = placeTitle(QRectF(10, 0, 100, 20), QSizeF(30.5, 13));
    EXPECT_EQ(wide.reported, QRectF(15, 3.5, 30.5, 13));
    EXPECT_EQ(wide.drawn, QRectF(15, 3, 31, 14));
    // A width of exactly 4 is still on the narrow side of the limit: the title starts 3 points in,
    // not 5.
    const TitlePlacement narrow = placeTitle(QRectF(10, 0, 4, 20), QSizeF(30, 12));
    EXPECT_EQ(narrow.reported.x(), 13);
}

TEST(CheckBoxLook, TableCells)
{
    EXPECT_EQ(tableCheckSlice(1), QStringLiteral("Slice-picture-121_"));
    EXPECT_EQ(tableCheckSlice(-1), QStringLiteral("Slice-picture-121_"));
    EXPECT_EQ(tableCheckSlice(0), QStringLiteral("Slice-picture-119_"));
    // Halves round down here too: 7.5 becomes 7 and 12.5 becomes 12.
    EXPECT_EQ(centredImage(QRectF(0, 10, 31, 21), QSizeF(16, 16)), QRectF(7, 12, 16, 16));

    // The fill reaches one point past the cell at both ends, while the line stays one point high
    // at the middle, 10 + 20 / 2 = 20.
    EXPECT_EQ(lineCellFill(QRectF(0, 10, 50, 20)), QRectF(0, 9, 50, 22));
    EXPECT_EQ(lineCellLine(QRectF(0, 10, 50, 20)), QRectF(0, 20, 50, 1));

    // The tag is centred down the cell; it grows with the text (plus padding) up to the cell's width
    // and sits in the middle of a centred cell.
    struct Case
    {
        qreal textWidth;
        bool centred;
        QRectF tag;
    };
    // Padding adds 16 to the text width and the result is held between 50 and the cell's 100: 20
    // gives 50, 70 gives 86, 130 gives 100. Centring then puts a 50-wide tag at 2 + (100 - 50) / 2
    // = 27.
    const QRectF T(2, 0, 100, 24);
    for (const Case &c : {Case {20, false, QRectF(2, 3, 50, 18)}, Case {20, true, QRectF(27, 3, 50, 18)},
                          Case {70, false, QRectF(2, 3, 86, 18)}, Case {130, true, QRectF(2, 3, 100, 18)}})
        EXPECT_EQ(tokenTag(T, QSizeF(c.textWidth, 15), c.centred), c.tag) << c.textWidth;
}
