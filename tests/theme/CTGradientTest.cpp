#include "CTGradient.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectColor(const QColor &c, float r, float g, float b, float a = 1)
{
    EXPECT_NEAR(c.redF(), r, 0.01);
    EXPECT_NEAR(c.greenF(), g, 0.01);
    EXPECT_NEAR(c.blueF(), b, 0.01);
    EXPECT_NEAR(c.alphaF(), a, 0.01);
}

} // namespace

TEST(CTGradient, BlendingModesBetweenRedAndBlue)
{
    const auto g = CTGradient::gradientWithBeginningColor(Qt::red, Qt::blue);
    expectColor(g.colorAtPosition(0.5f), 0.5f, 0, 0.5f);
    // Hue 0 up to 240 passes green at the middle; 360 down to 240 passes magenta.
    expectColor(g.gradientWithBlendingMode(CTGradient::Chromatic).colorAtPosition(0.5f), 0, 1, 0);
    expectColor(g.gradientWithBlendingMode(CTGradient::InverseChromatic).colorAtPosition(0.5f), 1, 0, 1);
    // Outside the stops the end colours hold; without stops the colour is opaque white.
    expectColor(g.colorAtPosition(-1), 1, 0, 0);
    expectColor(g.colorAtPosition(2), 0, 0, 1);
    expectColor(CTGradient().colorAtPosition(0.3f), 1, 1, 1);
}

TEST(CTGradient, HueWrapsAtAFullCircle)
{
    // 359.5 degrees is nearly red, and 360 is red again (not a hue past the circle).
    const auto nearlyRed = CTGradient::hsvToRgb({359.5f, 1, 1, 1});
    EXPECT_NEAR(nearlyRed.red, 1, 1e-3);
    EXPECT_NEAR(nearlyRed.blue, 0.008, 1e-3);
    const auto red = CTGradient::hsvToRgb({360, 1, 1, 1});
    EXPECT_NEAR(red.red, 1, 1e-6);
    EXPECT_NEAR(red.green, 0, 1e-6);
    EXPECT_NEAR(red.blue, 0, 1e-6);
    // A chromatic gradient ending at 360 (inverse mode from red to a hue below) starts at pure red.
    const auto inverse = CTGradient::gradientWithBeginningColor(Qt::red, Qt::blue).gradientWithBlendingMode(2);
    expectColor(inverse.colorAtPosition(0.0001f), 1, 0, 0);
    EXPECT_TRUE(std::isnan(CTGradient::rgbToHsv(0.5f, 0.5f, 0.5f, 1).hue));
}

TEST(CTGradient, StopsKeepOrderAndRemovalsReportMissingStops)
{
    auto g = CTGradient().addColorStop(Qt::black, 0).addColorStop(Qt::gray, 0.5f).addColorStop(Qt::white, 1);
    g = g.addColorStop(Qt::red, 0.5f);
    ASSERT_EQ(g.elements().size(), 4u);
    EXPECT_EQ(*g.colorStopAtIndex(2), QColor(Qt::red).toRgb()); // after the existing 0.5 stop
    EXPECT_FALSE(g.removeColorStopAtPosition(0.25f));
    const auto removed = g.removeColorStopAtPosition(0.5f);
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed->colorStopAtIndex(1), QColor(Qt::red).toRgb());
    const auto two = CTGradient::gradientWithBeginningColor(Qt::red, Qt::blue);
    EXPECT_FALSE(two.removeColorStopAtIndex(2));
    EXPECT_FALSE(two.colorStopAtIndex(2));
    EXPECT_EQ(two.removeColorStopAtIndex(0)->elements().size(), 1u);
    // A new gradient from an alpha change blends linearly whatever the source's mode.
    const auto faded = two.gradientWithBlendingMode(1).gradientWithAlphaComponent(0.5f);
    EXPECT_EQ(faded.blendingMode(), CTGradient::Linear);
    expectColor(faded.colorAtPosition(1), 0, 0, 1, 0.5f);
    EXPECT_EQ(CTGradient::hydrogenSpectrumGradient().elements().size(), 12u);
}

TEST(CTGradient, AxisGeometry)
{
    const auto [a, b] = CTGradient::axisForRect(QRectF(0, 0, 100, 100), 45);
    EXPECT_NEAR(QLineF(a, b).length(), 100 * std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(a.x(), 0, 1e-3);
    EXPECT_NEAR(a.y(), 0, 1e-3);
    EXPECT_NEAR(b.x(), 100, 1e-3);
    const auto [c, d] = CTGradient::axisForRect(QRectF(10, 20, 50, 30), 90);
    EXPECT_EQ(c, QPointF(10, 20));
    EXPECT_EQ(d, QPointF(10, 50));
}

TEST(CTGradient, FillingAtNinetyDegreesRunsFromTheBottomUp)
{
    QImage img(10, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    CTGradient::gradientWithBeginningColor(Qt::red, Qt::blue).fillRect(p, QRectF(0, 0, 10, 100), 90);
    p.end();
    EXPECT_GT(img.pixelColor(5, 98).red(), 240); // the start colour at the bottom (y up)
    EXPECT_GT(img.pixelColor(5, 1).blue(), 240);
}
