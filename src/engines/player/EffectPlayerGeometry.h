#pragma once

#include "EditRecords.h"

#include <QSize>

#include <optional>

// The effect player's rectangle arithmetic, kept apart so it can be checked on its own. Rectangles
// are tagRECTs in pixels with the origin at the top-left.
class EffectPlayerGeometry
{
public:
    // The area a picture of pictureSize takes when fitted into a view of viewSize keeping its aspect
    // ratio, centred. The empty rectangle when either size is empty.
    static tagRECT displayRegion(const QSize &viewSize, const QSize &pictureSize);

    // A crop rectangle made valid for a picture: corners put in order and clamped to the picture.
    // Nothing when no pixel of the picture is left inside.
    static std::optional<tagRECT> clampedCropRect(const tagRECT &rect, const QSize &pictureSize);

    // The watermark's place in output pixels from its stored fractions; a watermark never placed (no
    // area) sits in the top-left corner at a quarter of the picture's width and height.
    static tagRECT watermarkPixelRect(const tagFRECT &position, const QSize &outputSize);
    // The fractions stored for a place in output pixels, clamped to the picture. Nothing when the
    // output size is empty or no area is left.
    static std::optional<tagFRECT> watermarkPosition(const tagRECT &rect, const QSize &outputSize);

    // A picture size made to fit within bounds (aspect kept, never enlarged), with even sides of at
    // least 2 pixels: the size the preview renders a picture at.
    static QSize fittedEvenSize(const QSize &pictureSize, const QSize &bounds);
};
