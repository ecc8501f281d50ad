#include "SliceGeometry.h"

#include <gtest/gtest.h>

using namespace SliceGeometry;

TEST(SliceGeometry, ThreePartCutMatchesTheWidthsGiven)
{
    struct Row
    {
        QSizeF image;
        uint l, c, r;
        std::array<QRectF, 3> want;
    };
    const Row rows[] = {
        {{100, 30}, 10, 1, 0, {QRectF(0, 0, 10, 30), QRectF(10, 0, 1, 30), QRectF(11, 0, 89, 30)}},
        {{100, 30}, 10, 1, 12, {QRectF(0, 0, 10, 30), QRectF(10, 0, 1, 30), QRectF(88, 0, 12, 30)}},
        // Fractional sizes are truncated before cutting.
        {{100.7, 30.9}, 10, 1, 0, {QRectF(0, 0, 10, 30), QRectF(10, 0, 1, 30), QRectF(11, 0, 89, 30)}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(threePartCut(row.image, row.l, row.c, row.r), row.want);
}

TEST(SliceGeometry, NinePartCutRowsRunFromTheTopInYUpCoordinates)
{
    const auto parts = ninePartCut({20, 20}, 5, 6);
    // Top row at y 14 with height 6, middle row at y 13 with height 1, bottom row at y 0 with height 13.
    EXPECT_EQ(parts[0], QRectF(0, 14, 5, 6));
    EXPECT_EQ(parts[1], QRectF(5, 14, 1, 6));
    EXPECT_EQ(parts[2], QRectF(6, 14, 14, 6));
    EXPECT_EQ(parts[4], QRectF(5, 13, 1, 1));
    EXPECT_EQ(parts[6], QRectF(0, 0, 5, 13));
    EXPECT_EQ(parts[8], QRectF(6, 0, 14, 13));
    // The top row of a y-up cut is the first rows of a QImage.
    EXPECT_EQ(toImageRect(parts[0], 20), QRectF(0, 0, 5, 6));
    EXPECT_EQ(toImageRect(parts[6], 20), QRectF(0, 7, 5, 13));
}

TEST(SliceGeometry, ThreePartLayoutKeepsCapsAndStretchesTheMiddle)
{
    const auto pieces = threePartLayout({9, 5}, 4, 4, QRectF(10, 2, 40, 5));
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0], (Piece {QRectF(0, 0, 4, 5), QRectF(10, 2, 4, 5)}));
    EXPECT_EQ(pieces[1], (Piece {QRectF(4, 0, 1, 5), QRectF(14, 2, 32, 5)}));
    EXPECT_EQ(pieces[2], (Piece {QRectF(5, 0, 4, 5), QRectF(46, 2, 4, 5)}));

    // Narrower than both caps: the caps share the target, no middle is drawn.
    const auto narrow = threePartLayout({9, 5}, 4, 4, QRectF(0, 0, 6, 5));
    ASSERT_EQ(narrow.size(), 2);
    EXPECT_EQ(narrow[0].target, QRectF(0, 0, 3, 5));
    EXPECT_EQ(narrow[1].target, QRectF(3, 0, 3, 5));
}

TEST(SliceGeometry, ThreeImagesMeetOnWholePoints)
{
    struct Case
    {
        qreal left, right;
        QRectF target;
        std::array<QRectF, 3> parts;
    };
    const Case cases[] = {
        // the caps keep their widths, the middle takes the rest
        {10, 24, QRectF(5, 2, 150, 26), {QRectF(5, 2, 10, 26), QRectF(15, 2, 116, 26), QRectF(131, 2, 24, 26)}},
        // fractional cap widths are rounded where the pieces meet, so there is no seam between them
        {10.4, 23.6, QRectF(0, 0, 100.5, 20), {QRectF(0, 0, 10, 20), QRectF(10, 0, 67, 20), QRectF(77, 0, 23.5, 20)}},
        // narrower than both caps: each cap gets its share, nothing is left for the middle
        {10, 30, QRectF(0, 0, 20, 20), {QRectF(0, 0, 5, 20), QRectF(5, 0, 0, 20), QRectF(5, 0, 15, 20)}},
    };
    for (const Case &c : cases) {
        const auto parts = threeImageTargets(c.left, c.right, c.target);
        EXPECT_EQ(parts, c.parts) << c.target.width();
        EXPECT_EQ(parts[0].right(), parts[1].left());
        EXPECT_EQ(parts[1].right(), parts[2].left());
    }
}

TEST(SliceGeometry, NinePartLayoutKeepsCorners)
{
    const auto pieces = ninePartLayout({9, 9}, {4, 3, 4, 5}, QRectF(0, 0, 30, 20));
    ASSERT_EQ(pieces.size(), 9);
    EXPECT_EQ(pieces[0].target, QRectF(0, 0, 4, 3));
    EXPECT_EQ(pieces[4], (Piece {QRectF(4, 3, 1, 1), QRectF(4, 3, 22, 12)}));
    EXPECT_EQ(pieces[8], (Piece {QRectF(5, 4, 4, 5), QRectF(26, 15, 4, 5)}));
}

TEST(SliceGeometry, DefaultCapsLeaveOneMiddleColumn)
{
    EXPECT_EQ(defaultCaps({9, 5}), (Caps {4, 2, 4, 2}));
    EXPECT_EQ(defaultCaps({10, 1}), (Caps {4, 0, 4, 0}));
}

TEST(SliceGeometry, ClippingKeepsOnlyTheVisiblePartWithItsSource)
{
    const QList<Piece> pieces {{QRectF(0, 0, 10, 10), QRectF(0, 0, 100, 10)}};
    const auto clipped = clipPieces(pieces, QRectF(50, -5, 100, 100));
    ASSERT_EQ(clipped.size(), 1);
    EXPECT_EQ(clipped[0], (Piece {QRectF(5, 0, 5, 10), QRectF(50, 0, 50, 10)}));
    EXPECT_TRUE(clipPieces(pieces, QRectF(200, 0, 10, 10)).isEmpty());
}
