#include "StereoLayout.h"

std::optional<StereoLayout::Kind> StereoLayout::fromType(int type)
{
    switch (type) {
    case Anaglyph:
        return Anaglyph;
    case SideBySide:
        return SideBySide;
    case TopBottom:
        return TopBottom;
    default:
        return std::nullopt;
    }
}

StereoLayout::Geometry StereoLayout::geometry(Kind kind, int width, int height)
{
    Geometry g {width, height, 0, 0};
    // Half of a side rounded down to even; when the side is not a multiple of 4 a two-pixel black
    // seam stays between the views, so that both start on even pixels.
    const auto half = [](int side) { return (side / 2) & ~1; };
    if (kind == SideBySide) {
        g.eyeWidth = half(width);
        g.rightX = width - g.eyeWidth;
    } else if (kind == TopBottom) {
        g.eyeHeight = half(height);
        g.rightY = height - g.eyeHeight;
    }
    return g;
}
