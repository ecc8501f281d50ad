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
#include <QStringList>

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
struct ParametersFreer
{
    void operator()(AVCodecParameters *parameters) const { avcodec_parameters_free(&parameters); }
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
using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersFreer>;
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

// Finds the streams of an opened file (avformat_find_stream_info); false when they cannot be read. A
// transport or program stream lists its streams in tables and learns what each holds (a picture's
// size) from its packets, which a reader looks at for the first few seconds only: a picture that
// starts later (a recording whose picture comes in well after its sound) would be left without a
// size, its start taken for the file's, and the file read as its sound. Such a file is opened again
// and read up to its first picture, within kLatePictureWindow; `widened` tells whether it was.
// The caller keeps `interrupt` alive while `ctx` lives.
bool findStreams(InputPtr &ctx, const QString &path, Interrupt &interrupt, bool *widened = nullptr);

// How far a late first picture is looked for: seconds of the file's other streams, and bytes.
struct StreamSearch
{
    std::int64_t seconds;
    std::int64_t bytes;
};
inline constexpr StreamSearch kLatePictureWindow {300, 64 * 1024 * 1024};

// The input options that give the ffmpeg program the same reach (before its "-i").
QStringList latePictureOptions();

// The FourCC the app uses for a codec (see FourCC.h); `tag` is the container's codec tag (used for
// codecs the table does not know).
std::uint32_t fourCCForCodec(AVCodecID id, std::uint32_t tag);

// The picture stream an item shows and converts: the first one marked as the default among those
// that give a picture (a size, and no cover), else the first of them; -1 when there is none. An item
// picks its picture by the same rule (see IM_MediaItem).
int pictureStream(const AVFormatContext &format);

// Where a file's time line starts on its container's clock, in AV_TIME_BASE units (AV_NOPTS_VALUE:
// unknown): at the first picture of the stream an item shows (pictureStream) where it has one, else
// at its earliest timestamp. A subtitle or a sound stamped ahead of the picture (a transport stream
// sends subtitles early, an encoder primes its sound) would otherwise move every section, seek and
// cue by that lead, and so would another picture stream (an angle, a thumbnail track) that starts
// earlier.
std::int64_t timeLineStart(const AVFormatContext &format);

// Clockwise degrees (0, 90, 180, 270) a stream's pictures must turn for display.
int streamRotation(const AVStream *stream);

// A readable language name for a language code ("eng" -> "English"); the code itself when unknown.
QString languageName(const QString &code);

QString errorString(int code);

} // namespace FFmpeg
