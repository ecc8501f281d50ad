#pragma once

#include "RgbaImage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Encodes pictures as one endlessly looping animated GIF in memory.
//
// All frames share one global colour map of up to 256 colours, chosen by libimagequant over the
// whole animation. Frames are mapped onto it against what a viewer already shows (FrameMapper):
// after the first frame only the rectangle that changed is stored, with unchanged pixels
// transparent.
//
// The canvas takes the first picture's size; a picture of another size is fitted into it, centred
// on black. Translucent pixels are flattened onto black.
class GifEncoder
{
public:
    // GIF sizes are 16-bit.
    static constexpr int kMaxSide = 65535;

    // delayCentiseconds is clamped to 0..65535. Returns the file's bytes, or nullopt with error set.
    static std::optional<std::vector<std::uint8_t>> encode(std::vector<RgbaImage> frames, int delayCentiseconds,
                                                           std::string *error = nullptr);

    // The picture fitted into width x height keeping its shape, centred on opaque black.
    static RgbaImage fitted(const RgbaImage &image, int width, int height);
};
