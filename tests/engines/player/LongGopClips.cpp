/*
 * Assembles ffmpeg argument lists for the test clips and returns the path the cache helper gives
 * for each. The inputs and the sound settings are shared, so the clips differ only in video codec,
 * container and clock offset.
 */
#include "LongGopClips.h"

#include "TestMedia.h"

#include <string>
#include <vector>

namespace LongGopClips {

namespace {

std::vector<std::string> sources()
{
    // Brightness carries the frame number N: the left half is 16 + 6 * (N mod 32), the right half
    // 16 + 6 * floor(N / 32). Frame 250 gives 16 + 6 * 26 = 172 and 16 + 6 * 7 = 58.
    return {"-f",
            "lavfi",
            "-i",
            "color=c=gray:s=160x120:r=25:d=12,format=yuv420p,"
            "geq=lum='16+6*if(lt(X,W/2),mod(N,32),floor(N/32))':cb=128:cr=128",
            "-f",
            "lavfi",
            "-i",
            "sine=frequency=440:sample_rate=48000:duration=12",
            "-c:a",
            "mp2",
            "-b:a",
            "64k"};
}

std::vector<std::string> h264(const char *format, const std::vector<std::string> &muxing)
{
    std::vector<std::string> args = sources();
    // No scene cuts: the counter's jumps would otherwise start groups of their own.
    for (const char *arg : {"-c:v", "libx264", "-preset", "veryfast", "-g", "250", "-keyint_min", "250",
                            "-sc_threshold", "0", "-bf", "2", "-f", format})
        args.emplace_back(arg);
    args.insert(args.end(), muxing.begin(), muxing.end());
    return args;
}

} // namespace

QString path(Kind kind)
{
    switch (kind) {
    case Kind::H264Ts:
        return QString::fromStdString(TestMedia::cachedFfmpeg("long_gop_h264.ts", h264("mpegts", {})));
    case Kind::WrappedH264Ts:
        // The clock passes 2^33 / 90 kHz = 95443.72 s 3.6 s after the first packet.
        return QString::fromStdString(
            TestMedia::cachedFfmpeg("long_gop_h264_wrapped.ts", h264("mpegts", {"-output_ts_offset", "95438.7"})));
    case Kind::H264Mp4:
        return QString::fromStdString(TestMedia::cachedFfmpeg("long_gop_h264.mp4", h264("mp4", {})));
    case Kind::Mpeg2Ps: {
        std::vector<std::string> args = sources();
        // For this encoder a huge threshold turns scene cuts off, where libx264 takes 0.
        for (const char *arg :
             {"-c:v", "mpeg2video", "-b:v", "1M", "-g", "250", "-bf", "2", "-sc_threshold", "1000000000", "-f", "vob"})
            args.emplace_back(arg);
        return QString::fromStdString(TestMedia::cachedFfmpeg("long_gop_mpeg2.mpg", args));
    }
    }
    // Reached only by a value outside the enum.
    return {};
}

} // namespace LongGopClips
