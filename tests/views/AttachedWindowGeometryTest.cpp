#include "AttachedWindowGeometry.h"

#include <QLineF>
#include <gtest/gtest.h>

using namespace AttachedWindowGeometry;

TEST(AttachedWindowGeometry, MeasurementsAreCapped)
{
    EXPECT_EQ(cappedBorderWidth(5, 2), 2);
    EXPECT_EQ(cappedBorderWidth(1, 2), 1);
    EXPECT_EQ(cappedViewMargin(-3), 0);
    // Margin 2, radius 8, rounded corners beside the arrow, a 100 x 40 view.
    EXPECT_EQ(cappedArrowBaseWidth(50, {100, 40}, 2, 8, true), 28);
    EXPECT_EQ(cappedArrowBaseWidth(50, {100, 40}, 2, 8, false), 36);
    EXPECT_EQ(cappedArrowBaseWidth(20, {100, 40}, 2, 8, true), 20);
    EXPECT_EQ(cappedCornerRadius(30, {100, 40}, 2, 28), 8);
    EXPECT_EQ(cappedCornerRadius(30, {10, 10}, 2, 40), 0);
}

TEST(AttachedWindowGeometry, EverySidePlacesTheWindowAndPointsTheArrowAtThePoint)
{
    const Style style; // margin 2, arrow 16 high and 20 wide, radius 8: inset 18
    ASSERT_EQ(arrowInset(style), 18);
    const QPointF p(500, 400);
    const qreal d = 5;
    struct Case
    {
        int side;
        QPointF origin;
        QRectF view;
        QPointF tipTarget; // where the arrow's tip should touch, a distance d from the point
    } cases[] = {
        {0, {375, 378}, {2, 2, 100, 40}, {495, 400}},  {1, {448, 335}, {2, 2, 100, 40}, {500, 395}},
        {2, {505, 378}, {18, 2, 100, 40}, {505, 400}}, {3, {448, 405}, {2, 18, 100, 40}, {500, 405}},
        {4, {375, 382}, {2, 2, 100, 40}, {495, 400}},  {5, {375, 374}, {2, 2, 100, 40}, {495, 400}},
        {6, {505, 382}, {18, 2, 100, 40}, {505, 400}}, {7, {505, 374}, {18, 2, 100, 40}, {505, 400}},
        {8, {414, 405}, {2, 18, 100, 40}, {500, 405}}, {9, {482, 405}, {2, 18, 100, 40}, {500, 405}},
        {10, {414, 335}, {2, 2, 100, 40}, {500, 395}}, {11, {482, 335}, {2, 2, 100, 40}, {500, 395}},
    };
    for (const Case &c : cases) {
        const Frames f = geometry(c.side, {100, 40}, p, d, style);
        EXPECT_EQ(f.window.topLeft(), c.origin) << "side " << c.side;
        EXPECT_EQ(f.view, c.view) << "side " << c.side;
        // The outline is snapped to whole points inside the window, so the tip may sit a point off.
        const QPointF tip = f.window.topLeft() + arrowTip(c.side, f.view, style);
        EXPECT_LE(QLineF(tip, c.tipTarget).length(), 1.5) << "side " << c.side;
        // The window holds the bubble and its arrow.
        EXPECT_TRUE(QRectF(QPointF(0, 0), f.window.size())
                        .adjusted(-0.01, -0.01, 0.01, 0.01)
                        .contains(arrowTip(c.side, f.view, style)))
            << "side " << c.side;
    }
    // Automatic and unknown sides leave the window at the point.
    EXPECT_EQ(geometry(12, {100, 40}, p, d, style).window.topLeft(), p);
}

TEST(AttachedWindowGeometry, BestSidePrefersBelowThenRightLeftAbove)
{
    const Style style;
    const QRectF screen(0, 0, 1000, 800);
    // Near the bottom of the screen with room on the right.
    EXPECT_EQ(bestSide({100, 40}, {500, 30}, 0, style, screen, std::nullopt), Right);
    // Plenty of room below.
    EXPECT_EQ(bestSide({100, 40}, {500, 400}, 0, style, screen, std::nullopt), Below);
    // No room anywhere: below, and no end variant fits either.
    EXPECT_EQ(bestSide({100, 40}, {50, 25}, 0, style, QRectF(0, 0, 100, 50), std::nullopt), Below);
    // Near the parent's left edge: the bubble extends rightward so that it stays beside the parent.
    EXPECT_EQ(bestSide({100, 40}, {410, 500}, 0, style, screen, QRectF(400, 300, 200, 200)), BelowRightward);
    // Near the parent's right edge: leftward.
    EXPECT_EQ(bestSide({100, 40}, {590, 500}, 0, style, screen, QRectF(400, 300, 200, 200)), BelowLeftward);
}

TEST(AttachedWindowGeometry, OutlineWithAndWithoutArrowAndSquareCornerBesideIt)
{
    Style style;
    const Frames f = geometry(Below, {100, 40}, {500, 400}, 0, style);
    const QPointF tip = arrowTip(Below, f.view, style);
    const QPointF inArrow = tip - QPointF(0, 4);
    EXPECT_TRUE(backgroundPath(Below, f.view, style).contains(inArrow));
    style.hasArrow = false;
    EXPECT_FALSE(backgroundPath(Below, f.view, style).contains(inArrow));
    EXPECT_TRUE(backgroundPath(Below, f.view, style).contains(f.view.center()));

    // Side 5 puts the arrow at the top end of the right edge: that corner is square unless rounded
    // corners beside the arrow are asked for.
    style.hasArrow = true;
    const Frames g = geometry(LeftDownward, {100, 40}, {500, 400}, 0, style);
    const QPointF corner(102.5, 42.5);
    EXPECT_FALSE(backgroundPath(LeftDownward, g.view, style).contains(corner));
    style.drawsRoundCornerBesideArrow = false;
    EXPECT_TRUE(backgroundPath(LeftDownward, g.view, style).contains(corner));
}
