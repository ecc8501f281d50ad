#include "SplitViewResizing.h"

#include <gtest/gtest.h>

using namespace SplitViewResizing;

namespace {

Subview sub(double extent, double minSize = 0, double maxSize = 0, bool collapsed = false)
{
    Subview s;
    s.extent = extent;
    s.minSize = minSize;
    s.maxSize = maxSize;
    s.collapsed = collapsed;
    return s;
}

} // namespace

TEST(SplitViewResizing, UniformGrowthRoundsTheShareAwayFromZero)
{
    // 7 points over two subviews: 4 each first, then 1 taken back from the first.
    EXPECT_EQ(resize(Uniform, {sub(100), sub(100)}, 100 + 100 + 1 + 7, 1), (std::vector<double> {103, 104}));
    // A subview held at its minimum leaves the rest to the others.
    EXPECT_EQ(resize(Uniform, {sub(100, 95), sub(100)}, 201 - 20, 1), (std::vector<double> {95, 85}));
}

TEST(SplitViewResizing, ProportionalGrowthFollowsTheExtentsAndRedistributesAtALimit)
{
    EXPECT_EQ(resize(Proportional, {sub(100), sub(300)}, 441, 1), (std::vector<double> {110, 330}));
    // The first subview stops at its maximum; its share goes to the second.
    EXPECT_EQ(resize(Proportional, {sub(100, 0, 105), sub(300)}, 441, 1), (std::vector<double> {105, 335}));
    // Shrinking stops at a minimum.
    EXPECT_EQ(resize(Proportional, {sub(100, 90), sub(300)}, 361, 1), (std::vector<double> {90, 270}));
}

TEST(SplitViewResizing, PriorityGivesTheChangeInListOrder)
{
    // All growth to subview 1 until its maximum, the rest to subview 0.
    EXPECT_EQ(resize(Priority, {sub(100), sub(100, 0, 130)}, 251, 1, {1, 0}), (std::vector<double> {120, 130}));
    // Shrinking takes from subview 1 down to its minimum first.
    EXPECT_EQ(resize(Priority, {sub(100), sub(100, 80)}, 151, 1, {1, 0}), (std::vector<double> {70, 80}));
    // Collapsed subviews are passed over.
    EXPECT_EQ(resize(Priority, {sub(100), sub(100, 0, 0, true)}, 150, 1, {1, 0}), (std::vector<double> {149, 100}));
}

TEST(SplitViewResizing, LoopsEndWhenNothingCanChange)
{
    // Every subview at its maximum: the growth stays unapplied in every style.
    for (int style : {Proportional, Uniform, Priority})
        EXPECT_EQ(resize(style, {sub(100, 0, 100), sub(100, 0, 100)}, 221, 1, {0, 1}), (std::vector<double> {100, 100}))
            << "style " << style;
    // A remainder that rounds to nothing for every subview.
    EXPECT_EQ(resize(Proportional, {sub(100), sub(100), sub(100)}, 303, 1), (std::vector<double> {100, 100, 100}));
    // An unknown style changes nothing, no subviews give nothing.
    EXPECT_EQ(resize(7, {sub(100)}, 300, 1), (std::vector<double> {100}));
    EXPECT_TRUE(resize(Uniform, {}, 300, 1).empty());
}

TEST(SplitViewResizing, SubviewsAtALimitAreNotResizableThatWay)
{
    const std::vector<Subview> subs {sub(100.2, 100), sub(50, 0, 50.3), sub(70, 0, 0, true)};
    EXPECT_EQ(resizableFlags(subs, -1), (std::vector<bool> {false, true, false}));
    EXPECT_EQ(resizableFlags(subs, 1), (std::vector<bool> {true, false, false}));
}

TEST(SplitViewResizing, DividerLimits)
{
    const Subview a = sub(100, 50), b = sub(100, 30, 150);
    EXPECT_EQ(minCoordinate(a, 0, b, 101, 10), 51);
    EXPECT_EQ(maxCoordinate(a, 0, b, 101, 300), 171);
    EXPECT_EQ(minCoordinate(sub(100), 0, sub(100), 101, 42), 42);
    EXPECT_EQ(maxCoordinate(sub(100, 0, 80), 0, sub(100), 101, 300), 80);
}

TEST(SplitViewResizing, DividerLineOnEachEdge)
{
    const QRectF r(10, 20, 9, 5);
    EXPECT_EQ(dividerLineRect(r, 0), QRectF(10, 20, 1, 5));
    EXPECT_EQ(dividerLineRect(r, 1), QRectF(10, 20, 9, 1));
    EXPECT_EQ(dividerLineRect(r, 2), QRectF(18, 20, 1, 5));
    EXPECT_EQ(dividerLineRect(r, 3), QRectF(10, 24, 9, 1));
    EXPECT_EQ(dividerLineRect(r, 9), r);
}
