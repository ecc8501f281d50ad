#pragma once

#include <QSize>

// The rules of the quality sheet's fields: the quality in 0..1 and an output size between 9 pixels and
// one and a half times the reference size (the image's crop after its turn), optionally keeping the
// reference's shape.
class QualitySettingRules
{
public:
    static constexpr int kMinSide = 9;

    // The slider (0..100) and the typed percentage (clamped to 0..100) as a quality 0..1.
    static double qualityFromSlider(int value);
    static double qualityFromField(int value);
    // The percentage shown for a quality (clamped to 0..1, rounded).
    static int percentForQuality(double quality);

    // A typed width (or height) held between 9 and 1.5 times the reference side.
    static int boundedWidth(int typed, const QSize &reference);
    static int boundedHeight(int typed, const QSize &reference);
    // The other side that keeps the reference's shape (width / height of the reference); the side
    // itself when the reference has no area.
    static int heightForWidth(int width, const QSize &reference);
    static int widthForHeight(int height, const QSize &reference);
};
