#include "TrimSectionCheck.h"

#include "FFmpegSupport.h"
#include "IM_Logger.h"
#include "SourceClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Time in seconds on the file's time line of a packet's end, or nothing when it has no time.
std::optional<double> packetEnd(const AVPacket &packet, const AVStream &stream, const SourceClock &clock)
{
    const std::int64_t pts = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (pts == AV_NOPTS_VALUE)
        return std::nullopt;
    return clock.fromStream(pts + std::max<std::int64_t>(packet.duration, 0), stream.time_base);
}

} // namespace

QList<double> TrimSectionCheck::heldSeconds() const
{
    // Nothing is known against a section of a file that cannot be read now: it counts as whole.
    QList<double> held;
    for (const Section &s : sections)
        held << s.length;
    if (sourcePath.isEmpty() || sections.isEmpty())
        return held;
    FFmpeg::Interrupt interrupt(MediaProbe::Limits::within(std::chrono::seconds(60)));
    FFmpeg::InputPtr format = FFmpeg::openInput(sourcePath, interrupt);
    // Only a container that finds its streams as it reads (a program or transport stream) needs them
    // looked for first; the others list them in their header, and the packets' times are all that is read.
    if (!format || ((format->ctx_flags & AVFMTCTX_NOHEADER) && !FFmpeg::findStreams(format, sourcePath, interrupt)))
        return held;
    int index = streamIndex;
    if (index < 0 || index >= int(format->nb_streams))
        index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return held;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVStream &stream = *format->streams[index];
    FFmpeg::PacketPtr packet(av_packet_alloc());
    if (!packet)
        return held;
    const SourceClock clock(fileStart);

    // The furthest point up to `limit` that the packets read from `from` on reach; below `from`
    // when none is read there.
    const auto reach = [&](double from, double limit) {
        const std::int64_t target = clock.toContainerTicks(std::max(0.0, from));
        if (avformat_seek_file(format.get(), -1, std::numeric_limits<std::int64_t>::min(), target, target, 0) < 0)
            av_seek_frame(format.get(), -1, target, AVSEEK_FLAG_BACKWARD);
        double furthest = from - 1;
        while (!interrupt.fired()) {
            if (av_read_frame(format.get(), packet.get()) < 0)
                break;
            const std::optional<double> end
                = packet->stream_index == index ? packetEnd(*packet, stream, clock) : std::nullopt;
            av_packet_unref(packet.get());
            if (!end)
                continue;
            furthest = std::max(furthest, *end);
            if (furthest >= limit)
                break;
        }
        return std::min(furthest, limit);
    };

    // A section whose last second is there is whole; only one that is not is read from its start,
    // which stops where the data does.
    constexpr double kTail = 1.0;
    for (int k = 0; k < sections.size(); ++k) {
        const Section &s = sections.at(k);
        const double end = s.start + s.length;
        const double tail = std::max(s.start, end - kTail);
        constexpr double kFrames = 0.1; // a packet or two short of the end is not a loss
        if (reach(tail, end - kFrames) >= end - kFrames)
            continue;
        held[k] = std::max(0.0, reach(s.start, end) - s.start);
    }
    return held;
}

bool TrimSectionCheck::isShort(double held, double asked)
{
    constexpr double kFrames = 0.1; // a packet or two short of the end is not a loss
    return (held <= 0 && asked > kFrames) || (held < asked * 0.8 && asked - held > 0.5);
}

QString TrimSectionCheck::shortSectionNote()
{
    return QStringLiteral(
        "Converted; a section of the trim came out empty or much shorter than asked: the source may be cut short "
        "or damaged there");
}

QString TrimSectionCheck::note() const
{
    const QList<double> held = heldSeconds();
    bool anyShort = false;
    for (int k = 0; k < sections.size(); ++k) {
        const double asked = sections.at(k).length;
        if (!isShort(held.value(k), asked))
            continue;
        anyShort = true;
        IM_Logger::info(QStringLiteral("Trim of %1: section %2 (%3 s from %4 s) holds %5 s")
                            .arg(sourcePath)
                            .arg(k + 1)
                            .arg(QString::number(asked, 'f', 2), QString::number(sections.at(k).start, 'f', 2),
                                 QString::number(held.value(k), 'f', 2)));
    }
    return anyShort ? shortSectionNote() : QString();
}
