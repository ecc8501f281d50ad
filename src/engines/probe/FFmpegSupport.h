#pragma once

// Small RAII and helper layer over FFmpeg shared by the prober, the thumbnail maker, the DVD reader and
// the VOB repairer. Internal to the probe engine.

#include "MediaProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <QString>

#include <cstdint>
#include <memory>

namespace FFmpeg {

// Routes FFmpeg's own messages (errors only) to the application log instead of stderr. Idempotent.
void initialise();

struct FormatCloser
{
    void operator()(AVFormatContext *ctx) const { avformat_close_input(&ctx); }
};
struct CodecFreer
{
    void operator()(AVCodecContext *ctx) const { avcodec_free_context(&ctx); }
};
struct FrameFreer
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFreer
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct SwsFreer
{
    void operator()(SwsContext *ctx) const { sws_freeContext(ctx); }
};
struct IOFreer
{
    void operator()(AVIOContext *ctx) const
    {
        if (ctx)
            av_freep(&ctx->buffer);
        avio_context_free(&ctx);
    }
};
struct OutputCloser
{
    void operator()(AVFormatContext *ctx) const
    {
        if (!ctx)
            return;
        if (ctx->pb && !(ctx->oformat->flags & AVFMT_NOFILE))
            avio_closep(&ctx->pb);
        avformat_free_context(ctx);
    }
};

using InputPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFreer>;
using IOPtr = std::unique_ptr<AVIOContext, IOFreer>;

// The interrupt callback of a context: FFmpeg polls it during blocking work and gives up with
// AVERROR_EXIT once it answers 1. Must outlive the context it is installed on.
class Interrupt
{
public:
    explicit Interrupt(MediaProbe::Limits limits)
        : m_limits(std::move(limits))
    {
    }
    void install(AVFormatContext *ctx);
    bool fired() const { return m_limits.expired(); }
    const MediaProbe::Limits &limits() const { return m_limits; }
    // Cancelled (as opposed to timed out).
    bool cancelled() const { return m_limits.cancel && m_limits.cancel->load(); }

private:
    static int callback(void *opaque);
    MediaProbe::Limits m_limits;
};

// Opens a file for reading with the interrupt installed. `format` forces a demuxer (nullptr: probe).
// The caller keeps `interrupt` alive while the context lives.
InputPtr openInput(const QString &path, Interrupt &interrupt, const AVInputFormat *format = nullptr,
                   AVDictionary **options = nullptr, int *errorCode = nullptr);

// The FourCC the app uses for a codec (see FourCC.h); `tag` is the container's codec tag (used for
// codecs the table does not know).
std::uint32_t fourCCForCodec(AVCodecID id, std::uint32_t tag);

// Where a file's time line starts on its container's clock, in AV_TIME_BASE units (AV_NOPTS_VALUE:
// unknown): at its first picture where it has one, else at its earliest timestamp. A subtitle or a
// sound stamped ahead of the picture (a transport stream sends subtitles early, an encoder primes
// its sound) would otherwise move every section, seek and cue by that lead.
std::int64_t timeLineStart(const AVFormatContext &format);

// Clockwise degrees (0, 90, 180, 270) a stream's pictures must turn for display.
int streamRotation(const AVStream *stream);

// A readable language name for a language code ("eng" -> "English"); the code itself when unknown.
QString languageName(const QString &code);

QString errorString(int code);

} // namespace FFmpeg
