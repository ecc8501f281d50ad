#pragma once

#include <QString>

#include <ostream>

// Small clips whose key frames lie 10 s apart, mostly in containers that are sought by guessing from
// their timestamps: 12 s of 160x120 at 25 fps with sound, every frame showing its number as the camcorder
// clips do (TestMedia::numberedFrame), key frames at frames 0 and 250 only. Generated once per build
// tree.
namespace LongGopClips {

enum class Kind {
    H264Ts, // H.264 with B-frames in a transport stream
    Mpeg2Ps, // MPEG-2 with B-frames in a program stream
    // The H.264 transport stream with its 33-bit clock wrapping about 3.6 s into the file
    WrappedH264Ts,
    // The same H.264 in MP4, which has an index to seek by
    H264Mp4,
};

struct Clip
{
    const char *name;
    Kind kind;
};

inline void PrintTo(const Clip &clip, std::ostream *out)
{
    *out << clip.name;
}

inline constexpr double kFrameRate = 25;

QString path(Kind kind);

} // namespace LongGopClips
