/*
 * Renders a straight arrow cursor at several angles and checks the pictures pixel by pixel. One
 * path, built at angle 0, is turned and drawn by cursorImageForBezierPath, and alpha alone decides
 * whether two pictures match or a border is clear. A finished cursor is then checked for its hot
 * spot.
 */
#include "ESCursors.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {
// 45 degrees in radians; its odd multiples are the diagonals.
constexpr double kQuarter = std::numbers::pi / 4;

// One index walks all four sides, so the image must be square.
bool borderIsClear(const QImage &image)
{
    for (int i = 0; i < image.width(); ++i) {
        for (const QPoint &p :
             {QPoint(i, 0), QPoint(i, image.height() - 1), QPoint(0, i), QPoint(image.width() - 1, i)}) {
            if (qAlpha(image.pixel(p)) != 0)
                return false;
        }
    }
    return true;
}
} // namespace

TEST(ESCursors, DiagonalArrowsAreSymmetricAndFitTheirPicture)
{
    const QPainterPath arrow = ESCursors::straightCursorBezierPathForAngle(0);
    EXPECT_EQ(arrow.boundingRect(), QRectF(-1, -0.525, 2, 1.05));
    const QImage a45 = ESCursors::cursorImageForBezierPath(arrow, kQuarter, 16);
    const QImage a225 = ESCursors::cursorImageForBezierPath(arrow, 5 * kQuarter, 16);
    const QImage a135 = ESCursors::cursorImageForBezierPath(arrow, 3 * kQuarter, 16);
    const QImage a315 = ESCursors::cursorImageForBezierPath(arrow, 7 * kQuarter, 16);
    EXPECT_EQ(a45.size(), QSize(23, 23));
    // Half a turn gives the same arrow; a quarter turn a different one.
    auto alike = [](const QImage &x, const QImage &y) {
        // Counts pixels whose alpha differs by more than 96 of 255. The loops use x's bounds, so
        // both images need the same size.
        int differing = 0;
        for (int py = 0; py < x.height(); ++py)
            for (int px = 0; px < x.width(); ++px)
                differing += std::abs(qAlpha(x.pixel(px, py)) - qAlpha(y.pixel(px, py))) > 96;
        return differing < 6; // anti-aliasing of mirrored edges
    };
    EXPECT_TRUE(alike(a45, a225));
    EXPECT_TRUE(alike(a135, a315));
    EXPECT_FALSE(alike(a45, a135));
    // The white edge stays whole at every angle: nothing touches the picture's border.
    for (int step = 0; step < 8; ++step)
        EXPECT_TRUE(borderIsClear(ESCursors::cursorImageForBezierPath(arrow, step * kQuarter / 2, 16))) << step;
    const QCursor cursor = ESCursors::straightCursorForAngle(kQuarter, 16);
    // The middle of 23 pixels, (23 - 1) / 2 = 11.
    EXPECT_EQ(cursor.hotSpot(), QPoint(11, 11));
}
