#pragma once

#include "RgbaImage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Decodes the first picture of an image file held in memory (PNG, JPEG, BMP, TIFF, GIF, PSD, WebP
// and the other still formats FFmpeg reads). Anything else, a video included, is refused.
class StillImageReader
{
public:
    // Files larger than this are not read into memory.
    static constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;

    static std::optional<RgbaImage> decode(const std::vector<std::uint8_t> &data);
    // Reads the whole file, then decodes it; nullopt for a missing, unreadable or oversized file.
    static std::optional<RgbaImage> decodeFile(const std::string &path);
};
