/*
 * Checks progress widgets by rendering them into images and comparing pixels, and by reading back
 * the state their setters leave behind. The tests build their widgets on the stack, while the
 * slice manager lives outside them: one test resets it and reloads it at its end. Order matters in
 * the painted checks, since an image holds only the state at the moment of rendering, so size,
 * values and images are set before it is taken.
 */
#include "ControlsTestSupport.h"
#include "CustomerProgressView.h"
#include "DVDCapacityBar.h"
#include "MGProgressIndicator.h"
#include "ProgressIndicatorColor.h"
#include "SlicesManager.h"
#include "ThemeColor.h"

using namespace ControlsTest;

using Progress = Fixture;

TEST_F(Progress, IndicatorDrawsMoreFillAsTheValueGrows)
{
    MGProgressIndicator bar;
    bar.resize(200, 12);
    bar.setDoubleValue(10);
    const QImage low = renderOn(bar, Qt::black);
    bar.setDoubleValue(80);
    const QImage high = renderOn(bar, Qt::black);
    EXPECT_FALSE(sameImage(low, high));
    // 99.5 of 100 is drawn full
    bar.setDoubleValue(99.5);
    const QImage nearly = renderOn(bar, Qt::black);
    bar.setDoubleValue(100);
    EXPECT_TRUE(sameImage(nearly, renderOn(bar, Qt::black)));
}

TEST_F(Progress, IndicatorWithoutItsTrackSliceUsesThemeColours)
{
    // The reset acts on the shared default manager rather than on this bar, which is why the test
    // finishes by reloading the configs.
    SlicesManager::resetDefaultManagerForTesting();
    MGProgressIndicator bar;
    bar.resize(100, 10);
    const QColor track = ThemeColor::label_Color().resolvedThemeColor();
    const QColor fill = ThemeColor::progressColor().resolvedThemeColor();
    // All 1000 pixels must match the track colour with no tolerance, so any spot the bar left
    // unpainted would show the red backdrop and lower the count.
    EXPECT_EQ(countNear(renderOn(bar, Qt::red), track, 0), 100 * 10);
    bar.setDoubleValue(50);
    const QImage img = renderOn(bar, Qt::red);
    EXPECT_EQ(img.pixelColor(10, 5), fill);
    EXPECT_EQ(img.pixelColor(90, 5), track);
    UIManager::reloadConfigs();
}

TEST_F(Progress, WaitingAnimationRunsOnceAndStops)
{
    MGProgressIndicator bar;
    bar.resize(100, 10);
    EXPECT_EQ(bar.animationFrameCount(), 12);
    bar.stopAnimation(); // without a start: nothing
    EXPECT_FALSE(bar.isAnimating());
    bar.startAnimation();
    // Starts are not counted: after two of them the single stop below ends the animation.
    bar.startAnimation();
    EXPECT_TRUE(bar.isAnimating());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.currentFrame() >= 3; }, 2000));
    bar.stopAnimation();
    EXPECT_FALSE(bar.isAnimating());
    const int frame = bar.currentFrame();
    // The wait keeps the event loop running, so a timer that was still alive could move the frame
    // on.
    QTest::qWait(120);
    EXPECT_EQ(bar.currentFrame(), frame);
    // unknown slices are skipped
    bar.setAnimationImages({QStringLiteral("no-such-slice")});
    EXPECT_EQ(bar.animationFrameCount(), 0);
}

TEST_F(Progress, ConversionBarRateAndCapacityText)
{
    CustomerProgressView view;
    view.setMaxValue(200);
    view.setValue(50);
    EXPECT_FLOAT_EQ(view.progressRate(), 0.25f);
    // The rate is worked out in setValue: 50 / 200 gave 0.25, and it stays there although 50 / 100
    // would be 0.5. The later setValue(90) uses the new maximum.
    view.setMaxValue(100); // the rate waits for the next value
    EXPECT_FLOAT_EQ(view.progressRate(), 0.25f);
    view.setBgImage(ImageRef::slice(QStringLiteral("MainSlice"), QStringLiteral("Slice-picture-565_")));
    view.setFillImage(ImageRef::slice(QStringLiteral("MainSlice"), QStringLiteral("Slice-picture-567_")));
    view.setRedianLength(4);
    view.resize(200, 10);
    const QImage quarter = renderOn(view, Qt::black);
    view.setValue(90);
    EXPECT_FALSE(sameImage(quarter, renderOn(view, Qt::black)));

    DVDCapacityBar dvd;
    dvd.resize(200, 16);
    dvd.setOverValue(4.7e9f);
    dvd.setValue(1.2e9f);
    // The text counts in units of 2^30 bytes: 1.2e9 / 1073741824 is about 1.118 and 4.7e9 /
    // 1073741824 about 4.377, shown with two decimals.
    EXPECT_EQ(dvd.capacityText(), QStringLiteral("1.12 GB / 4.38 GB"));
    const QImage img = renderOn(dvd, Qt::white);
    // The theme's accent for the used part, over the slot colour.
    EXPECT_EQ(img.pixelColor(5, 8), ThemeColor::accentColor().resolvedThemeColor());
    EXPECT_EQ(img.pixelColor(0, 0), ThemeColor::slotColor().resolvedThemeColor());
}

TEST_F(Progress, LightColourMakesAnIndicatorWhite)
{
    QWidget host;
    host.resize(40, 40);
    QWidget spinner(&host);
    spinner.setGeometry(0, 0, 40, 40);
    spinner.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, QColor(30, 60, 90));
    spinner.setPalette(pal);
    ProgressIndicatorColor::changeToLightColor(spinner);
    EXPECT_EQ(renderOn(host, Qt::black).pixelColor(20, 20), QColor(Qt::white));
}
