#include "FrameGrabber.h"

#include "DisplayOrientation.h"
#include "FfmpegHandles.h"
#include "FrameConverter.h"
#include "RegularFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
}

namespace {

// Pictures larger than this are refused rather than decoded into gigabytes of memory.
constexpr std::int64_t kMaxPixels = 16384LL * 16384LL;

// Roughly the picture size one decoder thread keeps up with for this work.
constexpr std::int64_t kPixelsPerDecoderThread = 320 * 240;

// After a seek lands later than asked (streams without an index), step back this far and retry.
constexpr double kSeekBackoffSeconds = 1.0;

// Forward decoding is preferred over a seek when the target is this close and no index says a
// key frame lies in between.
constexpr double kForwardDecodeWindowSeconds = 3.0;

// The last frame of a file is shown for its duration; this much longer (as a share of it) still
// counts as showing it. Past that the file ended early (cut short) and there is no picture.
constexpr double kLastFrameSlack = 1.5;
// How long one step (opening the file, grabbing one picture) may take.
constexpr std::chrono::seconds kStepTimeLimit {60};

// Frame duration assumed when neither the stream nor the frame tells it.
constexpr double kFallbackFrameSeconds = 0.1;

int fitDimension(double value)
{
    // A small margin keeps 720 * (240 / 720) from flooring to 239.
    return std::max(1, static_cast<int>(std::floor(value + 1e-6)));
}

} // namespace

struct FrameGrabber::Impl
{
    FormatContextPtr format;
    CodecContextPtr decoder;
    PacketPtr packet {av_packet_alloc()};
    FramePtr current {av_frame_alloc()};
    FramePtr next {av_frame_alloc()};
    FrameConverter converter;

    AVStream *stream = nullptr;
    int streamIndex = -1;
    AVRational timeBase {1, 1};
    std::int64_t origin = 0;
    std::int64_t forwardWindow = 0;
    std::int64_t frameTicks = 0; // typical frame duration
    double durationSeconds = 0;
    int displayW = 0;
    int displayH = 0;
    double maxW = 0;
    double maxH = 0;
    DisplayOrientation orientation;

    // Decoder state: `current` is the last frame at or before the previous target, `next` the frame
    // after it that was already taken from the decoder.
    bool positioned = false;
    bool haveCurrent = false;
    bool haveNext = false;
    bool endOfStream = false;
    bool draining = false;
    std::int64_t currentPts = 0;
    std::int64_t nextPts = 0;
    std::int64_t lastPts = std::numeric_limits<std::int64_t>::min();
    std::int64_t lastTarget = std::numeric_limits<std::int64_t>::min();

    // The time limit of the step under way (opening, or grabbing one picture).
    std::chrono::steady_clock::time_point stepDeadline = std::chrono::steady_clock::time_point::max();

    void startStep() { stepDeadline = std::chrono::steady_clock::now() + kStepTimeLimit; }

    static int interrupted(void *opaque)
    {
        return std::chrono::steady_clock::now() > static_cast<const Impl *>(opaque)->stepDeadline ? 1 : 0;
    }

    std::int64_t ticks(double seconds) const
    {
        const double t = seconds * timeBase.den / timeBase.num;
        const double limit = 4.0e18;
        return static_cast<std::int64_t>(std::llround(std::clamp(t, -limit, limit)));
    }

    void resetDecoder()
    {
        avcodec_flush_buffers(decoder.get());
        haveCurrent = haveNext = endOfStream = draining = false;
        lastPts = std::numeric_limits<std::int64_t>::min();
    }

    // 1: a frame in `next`; 0: end of stream (or unrecoverable read error).
    int decodeNext()
    {
        int consecutiveErrors = 0;
        for (;;) {
            int rc = avcodec_receive_frame(decoder.get(), next.get());
            if (rc == 0) {
                std::int64_t pts = next->best_effort_timestamp;
                if (pts == AV_NOPTS_VALUE)
                    pts = lastPts == std::numeric_limits<std::int64_t>::min() ? origin : lastPts + 1;
                nextPts = pts;
                lastPts = pts;
                return 1;
            }
            if (rc == AVERROR_EOF)
                return 0;
            if (rc != AVERROR(EAGAIN)) {
                if (++consecutiveErrors > 64)
                    return 0;
                continue;
            }
            if (draining)
                return 0;
            rc = av_read_frame(format.get(), packet.get());
            if (rc < 0) {
                // End of file, or a file that breaks off: hand the decoder what it still holds.
                draining = true;
                avcodec_send_packet(decoder.get(), nullptr);
                continue;
            }
            if (packet->stream_index != streamIndex) {
                av_packet_unref(packet.get());
                continue;
            }
            rc = avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
            if (rc < 0 && rc != AVERROR(EAGAIN) && ++consecutiveErrors > 64)
                return 0;
        }
    }

    // Takes frames from the decoder until `next` is past target (or the stream ends).
    void advanceTo(std::int64_t target)
    {
        for (;;) {
            if (!haveNext) {
                if (endOfStream)
                    return;
                if (decodeNext() != 1) {
                    endOfStream = true;
                    return;
                }
                haveNext = true;
            }
            if (nextPts > target)
                return;
            std::swap(current, next);
            currentPts = nextPts;
            haveCurrent = true;
            haveNext = false;
        }
    }

    bool seekTo(std::int64_t target)
    {
        const std::int64_t backoffStep = ticks(kSeekBackoffSeconds);
        std::int64_t backoff = 0;
        for (int attempt = 0; attempt < 6; ++attempt) {
            const std::int64_t ts = target - backoff;
            const bool atStart = ts <= origin;
            int rc = av_seek_frame(format.get(), streamIndex, atStart ? origin : ts, AVSEEK_FLAG_BACKWARD);
            if (rc < 0 && atStart)
                rc = avformat_seek_file(format.get(), -1, std::numeric_limits<std::int64_t>::min(), 0, 0, 0);
            if (rc < 0)
                return attempt > 0; // a later attempt keeps what the earlier one found
            resetDecoder();
            positioned = true;
            advanceTo(target);
            // Landed after the target (no index, or an inexact demuxer seek): go back further.
            if (!haveCurrent && haveNext && !atStart) {
                backoff = backoff == 0 ? backoffStep : backoff * 2;
                continue;
            }
            return true;
        }
        return true;
    }

    bool forwardIsCheaper(std::int64_t target) const
    {
        const std::int64_t position = haveNext ? nextPts : (haveCurrent ? currentPts : origin);
        if (target < position)
            return true;
        if (avformat_index_get_entries_count(stream) > 0) {
            const AVIndexEntry *key = avformat_index_get_entry_from_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
            if (key)
                return key->timestamp <= position;
        }
        return target - position <= forwardWindow;
    }

    std::optional<RgbaImage> grab(double seconds)
    {
        if (!(seconds > 0))
            seconds = 0;
        const std::int64_t target = origin + ticks(seconds);

        const bool canGoForward = positioned && (target >= lastTarget || (haveCurrent && target >= currentPts));
        if (canGoForward && forwardIsCheaper(target)) {
            advanceTo(target);
        } else if (!positioned && target <= origin) {
            // Freshly opened: the demuxer already stands at the start.
            positioned = true;
            advanceTo(target);
        } else if (!seekTo(target)) {
            if (positioned)
                return std::nullopt;
            // A stream that cannot seek: read it from the start.
            positioned = true;
            advanceTo(target);
        }
        lastTarget = target;

        const AVFrame *frame = nullptr;
        if (haveCurrent) {
            if (endOfStream && !haveNext) {
                const std::int64_t shownFor = std::max<std::int64_t>(current->pkt_duration, frameTicks);
                if (target - currentPts > static_cast<std::int64_t>(shownFor * kLastFrameSlack))
                    return std::nullopt;
            }
            frame = current.get();
        } else if (haveNext) {
            frame = next.get();
        }
        if (!frame)
            return std::nullopt;
        return converter.convert(*frame, outputWidth(), outputHeight(), orientation);
    }

    int outputWidth() const
    {
        if (maxW <= 0 || maxH <= 0)
            return displayW;
        const double scale = std::min({maxW / displayW, maxH / displayH, 1.0});
        return fitDimension(displayW * scale);
    }

    int outputHeight() const
    {
        if (maxW <= 0 || maxH <= 0)
            return displayH;
        const double scale = std::min({maxW / displayW, maxH / displayH, 1.0});
        return fitDimension(displayH * scale);
    }
};

FrameGrabber::FrameGrabber() = default;
FrameGrabber::~FrameGrabber() = default;

bool FrameGrabber::open(const std::string &path, std::string *error)
{
    auto fail = [error](const std::string &message) {
        if (error)
            *error = message;
        return false;
    };
    auto failCode = [&fail](int rc) { return fail(ffmpegErrorText(rc)); };

    d.reset();
    if (path.empty())
        return fail("No file path");

    auto impl = std::make_unique<Impl>();
    if (!impl->packet || !impl->current || !impl->next)
        return failCode(AVERROR(ENOMEM));

    // Only a regular file: a pipe, a device or a socket could block the reads for ever.
    if (!RegularFile::isRegular(path))
        return fail("Not a regular file");

    // Only the file protocol: a crafted name or playlist must not reach the network.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext *rawFormat = avformat_alloc_context();
    if (!rawFormat) {
        av_dict_free(&options);
        return failCode(AVERROR(ENOMEM));
    }
    // Reading stops once a step takes longer than its limit (a file on a stalled mount).
    rawFormat->interrupt_callback = {&Impl::interrupted, impl.get()};
    impl->startStep();
    int rc = avformat_open_input(&rawFormat, ("file:" + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0)
        return failCode(rc);
    impl->format.reset(rawFormat);

    rc = avformat_find_stream_info(impl->format.get(), nullptr);
    if (rc < 0)
        return failCode(rc);

    rc = av_find_best_stream(impl->format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (rc < 0)
        return fail("No video stream");
    impl->streamIndex = rc;
    impl->stream = impl->format->streams[rc];
    AVStream *st = impl->stream;
    const AVCodecParameters *par = st->codecpar;
    if (par->width <= 0 || par->height <= 0 || static_cast<std::int64_t>(par->width) * par->height > kMaxPixels)
        return fail("Unsupported picture size");

    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    if (!codec)
        return fail("No decoder for the video stream");
    impl->decoder.reset(avcodec_alloc_context3(codec));
    if (!impl->decoder)
        return failCode(AVERROR(ENOMEM));
    rc = avcodec_parameters_to_context(impl->decoder.get(), par);
    if (rc < 0)
        return failCode(rc);
    impl->decoder->pkt_timebase = st->time_base;
    // Decoder threads pay off for large pictures only; each one costs a full decoder context.
    const std::int64_t pixels = static_cast<std::int64_t>(par->width) * par->height;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    impl->decoder->thread_count
        = static_cast<int>(std::clamp<std::int64_t>(pixels / kPixelsPerDecoderThread, 1, cores));
    impl->decoder->max_pixels = kMaxPixels;
    rc = avcodec_open2(impl->decoder.get(), codec, nullptr);
    if (rc < 0)
        return failCode(rc);

    impl->timeBase = st->time_base.num > 0 && st->time_base.den > 0 ? st->time_base : AVRational {1, AV_TIME_BASE};
    impl->origin = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    impl->forwardWindow = impl->ticks(kForwardDecodeWindowSeconds);
    const AVRational rate
        = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
    impl->frameTicks = impl->ticks(rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : kFallbackFrameSeconds);
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        impl->durationSeconds = st->duration * av_q2d(impl->timeBase);
    else if (impl->format->duration != AV_NOPTS_VALUE && impl->format->duration > 0)
        impl->durationSeconds = static_cast<double>(impl->format->duration) / AV_TIME_BASE;

    int w = par->width;
    const int h = par->height;
    const AVRational sar = av_guess_sample_aspect_ratio(impl->format.get(), st, nullptr);
    if (sar.num > 0 && sar.den > 0 && sar.num != sar.den)
        w = static_cast<int>(std::clamp(std::round(w * av_q2d(sar)), 1.0, 65535.0));
    if (const std::uint8_t *matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr))
        impl->orientation = DisplayOrientation::fromDisplayMatrix(reinterpret_cast<const std::int32_t *>(matrix));
    impl->displayW = impl->orientation.transpose ? h : w;
    impl->displayH = impl->orientation.transpose ? w : h;
    impl->maxW = m_maxWidth;
    impl->maxH = m_maxHeight;

    d = std::move(impl);
    return true;
}

bool FrameGrabber::isOpen() const
{
    return d != nullptr;
}

double FrameGrabber::duration() const
{
    return d ? d->durationSeconds : 0;
}

int FrameGrabber::displayWidth() const
{
    return d ? d->displayW : 0;
}

int FrameGrabber::displayHeight() const
{
    return d ? d->displayH : 0;
}

void FrameGrabber::setMaximumSize(double width, double height)
{
    const bool valid = std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
    m_maxWidth = valid ? width : 0;
    m_maxHeight = valid ? height : 0;
    if (d) {
        d->maxW = m_maxWidth;
        d->maxH = m_maxHeight;
    }
}

int FrameGrabber::outputWidth() const
{
    return d ? d->outputWidth() : 0;
}

int FrameGrabber::outputHeight() const
{
    return d ? d->outputHeight() : 0;
}

std::optional<RgbaImage> FrameGrabber::copyImageAt(double seconds)
{
    if (!d)
        return std::nullopt;
    d->startStep();
    return d->grab(seconds);
}
