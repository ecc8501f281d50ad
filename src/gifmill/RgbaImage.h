/*
 * Keeps a picture in one contiguous buffer that starts zero-filled, which means fully transparent
 * black.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A decoded picture: 8-bit RGBA, rows packed without padding (stride = width * 4).
struct RgbaImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    RgbaImage() = default;
    RgbaImage(int w, int h)
        : width(w)
        , height(h)
        , pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0)
    {
    }

    bool isNull() const { return width <= 0 || height <= 0 || pixels.empty(); }
    std::size_t stride() const { return static_cast<std::size_t>(width) * 4; }
    // y must lie between 0 and height - 1. At width 10 the stride is 40, so row 3 starts at byte
    // 120.
    std::uint8_t *row(int y) { return pixels.data() + static_cast<std::size_t>(y) * stride(); }
    const std::uint8_t *row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * stride(); }
};
