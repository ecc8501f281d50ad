#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>

// How many frames an H.264 stream's sequence parameter set says its pictures may wait in decoding
// order before they show (the VUI's max_num_reorder_frames), and the same set saying another number.
// A decoder, and a demuxer that guesses decoding times from presentation times (Matroska keeps no
// others), sizes its reordering by what the active set states: pictures encoded without B-frames
// that are followed by copied ones that reorder must state the copied ones' reordering.
// The sets are NAL units as stored: header byte first, emulation-prevention bytes in.
namespace H264Reordering {

// The frames the set states; nullopt when it states none (no bitstream restriction) or cannot be read.
std::optional<int> stated(const std::uint8_t *nal, std::size_t length);

// The set stating `frames` of reordering, its decoded picture buffer at least that large, every other
// field as it was (a set without VUI gains one that holds only the restriction). Empty when the set
// cannot be read.
QByteArray restated(const std::uint8_t *nal, std::size_t length, int frames);

} // namespace H264Reordering
