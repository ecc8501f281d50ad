// The add-to-task fly animation: the course of one picture, and several pictures in flight at once.

#include "AddToTaskAnimationWnd.h"

#include "AddToTaskAnimationDelegate.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(AddToTaskFlight, BendsFromStartToEndWhileShrinkingAndFading)
{
    const AddToTaskFlight flight(QRectF(100, 500, 40, 40), QRectF(300, 20, 20, 20));
    EXPECT_EQ(flight.startCentre(), QPointF(120, 520));
    EXPECT_EQ(flight.endCentre(), QPointF(310, 30));

    const AddToTaskFlight::Frame start = flight.frameAt(0);
    EXPECT_EQ(start.centre, QPointF(120, 520));
    EXPECT_DOUBLE_EQ(start.side, 40);
    EXPECT_DOUBLE_EQ(start.opacity, 1);

    const AddToTaskFlight::Frame end = flight.frameAt(1);
    EXPECT_NEAR(end.centre.x(), 310, 1e-9);
    EXPECT_NEAR(end.centre.y(), 30, 1e-9);
    EXPECT_DOUBLE_EQ(end.side, 26);
    EXPECT_DOUBLE_EQ(end.opacity, 0.2);

    // Half-way in time: ease-in-ease-out is symmetric, so the curve is at its parameter 0.5:
    // (p0 + 3 p1 + 3 p2 + p3) / 8 with p1 = (end x, start y) and p2 = p3 = end.
    const AddToTaskFlight::Frame mid = flight.frameAt(0.5);
    EXPECT_NEAR(mid.centre.x(), (120 + 3 * 310 + 3 * 310 + 310) / 8.0, 1e-6);
    EXPECT_NEAR(mid.centre.y(), (520 + 3 * 520 + 3 * 30 + 30) / 8.0, 1e-6);
    EXPECT_DOUBLE_EQ(mid.side, 33);
    EXPECT_DOUBLE_EQ(mid.opacity, 0.6);
    // Eased: a quarter of the time covers less than a quarter of the curve's parameter.
    const AddToTaskFlight::Frame early = flight.frameAt(0.25);
    EXPECT_GT(early.centre.y(), 520 - (520 - 30) * 0.25 * 0.5);
    // Out-of-range times are held at the ends.
    EXPECT_EQ(flight.frameAt(-1).centre, start.centre);
    EXPECT_DOUBLE_EQ(flight.frameAt(2).opacity, 0.2);
}

namespace {

struct CountingDelegate : AddToTaskAnimationDelegate
{
    void animationWindowDidStop() override { ++stops; }
    int stops = 0;
};

} // namespace

TEST(AddToTaskAnimationWnd, TwoPicturesInQuickSuccessionBothArriveThenTheWindowHides)
{
    AddToTaskAnimationWnd window(QRect(0, 0, 800, 600));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TransparentForMouseEvents));
    CountingDelegate delegate;
    window.setAnimateDelegate(&delegate);
    bool hiddenBeforeSecond = false;
    QObject::connect(&window, &AddToTaskAnimationWnd::animationStopped, &window, [&] {
        if (delegate.stops == 1)
            hiddenBeforeSecond = !window.isVisible();
    });

    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    window.animateImage(picture, QRectF(100, 500, 64, 48), QRectF(700, 10, 30, 30));
    QTest::qWait(150);
    window.animateImage(QImage(), QRectF(200, 500, 64, 48), QRectF(700, 10, 30, 30));
    ASSERT_TRUE(window.isVisible());
    ASSERT_EQ(window.layers().size(), 2u);
    // A missing picture flies as a 40-point dot.
    EXPECT_EQ(window.layers().back().contents.size(), QSize(40, 40));
    EXPECT_EQ(window.layers().front().contents.size(), QSize(64, 48));

    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.stops == 2; }, 5000));
    EXPECT_FALSE(hiddenBeforeSecond) << "the window went away while a picture was still flying";
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.layers().empty());

    // It can be used again afterwards.
    window.animateImage(picture, QRectF(0, 0, 10, 10), QRectF(50, 50, 10, 10));
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.stops == 3; }, 5000));
    EXPECT_FALSE(window.isVisible());
}
