/*
 * Checks the arithmetic behind the crop editor: mapping between video pixels and frames, finding
 * the part under a press, dragging that part, and dimming around the hole. The functions are
 * called directly with plain rectangles, so no window is needed. Where several inputs matter, a
 * test walks a table of cases with worked results. Frames have y pointing up, so a larger y lies
 * higher in the picture.
 */
#include "CropRectGeometry.h"

#include <gtest/gtest.h>

using namespace CropRectGeometry;

namespace {
std::string show(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}
// Exact on all four edges: a mapping that comes back one pixel off fails.
bool sameRect(const tagRECT &a, const tagRECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
} // namespace

// Video pixels (origin top left) and the editor's frame (y up) map onto each other through the
// displayed picture's area, both ways.
TEST(CropRectGeometry, VideoRectanglesAndFramesMapBothWays)
{
    const QRectF reference(10, 20, 320, 180);
    const QSizeF video(1280, 720);
    const struct
    {
        tagRECT rect;
        // The scale is 1280 / 320 = 4 and y is flipped. For {100, 100, 500, 400}: x = 10 + 100 / 4
        // = 35, y = 20 + (720 - 400) / 4 = 100, and the size is 400 / 4 by 300 / 4, or 100 x 75.
        QRectF frame;
    } cases[] = {
        {{0, 0, 1280, 720}, QRectF(10, 20, 320, 180)},
        {{100, 100, 500, 400}, QRectF(35, 100, 100, 75)},
        {{640, 0, 1280, 360}, QRectF(170, 110, 160, 90)},
    };
    for (const auto &c : cases) {
        const QRectF frame = videoToFrame(c.rect, video, reference);
        EXPECT_EQ(frame, c.frame) << show(frame);
        EXPECT_TRUE(sameRect(frameToVideo(frame, video, reference), c.rect));
    }
    // No video size or area: nothing to map instead of a division by zero.
    EXPECT_TRUE(videoToFrame(tagRECT {0, 0, 10, 10}, QSizeF(), reference).isNull());
    EXPECT_TRUE(sameRect(frameToVideo(QRectF(1, 1, 5, 5), video, QRectF()), tagRECT {}));
    // The area of a displayed picture inside a 200-point high window, measured from the bottom.
    EXPECT_EQ(restrictionRect(tagRECT {10, 20, 330, 200}, 240), QRectF(10, 40, 320, 180));
}

TEST(CropRectGeometry, PressesFindTheHandleOrTheBody)
{
    const QSizeF size(200, 100);
    const struct
    {
        // Measured from the lower left, so (2, 95) is the upper left handle, 3. The sides are not
        // mirror images: (14, 14) still hits handle 1, while (186, 86), as far from the opposite
        // corner, is the body. x = 200 is already outside.
        QPointF at;
        int part;
    } cases[] = {
        {{14, 14}, 1}, {{186, 86}, Body}, {{2, 50}, 2},   {{2, 95}, 3},      {{100, 2}, 4},      {{100, 95}, 5},
        {{195, 2}, 6}, {{195, 50}, 7},    {{195, 95}, 8}, {{100, 50}, Body}, {{-1, 50}, NoPart}, {{200, 50}, NoPart},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hitTest(c.at, size), c.part) << c.at.x() << "," << c.at.y();
}

// Drags keep the rectangle inside the area and at least 21 points on each side.
TEST(CropRectGeometry, DragsStayInsideTheAreaAndAboveTheMinimum)
{
    const QRectF area(10, 10, 300, 200);
    const QRectF start(50, 50, 100, 60);
    const struct
    {
        const char *name;
        int part;
        // The whole offset from the start rectangle; negative y goes down. Pulling the left edge
        // by 200 stops it at 150 - 21 = 129, because the right edge stays at 150.
        QPointF delta;
        QRectF expected;
    } cases[] = {
        {"body moves", Body, {10, -5}, QRectF(60, 45, 100, 60)},
        {"body stops at the right side", Body, {500, 0}, QRectF(210, 50, 100, 60)},
        {"body stops at the bottom", Body, {0, -500}, QRectF(50, 10, 100, 60)},
        {"right edge keeps 21", 7, {-200, 0}, QRectF(50, 50, 21, 60)},
        {"right edge stops at the area", 7, {500, 0}, QRectF(50, 50, 260, 60)},
        {"left edge keeps 21", 2, {200, 0}, QRectF(129, 50, 21, 60)},
        {"left edge stops at the area", 2, {-100, 0}, QRectF(10, 50, 140, 60)},
        {"lower left corner", 1, {-10, -10}, QRectF(40, 40, 110, 70)},
        {"upper right corner", 8, {20, 500}, QRectF(50, 50, 120, 160)},
        {"upper edge keeps 21", 5, {0, -100}, QRectF(50, 50, 100, 21)},
        {"no part", NoPart, {30, 30}, start},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dragFrame(c.part, start, c.delta, area), c.expected)
            << c.name << " " << show(dragFrame(c.part, start, c.delta, area));
    // The width grows from 3 to 21; the origin and the sufficient height stay.
    EXPECT_EQ(withMinimumSize(QRectF(5, 5, 3, 40)), QRectF(5, 5, 21, 40));
}

TEST(CropRectGeometry, DimmingSurroundsTheHole)
{
    const QList<QRectF> parts = dimmingRects(QSizeF(100, 50), QRectF(10, 20, 30, 10));
    ASSERT_EQ(parts.size(), 4);
    double area = 0;
    for (const QRectF &r : parts)
        area += r.width() * r.height();
    // 5000 - 300 = 4700: a gap or an overlap between the parts would change the sum.
    EXPECT_DOUBLE_EQ(area, 100 * 50 - 30 * 10);
    // A hole without width gives no parts, instead of dimming the whole picture.
    EXPECT_TRUE(dimmingRects(QSizeF(100, 50), QRectF(10, 20, 0, 10)).isEmpty());
}
