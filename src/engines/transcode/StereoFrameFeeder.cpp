#include "StereoFrameFeeder.h"

#include "FFmpegSupport.h"
#include "SourceClock.h"
#include "StereoLayout.h"
#include "tridepth.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <vector>

namespace {

std::atomic<int> stereoFeeders {0};
std::atomic<int> stereoFailAfter {-1};

// The 2D-to-3D engine's generator: views from the depth of each frame while the camera holds still,
// and from the motion between frames (with the record's offset) while it pans.
constexpr std::int64_t kStereoProfile = 3;
// A depth map is estimated on every this many frames; the engine fades from one map to the next in
// between, so the depth of a shot settles without the cost of a map per frame.
constexpr int kDepthInterval = 4;
// Room in the pipe for a few frames' worth of lines, so the two sides rarely wait on each other.
constexpr int kPipeBytes = 1 << 20;

struct FilterGraphFreer
{
    void operator()(AVFilterGraph *graph) const { avfilter_graph_free(&graph); }
};
struct FilterInOutFreer
{
    void operator()(AVFilterInOut *list) const { avfilter_inout_free(&list); }
};

// Filters that turn a stream's pictures upright, as the worker does for a file it reads itself.
QString uprightFilters(int rotation)
{
    switch (rotation) {
    case 90:
        return QStringLiteral("transpose=clock");
    case 180:
        return QStringLiteral("hflip,vflip");
    case 270:
        return QStringLiteral("transpose=cclock");
    default:
        return {};
    }
}

// The source's pictures over the output's stretch, brought to one eye's picture at the output's
// rate, in I420.
class StereoPictureSource
{
public:
    StereoPictureSource(const StereoInput &input, const StereoLayout::Geometry &eye,
                        std::shared_ptr<const std::atomic<bool>> stop)
        : m_input(input)
        , m_eye(eye)
        , m_interrupt(MediaProbe::Limits {std::chrono::steady_clock::time_point::max(), std::move(stop)})
    {
    }

    // Opens the source and builds the picture chain; the error otherwise.
    QString open()
    {
        const QString path = m_input.sourcePath;
        m_format = FFmpeg::openInput(path, m_interrupt);
        if (!FFmpeg::findStreams(m_format, path, m_interrupt))
            return stopped() ? QString() : QStringLiteral("Cannot read the picture of %1").arg(path);
        m_stream = m_input.streamIndex;
        if (m_stream < 0 || m_stream >= int(m_format->nb_streams)
            || m_format->streams[m_stream]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            m_stream = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_stream < 0)
            return QStringLiteral("%1 has no picture to turn into 3D").arg(path);
        for (unsigned i = 0; i < m_format->nb_streams; ++i)
            m_format->streams[i]->discard = int(i) == m_stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        const AVStream *stream = m_format->streams[m_stream];
        const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
        m_codec.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!m_codec || avcodec_parameters_to_context(m_codec.get(), stream->codecpar) < 0)
            return QStringLiteral("Cannot decode the picture of %1").arg(path);
        m_codec->thread_count = 0; // as many as the machine has
        m_codec->pkt_timebase = stream->time_base;
        if (avcodec_open2(m_codec.get(), codec, nullptr) < 0)
            return QStringLiteral("Cannot decode the picture of %1").arg(path);
        m_clock = SourceClock::of(*m_format);
        // Pictures before the start are decoded and left out (see keep).
        const double from = m_input.seekTo >= 0 ? std::min(m_input.seekTo, m_input.start) : m_input.start;
        if (from > 0) {
            const std::int64_t target = m_clock.toContainerTicks(from);
            if (av_seek_frame(m_format.get(), -1, target, AVSEEK_FLAG_BACKWARD) < 0)
                avformat_seek_file(m_format.get(), -1, INT64_MIN, target, INT64_MAX, 0);
        }
        m_packet.reset(av_packet_alloc());
        m_decoded.reset(av_frame_alloc());
        m_filtered.reset(av_frame_alloc());
        if (!m_packet || !m_decoded || !m_filtered)
            return QStringLiteral("Out of memory");
        return {};
    }

    bool stopped() const { return m_interrupt.cancelled(); }

    // The next picture (owned by the source until the next call); null at the end, or on an error
    // (then `error` says why; empty when stopped).
    const AVFrame *next(QString &error)
    {
        av_frame_unref(m_filtered.get());
        while (!stopped()) {
            if (m_graph) {
                const int rc = av_buffersink_get_frame(m_sink, m_filtered.get());
                if (rc >= 0)
                    return m_filtered.get();
                if (rc == AVERROR_EOF)
                    return nullptr;
                if (rc != AVERROR(EAGAIN)) {
                    error = QStringLiteral("Cannot prepare the picture of %1 for 3D: %2")
                                .arg(m_input.sourcePath, FFmpeg::errorString(rc));
                    return nullptr;
                }
            }
            if (m_flushed)
                return nullptr; // everything that went into the chain has come out
            if (!decodeOne(error))
                return nullptr;
        }
        return nullptr;
    }

private:
    // Decodes until one picture of the stretch went into the chain, or the chain was flushed.
    bool decodeOne(QString &error)
    {
        while (!stopped()) {
            const int got = avcodec_receive_frame(m_codec.get(), m_decoded.get());
            if (got >= 0) {
                const int kept = keep(error);
                av_frame_unref(m_decoded.get());
                if (kept < 0)
                    return false;
                if (kept > 0)
                    return true;
                continue;
            }
            if (got == AVERROR_EOF)
                return flush(error);
            if (got != AVERROR(EAGAIN)) {
                error = QStringLiteral("Cannot decode the picture of %1: %2")
                            .arg(m_input.sourcePath, FFmpeg::errorString(got));
                return false;
            }
            if (m_sourceEnded) {
                avcodec_send_packet(m_codec.get(), nullptr);
                continue;
            }
            const int read = av_read_frame(m_format.get(), m_packet.get());
            if (read == AVERROR_EOF) {
                m_sourceEnded = true;
                continue;
            }
            if (read < 0) {
                if (!stopped())
                    error = QStringLiteral("Cannot read the picture of %1: %2")
                                .arg(m_input.sourcePath, FFmpeg::errorString(read));
                return false;
            }
            if (m_packet->stream_index == m_stream) {
                // A damaged packet costs its picture, as it does when the worker reads the file.
                avcodec_send_packet(m_codec.get(), m_packet.get());
            }
            av_packet_unref(m_packet.get());
        }
        return false;
    }

    // 1: the decoded picture went into the chain, or it lies past the stretch (then the chain is
    // flushed and the source is read no further); 0: it lies before the stretch; -1: an error.
    int keep(QString &error)
    {
        const AVStream *stream = m_format->streams[m_stream];
        const std::int64_t pts = m_decoded->best_effort_timestamp;
        const double seconds = pts == AV_NOPTS_VALUE ? m_lastSeconds : m_clock.fromStream(pts, stream->time_base);
        m_lastSeconds = seconds;
        const double at = seconds - m_input.start;
        if (at < -1e-3)
            return 0;
        if (m_input.length > 0 && at >= m_input.length - 1e-3) {
            m_sourceEnded = true;
            return flush(error) ? 1 : -1;
        }
        if (!m_graph && !buildGraph(error))
            return -1;
        m_decoded->pts = std::llround(std::max(at, 0.0) / av_q2d(stream->time_base));
        // Where this picture ends: the chain's frame-rate step fills the output up to the end of the
        // last picture, not only to its start.
        std::int64_t duration = m_decoded->pkt_duration;
        if (duration <= 0 && stream->avg_frame_rate.num > 0)
            duration = av_rescale_q(1, av_inv_q(stream->avg_frame_rate), stream->time_base);
        m_endPts = m_decoded->pts + std::max<std::int64_t>(duration, 0);
        if (m_input.length > 0)
            m_endPts = std::min<std::int64_t>(m_endPts, std::llround(m_input.length / av_q2d(stream->time_base)));
        const int rc = av_buffersrc_add_frame_flags(m_source, m_decoded.get(), AV_BUFFERSRC_FLAG_KEEP_REF);
        if (rc < 0) {
            error = QStringLiteral("Cannot prepare the picture of %1 for 3D: %2")
                        .arg(m_input.sourcePath, FFmpeg::errorString(rc));
            return -1;
        }
        return 1;
    }

    bool flush(QString &error)
    {
        if (m_flushed)
            return true;
        m_flushed = true;
        if (!m_graph)
            return true; // nothing of the stretch was decoded: next() ends with no picture
        const int rc = av_buffersrc_close(m_source, m_endPts, 0);
        if (rc < 0) {
            error = QStringLiteral("Cannot prepare the picture of %1 for 3D: %2")
                        .arg(m_input.sourcePath, FFmpeg::errorString(rc));
            return false;
        }
        return true;
    }

    // The chain is built for the first picture's own size and format.
    bool buildGraph(QString &error)
    {
        const AVStream *stream = m_format->streams[m_stream];
        m_graph.reset(avfilter_graph_alloc());
        const AVRational sar
            = m_decoded->sample_aspect_ratio.num > 0 ? m_decoded->sample_aspect_ratio : AVRational {1, 1};
        const QByteArray sourceArgs = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
                                          .arg(m_decoded->width)
                                          .arg(m_decoded->height)
                                          .arg(m_decoded->format)
                                          .arg(stream->time_base.num)
                                          .arg(stream->time_base.den)
                                          .arg(sar.num)
                                          .arg(sar.den)
                                          .toUtf8();
        QStringList chain;
        chain << uprightFilters(FFmpeg::streamRotation(stream)) << m_input.filters
              << QStringLiteral("scale=%1:%2,setsar=1,format=yuv420p").arg(m_eye.eyeWidth).arg(m_eye.eyeHeight)
              << QStringLiteral("fps=") + m_input.rate;
        chain.removeAll(QString());
        const QByteArray description = chain.join(QLatin1Char(',')).toUtf8();
        const auto failed = [&](int rc) {
            error = QStringLiteral("Cannot prepare the picture of %1 for 3D: %2")
                        .arg(m_input.sourcePath, FFmpeg::errorString(rc));
            m_graph.reset();
            return false;
        };
        if (!m_graph)
            return failed(AVERROR(ENOMEM));
        int rc = avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", sourceArgs.constData(),
                                              nullptr, m_graph.get());
        if (rc >= 0)
            rc = avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                              m_graph.get());
        if (rc < 0)
            return failed(rc);
        std::unique_ptr<AVFilterInOut, FilterInOutFreer> outputs(avfilter_inout_alloc());
        std::unique_ptr<AVFilterInOut, FilterInOutFreer> inputs(avfilter_inout_alloc());
        if (!outputs || !inputs)
            return failed(AVERROR(ENOMEM));
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m_source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m_sink;
        AVFilterInOut *in = inputs.release();
        AVFilterInOut *out = outputs.release();
        rc = avfilter_graph_parse_ptr(m_graph.get(), description.constData(), &in, &out, nullptr);
        avfilter_inout_free(&in);
        avfilter_inout_free(&out);
        if (rc >= 0)
            rc = avfilter_graph_config(m_graph.get(), nullptr);
        if (rc < 0)
            return failed(rc);
        return true;
    }

    const StereoInput &m_input;
    const StereoLayout::Geometry m_eye;
    FFmpeg::Interrupt m_interrupt;
    FFmpeg::InputPtr m_format;
    FFmpeg::CodecPtr m_codec;
    FFmpeg::PacketPtr m_packet;
    FFmpeg::FramePtr m_decoded;
    FFmpeg::FramePtr m_filtered;
    std::unique_ptr<AVFilterGraph, FilterGraphFreer> m_graph;
    AVFilterContext *m_source = nullptr; // owned by the graph
    AVFilterContext *m_sink = nullptr;
    int m_stream = -1;
    SourceClock m_clock;
    double m_lastSeconds = 0;
    std::int64_t m_endPts = 0; // the end of the last picture in the chain, in the stream's time base
    bool m_sourceEnded = false;
    bool m_flushed = false;
};

// libTriDepth's views of one eye's pictures, laid out into one output frame.
class StereoComposer
{
public:
    StereoComposer(StereoLayout::Kind kind, const StereoLayout::Geometry &eye, int width, int height)
        : m_kind(kind)
        , m_eye(eye)
        , m_width(width)
        , m_height(height)
        , m_frame(std::size_t(width) * height * 3 / 2)
    {
        // Black where no view lies (the seam of a size that does not halve evenly).
        std::memset(m_frame.data(), 16, std::size_t(width) * height);
        std::memset(m_frame.data() + std::size_t(width) * height, 128, std::size_t(width) * height / 2);
    }
    ~StereoComposer()
    {
        if (m_engine)
            ZQ_TriD_ReleaseEngine(&m_engine);
    }
    StereoComposer(const StereoComposer &) = delete;
    StereoComposer &operator=(const StereoComposer &) = delete;

    bool open(int offset)
    {
        const std::int64_t size = ZQ_TriD_WholeMemSize(0, m_eye.eyeWidth, m_eye.eyeHeight);
        if (size <= 0)
            return false;
        m_memory.resize(std::size_t(size));
        m_engine = ZQ_TriD_CreateEngine(m_memory.data(), 0, m_eye.eyeWidth, m_eye.eyeHeight);
        if (!m_engine)
            return false;
        ZQ_TriD_SetAlgo(m_engine, kStereoProfile);
        ZQ_TriD_SetOffset(m_engine, std::uint32_t(std::clamp(offset, 0, 100)));
        return true;
    }

    // Takes one picture of the eye's size; true when the output frame now holds its stereo picture.
    bool add(const AVFrame &picture)
    {
        std::uint8_t *planes[3] = {picture.data[0], picture.data[1], picture.data[2]};
        const std::int64_t strides[3] = {picture.linesize[0], picture.linesize[1], picture.linesize[2]};
        // The first picture goes in twice: the engine gives a view from its second input on, and each
        // later input then gives its own picture back.
        const int times = m_added == 0 ? 2 : 1;
        for (int k = 0; k < times; ++k) {
            const std::int64_t type = m_added % kDepthInterval == 0 ? 1 : 0;
            if (ZQ_TriD_InputFrame(m_engine, nullptr, type, planes, strides) != 0)
                return false;
            ++m_added;
        }
        return compose() == 2;
    }

    const std::vector<std::uint8_t> &frame() const { return m_frame; }

private:
    int compose()
    {
        const std::size_t lumaBytes = std::size_t(m_width) * m_height;
        std::uint8_t *y = m_frame.data();
        std::uint8_t *u = y + lumaBytes;
        std::uint8_t *v = u + lumaBytes / 4;
        const std::int64_t strides[3] = {m_width, m_width / 2, m_width / 2};
        std::uint8_t *left[3] = {y, u, v};
        if (m_kind == StereoLayout::Anaglyph)
            return ZQ_TriD_OutputAngRedCyan_I420(m_engine, left, strides, nullptr);
        const std::size_t lumaAt = std::size_t(m_eye.rightY) * m_width + m_eye.rightX;
        const std::size_t chromaAt = std::size_t(m_eye.rightY / 2) * (m_width / 2) + m_eye.rightX / 2;
        std::uint8_t *right[3] = {y + lumaAt, u + chromaAt, v + chromaAt};
        return ZQ_TriD_OutputFrames(m_engine, nullptr, left, strides, right, strides);
    }

    const StereoLayout::Kind m_kind;
    const StereoLayout::Geometry m_eye;
    const int m_width;
    const int m_height;
    std::vector<std::uint8_t> m_frame;
    std::vector<std::uint8_t> m_memory;
    TriDHandle *m_engine = nullptr;
    std::int64_t m_added = 0;
};

} // namespace

std::unique_ptr<StereoFrameFeeder> StereoFrameFeeder::create(const StereoInput &input, QString *error)
{
    std::unique_ptr<StereoFrameFeeder> feeder(new StereoFrameFeeder(input));
    if (!feeder->openPipe(error))
        return {};
    ::fcntl(feeder->writeEnd(), F_SETPIPE_SZ, kPipeBytes); // a hint: the default size works too
    return feeder;
}

StereoFrameFeeder::StereoFrameFeeder(const StereoInput &input)
    : m_input(input)
{
    ++stereoFeeders;
}

StereoFrameFeeder::~StereoFrameFeeder()
{
    finish();
    --stereoFeeders;
}

int StereoFrameFeeder::instanceCount()
{
    return stereoFeeders.load();
}

void StereoFrameFeeder::setFailAfterFramesForTesting(int frames)
{
    stereoFailAfter = frames;
}

void StereoFrameFeeder::feed()
{
    const auto kind = StereoLayout::fromType(m_input.layout);
    if (!kind) {
        fail(QStringLiteral("Unknown 3D type %1").arg(m_input.layout));
        return;
    }
    const StereoLayout::Geometry eye = StereoLayout::geometry(*kind, m_input.width, m_input.height);
    StereoComposer composer(*kind, eye, m_input.width, m_input.height);
    if (!composer.open(m_input.offset)) {
        fail(QStringLiteral("The 3D engine cannot make views of %1x%2").arg(eye.eyeWidth).arg(eye.eyeHeight));
        return;
    }
    StereoPictureSource source(m_input, eye, stopFlag());
    if (QString why = source.open(); !why.isEmpty()) {
        fail(why);
        return;
    }
    const QString what = QStringLiteral("the 3D picture");
    const int failAfter = stereoFailAfter.load();
    QString error;
    while (!stopRequested()) {
        const AVFrame *picture = source.next(error);
        if (!picture)
            break;
        if (!composer.add(*picture)) {
            error = QStringLiteral("The 3D engine failed on frame %1 of %2")
                        .arg(m_frames.load() + 1)
                        .arg(m_input.sourcePath);
            break;
        }
        const auto &frame = composer.frame();
        if (!writeAll(frame.data(), frame.size(), what))
            return;
        if (++m_frames == failAfter) {
            error = QStringLiteral("The 3D picture stopped after frame %1 (test)").arg(failAfter);
            break;
        }
    }
    if (!error.isEmpty())
        fail(error);
    else if (m_frames.load() == 0 && !stopRequested() && !source.stopped())
        fail(QStringLiteral("No picture of %1 could be decoded").arg(m_input.sourcePath));
}
