#pragma once

#include "FFmpegSupport.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// Puts back the stamps a reader gets wrong in a sound stream read packet after packet. A program
// stream's packet holds several sound frames, and ffmpeg's reader now and then stamps a frame or two
// in a row a frame late (or a little early), the frame after them on time again: a late frame then
// reads as a gap and the one after it as an overlap, and a cut that keeps gaps and drops overlaps
// moves all later sound by a frame. What a stamp means is decided by the running count of the sound
// read before it against the stamps of the packets after it: a stamp off the count while a later
// packet within a few frames comes back to it (and the packet after that keeps to it) was jitter,
// however it is spread, and the packet goes where the count puts it; a stamp off the count that the
// packets after it go on from is a real gap (or overlap) and stays. A packet without a stamp takes
// its place in the count.
class SoundStampMender
{
public:
    // How many packets after one are read before its stamp is decided: longer than any run of
    // jittered stamps.
    static constexpr std::size_t kLookAhead = 8;

    // Takes the next packet read, `length` its length in the stream's time base (0 when unknown);
    // returns the packets whose stamps are now decided, oldest first.
    std::vector<FFmpeg::PacketPtr> take(FFmpeg::PacketPtr packet, std::int64_t length);
    // The packets still held, decided by what has been read: once the reading stops.
    std::vector<FFmpeg::PacketPtr> drain();
    // Forgets what was read (the reading starts elsewhere).
    void reset();

private:
    struct Held
    {
        FFmpeg::PacketPtr packet;
        std::int64_t length = 0;
    };
    FFmpeg::PacketPtr decideFront();
    // Whether a packet after the front one (off the count) comes back to the count.
    bool comesBack() const;

    std::deque<Held> m_held; // read, not yet decided
    std::optional<std::int64_t> m_count; // where the packets decided so far end
};
