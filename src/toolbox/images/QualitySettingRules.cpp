/*
 * Converts between slider or typed values and a quality, and limits or derives output sides from a
 * reference size. The functions are pure and independent: deriving a side does not apply the
 * bounds, and bounding one side does not adjust the other.
 */
#include "QualitySettingRules.h"

#include <algorithm>

namespace {

// The reference's shape in single precision, as the sheet has always worked it out.
float referenceRatio(const QSize &reference)
{
    return float(reference.width()) / float(reference.height());
}

bool hasArea(const QSize &reference)
{
    return reference.width() > 0 && reference.height() > 0;
}

int boundedSide(int typed, int referenceSide)
{
    if (typed < QualitySettingRules::kMinSide)
        return QualitySettingRules::kMinSide;
    // The minimum wins over the upper limit: a reference side of 101 allows up to 152, while one
    // of 4 would allow only 6 and gives 9.
    return std::max(QualitySettingRules::kMinSide, std::min(typed, int(referenceSide * 1.5 + 0.5)));
}

} // namespace

double QualitySettingRules::qualityFromSlider(int value)
{
    return std::clamp(value, 0, 100) / 100.0;
}

double QualitySettingRules::qualityFromField(int value)
{
    return std::clamp(value, 0, 100) / 100.0;
}

int QualitySettingRules::percentForQuality(double quality)
{
    return int(std::clamp(quality, 0.0, 1.0) * 100 + 0.5);
}

int QualitySettingRules::boundedWidth(int typed, const QSize &reference)
{
    return boundedSide(typed, reference.width());
}

int QualitySettingRules::boundedHeight(int typed, const QSize &reference)
{
    return boundedSide(typed, reference.height());
}

int QualitySettingRules::heightForWidth(int width, const QSize &reference)
{
    if (!hasArea(reference))
        return width;
    // For a 400 x 300 reference, width 100 gives 75. The result is kept at 1 or more, not at
    // kMinSide.
    return std::max(1, int(float(width) / referenceRatio(reference) + 0.5f));
}

int QualitySettingRules::widthForHeight(int height, const QSize &reference)
{
    if (!hasArea(reference))
        return height;
    return std::max(1, int(float(height) * referenceRatio(reference) + 0.5f));
}
