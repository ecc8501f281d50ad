#include "SourceSeek.h"

#include "FFmpegSupport.h"
#include "IM_Logger.h"
#include "SourceClock.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double kOnTime = 1e-3; // a thousandth of a second absorbs rounding of times

// One source opened for the searches of its pieces.
class SoughtSource
{
public:
    SoughtSource(const QString &path, int streamIndex, const MediaProbe::Limits &limits)
        : m_interrupt(limits)
    {
        m_format = FFmpeg::openInput(path, m_interrupt);
        // A transport or program stream finds its streams as it reads.
        if (!m_format
            || ((m_format->ctx_flags & AVFMTCTX_NOHEADER) && !FFmpeg::findStreams(m_format, path, m_interrupt))) {
            m_format.reset();
            return;
        }
        m_index = streamIndex;
        if (m_index < 0 || m_index >= int(m_format->nb_streams)
            || m_format->streams[m_index]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            m_index = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        m_packet.reset(av_packet_alloc());
        if (m_index < 0 || !m_packet)
            m_format.reset();
    }

    bool isOpen() const { return m_format != nullptr && !m_interrupt.fired(); }

    // Whether, after the seek the worker makes for `seek` seconds on the file's time line, the first
    // key frame of the picture lies at or before `start`.
    bool keyFrameReachedBefore(double seek, double start)
    {
        const SourceClock clock = SourceClock::of(*m_format);
        // As the worker seeks: the time asked for in microseconds, on the container's clock, with
        // nothing before it allowed to be left out.
        const std::int64_t target = clock.toContainerTicks(seek);
        // A seek that fails leaves the worker reading from the beginning: every picture is there.
        if (avformat_seek_file(m_format.get(), -1, std::numeric_limits<std::int64_t>::min(), target, target, 0) < 0)
            return true;
        const AVStream &stream = *m_format->streams[m_index];
        while (!m_interrupt.fired()) {
            if (av_read_frame(m_format.get(), m_packet.get()) < 0)
                return false;
            std::optional<double> time;
            bool key = false;
            if (m_packet->stream_index == m_index) {
                const std::int64_t pts = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
                if (pts != AV_NOPTS_VALUE)
                    time = clock.fromStream(pts, stream.time_base);
                key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
            }
            av_packet_unref(m_packet.get());
            if (!time)
                continue;
            if (key)
                return *time <= start + kOnTime;
            // Pictures are decoded at most a few frames ahead of their showing: a second past the
            // start, no key frame at or before it can follow.
            if (*time > start + 1.0)
                return false;
        }
        return false;
    }

private:
    FFmpeg::Interrupt m_interrupt;
    FFmpeg::InputPtr m_format;
    FFmpeg::PacketPtr m_packet;
    int m_index = -1;
};

} // namespace

QList<SourceSeek::Found> SourceSeek::find(const QList<Request> &requests, std::shared_ptr<const std::atomic<bool>> stop)
{
    const MediaProbe::Limits limits = MediaProbe::Limits::within(std::chrono::seconds(60), std::move(stop));
    QList<Found> found;
    std::unique_ptr<SoughtSource> source;
    QString openPath;
    int openIndex = -1;
    for (const Request &r : requests) {
        const double lead = r.lead > 0 ? r.lead : 1.0;
        Found result {r.path, r.start, std::max(0.0, r.start - lead)};
        if (result.seek > 0 && (!source || openPath != r.path || openIndex != r.streamIndex)) {
            source = std::make_unique<SoughtSource>(r.path, r.streamIndex, limits);
            openPath = r.path;
            openIndex = r.streamIndex;
        }
        if (result.seek > 0 && source->isOpen()) {
            double ahead = lead;
            while (r.start - ahead > 0 && !source->keyFrameReachedBefore(r.start - ahead, r.start) && source->isOpen())
                ahead *= 2;
            if (source->isOpen()) {
                result.seek = std::max(0.0, r.start - ahead);
                if (ahead > lead)
                    IM_Logger::info(
                        QStringLiteral("%1: a piece from %2 s is read from %3 s, its key frame lying there")
                            .arg(r.path, QString::number(r.start, 'f', 3), QString::number(result.seek, 'f', 3)));
            }
        }
        found << result;
    }
    return found;
}

const SourceSeek::Found *SourceSeek::lookUp(const QList<Found> &found, const QString &path, double start)
{
    for (const Found &f : found) {
        if (f.path == path && std::fabs(f.start - start) < 1e-6)
            return &f;
    }
    return nullptr;
}
