// The thumbnail flight as a function of time.

#include "TransAnimationFlight.h"

#include <gtest/gtest.h>

using namespace TransAnimationFlight;

namespace {

void expectNear(const QPointF &a, const QPointF &b, const char *what)
{
    EXPECT_NEAR(a.x(), b.x(), 0.01) << what;
    EXPECT_NEAR(a.y(), b.y(), 0.01) << what;
}

} // namespace

TEST(TransAnimationFlight, SizeOpacityAndPictureOverTheFlight)
{
    // Wider than high: the round picture's side is the height.
    const QRectF from(100, 300, 160, 90), to(600, 500, 40, 40);
    EXPECT_EQ(roundSide(from), 90);
    struct Case
    {
        double t;
        QSizeF size;
        double opacity;
        bool round;
    };
    const Case cases[] = {
        {0.0, {160, 90}, 1.0, false}, {0.15, {80, 45}, 0.5, false}, {0.3, {0, 0}, 0.0, true},
        {0.45, {45, 45}, 0.5, true},  {0.6, {90, 90}, 1.0, true},   {0.85, {45, 45}, 0.5, true},
        {1.1, {0, 0}, 0.0, true},     {5.0, {0, 0}, 0.0, true},     {-1.0, {160, 90}, 1.0, false},
    };
    for (const Case &c : cases) {
        const Frame f = frameAt(from, to, c.t);
        EXPECT_NEAR(f.size.width(), c.size.width(), 1e-9) << c.t;
        EXPECT_NEAR(f.size.height(), c.size.height(), 1e-9) << c.t;
        EXPECT_NEAR(f.opacity, c.opacity, 1e-9) << c.t;
        EXPECT_EQ(f.round, c.round) << c.t;
    }
}

TEST(TransAnimationFlight, FliesAlongOneCurveFromTheStartWithEaseOut)
{
    const QRectF from(100, 300, 160, 90), to(600, 500, 40, 40);
    // The curve: from F's centre to T's, pulled towards 30 points below the window's top.
    expectNear(pathPoint(from, to, 0), from.center(), "start");
    expectNear(pathPoint(from, to, 1), to.center(), "end");
    const QPointF middle = pathPoint(from, to, 0.5);
    EXPECT_NEAR(middle.x(), (from.center().x() + to.center().x()) / 2, 0.01);
    EXPECT_LT(middle.y(), 200); // arched up towards y = 30

    // It waits at the start until 0.7 s, then moves with ease-out, faster first.
    expectNear(frameAt(from, to, 0.0).position, from.center(), "at 0");
    expectNear(frameAt(from, to, 0.7).position, from.center(), "at 0.7");
    const double x1 = frameAt(from, to, 0.8).position.x() - from.center().x();
    const double x2 = frameAt(from, to, 0.9).position.x() - frameAt(from, to, 0.8).position.x();
    EXPECT_GT(x1, 0);
    EXPECT_GT(x1, x2 * 0.9);

    // Without an end rectangle it heads for the window's origin.
    expectNear(pathPoint(from, QRectF(), 1), QPointF(0, 0), "origin");
}
