#pragma once

#include "RgbaImage.h"

#include <array>
#include <cstdint>
#include <vector>

// Maps the frames of an animation, in order, onto one palette, trading invisible differences for
// bytes the way a viewer sees the result:
// - from the second frame on, a pixel stays as shown (transparent) when the colour on screen is
//   about as close to the new source as the best palette colour would be;
// - a pixel takes its left neighbour's colour when that is about as close as the best one, which
//   lengthens the runs the GIF's LZW coding packs well.
// Still areas then cost nothing and do not shimmer, and only the changed rectangle needs storing.
// No error diffusion: measured against ffmpeg's dithered output it gave a better picture per byte.
class FrameMapper
{
public:
    using Color = std::array<std::uint8_t, 3>;

    struct Box
    {
        int left = 0;
        int top = 0;
        int width = 1;
        int height = 1;
    };

    // transparentIndex: the palette entry that shows what is below (-1: none, every frame is full).
    FrameMapper(std::vector<Color> palette, int transparentIndex, int width, int height);

    // Writes one palette index per pixel (rows of `width`) and returns the rectangle holding every
    // non-transparent pixel (1x1 at the origin when nothing changed). The first frame is drawn whole.
    Box next(const RgbaImage &frame, std::vector<std::uint8_t> &indices);

    // The palette entry nearest to a colour (the transparent entry excluded).
    int nearest(int r, int g, int b);

private:
    const std::vector<std::uint8_t> &candidatesFor(int cell);

    std::vector<Color> m_palette;
    int m_transparent;
    int m_width;
    int m_height;
    bool m_first = true;
    RgbaImage m_screen; // what a viewer shows after the last frame
    std::vector<std::vector<std::uint8_t>> m_cells; // per colour cell: the entries that can be nearest
    std::vector<std::uint8_t> m_cellReady;
};
