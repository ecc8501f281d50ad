/*
 * Converts between picture, view and output coordinates for display, cropping and watermarks, and
 * picks even output sizes. The functions keep no state and work from their arguments alone. Pixel
 * rectangles become fractions of the output in watermarkPosition and return to pixels in
 * watermarkPixelRect, so a watermark keeps its relative place when the output size changes.
 */
#include "EffectPlayerGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Halving, rounding and doubling gives the nearest even number: 853 becomes 854, and 0 is raised
// to 2.
int evenAtLeastTwo(double value)
{
    const int rounded = static_cast<int>(std::lround(value / 2.0)) * 2;
    return std::max(2, rounded);
}

} // namespace

tagRECT EffectPlayerGeometry::displayRegion(const QSize &viewSize, const QSize &pictureSize)
{
    if (viewSize.isEmpty() || pictureSize.isEmpty())
        return tagRECT {};
    // The spare room is split evenly: 1920x1080 in an 800x600 view fits as 800x450, so top is 75
    // and bottom 525.
    const QSize fitted = pictureSize.scaled(viewSize, Qt::KeepAspectRatio);
    const int left = (viewSize.width() - fitted.width()) / 2;
    const int top = (viewSize.height() - fitted.height()) / 2;
    return tagRECT {left, top, left + fitted.width(), top + fitted.height()};
}

std::optional<tagRECT> EffectPlayerGeometry::clampedCropRect(const tagRECT &rect, const QSize &pictureSize)
{
    if (pictureSize.isEmpty())
        return std::nullopt;
    // Taking min and max first accepts a rectangle dragged from any corner. One wholly outside has
    // both edges clamped to the same border and is refused below.
    const int left = std::clamp(std::min(rect.left, rect.right), 0, pictureSize.width());
    const int right = std::clamp(std::max(rect.left, rect.right), 0, pictureSize.width());
    const int top = std::clamp(std::min(rect.top, rect.bottom), 0, pictureSize.height());
    const int bottom = std::clamp(std::max(rect.top, rect.bottom), 0, pictureSize.height());
    if (right <= left || bottom <= top)
        return std::nullopt;
    return tagRECT {left, top, right, bottom};
}

tagRECT EffectPlayerGeometry::watermarkPixelRect(const tagFRECT &position, const QSize &outputSize)
{
    if (outputSize.isEmpty())
        return tagRECT {};
    const double w = outputSize.width();
    const double h = outputSize.height();
    // Written as negated comparisons so that NaN also lands here, along with empty and reversed
    // positions. The default is the top left quarter of each side: 480x270 for 1920x1080.
    if (!(position.right > position.left) || !(position.bottom > position.top))
        return tagRECT {0, 0, static_cast<int>(w / 4), static_cast<int>(h / 4)};
    return tagRECT {static_cast<int>(std::lround(position.left * w)), static_cast<int>(std::lround(position.top * h)),
                    static_cast<int>(std::lround(position.right * w)),
                    static_cast<int>(std::lround(position.bottom * h))};
}

std::optional<tagFRECT> EffectPlayerGeometry::watermarkPosition(const tagRECT &rect, const QSize &outputSize)
{
    // Clamping first keeps the fractions between 0 and 1.
    const std::optional<tagRECT> inside = clampedCropRect(rect, outputSize);
    if (!inside)
        return std::nullopt;
    const float w = static_cast<float>(outputSize.width());
    const float h = static_cast<float>(outputSize.height());
    return tagFRECT {inside->left / w, inside->top / h, inside->right / w, inside->bottom / h};
}

QSize EffectPlayerGeometry::fittedEvenSize(const QSize &pictureSize, const QSize &bounds)
{
    if (pictureSize.isEmpty())
        return QSize(evenAtLeastTwo(bounds.width()), evenAtLeastTwo(bounds.height()));
    // Shrinks but does not enlarge: 1920x1080 within 1280x1280 becomes 1280x720, while 320x240
    // stays as it is.
    QSize fitted = pictureSize;
    if (fitted.width() > bounds.width() || fitted.height() > bounds.height())
        fitted = pictureSize.scaled(bounds, Qt::KeepAspectRatio);
    return QSize(evenAtLeastTwo(fitted.width()), evenAtLeastTwo(fitted.height()));
}
