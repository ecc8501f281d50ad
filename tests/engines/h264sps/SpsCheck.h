#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Holds the smart cut's sequence parameter set rewriter (H264Reordering) against FFmpeg's own readers
// of the same set: libavcodec's H.264 parser (the decoder's reading, which gives the picture size)
// and its coded-bitstream reader (every field, each checked against the range the format allows).
// An input is a number of frames of reordering to state (its first byte, modulo 17) followed by a
// sequence parameter set's payload as stored (emulation-prevention bytes in, no header byte).
namespace SpsCheck {

// What the rewriter does that FFmpeg contradicts; empty when they agree. The checks:
// - stated() and restated() refuse the same sets;
// - a set the rewriter restates is read by FFmpeg as before, field for field, but for the bitstream
//   restriction, which states the frames asked for, and keeps its picture size;
// - a set both FFmpeg readers take is one the rewriter takes too, and reads its reordering as they do.
std::string disagreement(const std::uint8_t *data, std::size_t size);

} // namespace SpsCheck
