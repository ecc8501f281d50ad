// The thumbnail fly-in window: it shows while its thumbnails fly, then closes and deletes itself.

#include "TransAnimationWindow.h"

#include "FlyingThumbnail.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TransAnimationWindow, AnimatesItsFlightsThenClosesItself)
{
    QImage picture(160, 90, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QPointer<TransAnimationWindow> window = new TransAnimationWindow(QRect(0, 0, 800, 600));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(window->isVisible());
    window->animateImages({
        {{u"thumbnail"_s, picture}, {u"fromRect"_s, QRectF(100, 400, 160, 90)}, {u"toRect"_s, QRectF(600, 50, 60, 60)}},
        {{u"thumbnail"_s, picture}, {u"fromRect"_s, QRect(300, 400, 40, 80)}}, // no end: flies to the origin
    });
    ASSERT_TRUE(window->isVisible());
    ASSERT_EQ(window->flights().size(), 2);
    EXPECT_EQ(window->flights()[0]->picture().size(), QSize(160, 90));

    // Half-way it shows the round picture (side: the smaller of width and height) on its way.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window && window->flights()[0]->time() >= 0.75; }, 3000));
    const FlyingThumbnail &first = *window->flights()[0];
    EXPECT_TRUE(first.frame().round);
    EXPECT_EQ(first.picture().size(), QSize(90, 90));
    EXPECT_EQ(window->flights()[1]->picture().size(), QSize(40, 40));
    EXPECT_NE(first.frame().position, QRectF(100, 400, 160, 90).center());

    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000)) << "the window did not close itself";
    EXPECT_GE(clock.elapsed(), 300); // it ran its course
}
