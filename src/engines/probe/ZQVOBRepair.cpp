/*
 * Copies the video, sound and subtitle packets of an MPEG program stream into a new file on a
 * worker thread. startRepair launches run, which opens the source, makes an output stream for each
 * kept input stream, then reads, rescales and writes packets until the input ends or m_stop is
 * set. Sound packets pass through a SoundStampMender per output stream before they reach the
 * writer; the others go straight to it. The owner and the worker talk through atomic flags, and
 * the callback has to be in place before the start because the worker reads it without a lock.
 */
#include "ZQVOBRepair.h"

#include "FFmpegSupport.h"
#include "IM_Logger.h"
#include "SoundStampMender.h"

#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// A sound packet's length in its stream's time base: as read, else one frame of the codec's; 0 when
// neither is known.
std::int64_t soundLength(const AVPacket &packet, const AVStream &stream)
{
    if (packet.duration > 0)
        return packet.duration;
    const AVCodecParameters &p = *stream.codecpar;
    // An AC-3 frame of 1536 samples at 48000 Hz is 2880 ticks in a 1/90000 time base.
    return p.frame_size > 0 && p.sample_rate > 0
        ? av_rescale_q(p.frame_size, AVRational {1, p.sample_rate}, stream.time_base)
        : 0;
}

} // namespace

ZQVOBRepair::ZQVOBRepair(const QString &srcFileName, const QString &dstFileName)
    : m_src(srcFileName)
    , m_dst(dstFileName)
{
}

// The worker uses this object's members up to its last line, so the thread has to end before they
// go. Must not run inside the callback, where the thread would be joining itself.
ZQVOBRepair::~ZQVOBRepair()
{
    m_stop->store(true);
    if (m_thread.joinable())
        m_thread.join();
}

void ZQVOBRepair::setCallBack(CallBack callBack)
{
    if (!m_started.load())
        m_callBack = std::move(callBack);
}

bool ZQVOBRepair::startRepair()
{
    // The exchange tests and sets in one step, so two simultaneous calls start one thread. The
    // flag is not cleared again: an object repairs once.
    if (m_started.exchange(true))
        return false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void ZQVOBRepair::stopRepair()
{
    m_stop->store(true);
}

void ZQVOBRepair::report(int message, int percentage)
{
    if (m_callBack)
        m_callBack(message, percentage);
}

void ZQVOBRepair::run()
{
    FFmpeg::initialise();
    const std::filesystem::path dst = m_dst.toStdString();
    // Lying in the destination's directory keeps the later rename within one file system; process
    // number and object address keep simultaneous repairs to the same destination apart.
    const std::filesystem::path tmp = dst.parent_path()
        / (dst.filename().string() + ".part-" + std::to_string(::getpid()) + "-"
           + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    int percent = 0;
    bool ok = false;

    // Every early return in this lambda leaves ok false and still reaches the clean-up below,
    // after the input and output holders have gone out of scope.
    [&] {
        MediaProbe::Limits limits;
        limits.cancel = m_stop;
        FFmpeg::Interrupt interrupt(limits);
        AVDictionary *options = nullptr;
        av_dict_set(&options, "fflags", "+genpts+discardcorrupt", 0);
        av_dict_set(&options, "probesize", "10000000", 0);
        // Naming the demuxer skips format guessing, which damage at the head of the file could
        // mislead.
        auto in = FFmpeg::openInput(m_src, interrupt, av_find_input_format("mpeg"), &options);
        av_dict_free(&options);
        if (!in)
            return;
        in->max_analyze_duration = 10 * AV_TIME_BASE;
        FFmpeg::findStreams(in, m_src, interrupt);
        if (interrupt.fired())
            return;
        const std::int64_t size = avio_size(in->pb);

        AVFormatContext *rawOut = nullptr;
        // The muxer is named because the temporary name has no extension to choose one by.
        if (avformat_alloc_output_context2(&rawOut, nullptr, "dvd", tmp.c_str()) < 0 || !rawOut)
            return;
        FFmpeg::OutputPtr out(rawOut);

        // Input stream index to output index, -1 for a stream left out: data, video, sound gives
        // {-1, 0, 1}.
        std::vector<int> map(in->nb_streams, -1);
        for (unsigned i = 0; i < in->nb_streams; ++i) {
            const AVCodecParameters *p = in->streams[i]->codecpar;
            const bool kept = (p->codec_type == AVMEDIA_TYPE_VIDEO || p->codec_type == AVMEDIA_TYPE_AUDIO
                               || p->codec_type == AVMEDIA_TYPE_SUBTITLE)
                && p->codec_id != AV_CODEC_ID_NONE;
            if (!kept)
                continue;
            AVStream *st = avformat_new_stream(out.get(), nullptr);
            if (!st || avcodec_parameters_copy(st->codecpar, p) < 0)
                return;
            st->codecpar->codec_tag = 0;
            // Only a hint: writing the header may change it, which is why the loop rescales to the
            // output stream's time base as it then stands.
            st->time_base = in->streams[i]->time_base;
            st->id = in->streams[i]->id;
            map[i] = st->index;
        }
        if (out->nb_streams == 0)
            return;
        if (avio_open(&out->pb, tmp.c_str(), AVIO_FLAG_WRITE) < 0)
            return;
        if (avformat_write_header(out.get(), nullptr) < 0)
            return;

        FFmpeg::PacketPtr packet(av_packet_alloc());
        std::vector<std::int64_t> lastDts(out->nb_streams, AV_NOPTS_VALUE);
        // A disc's reader now and then stamps a sound frame or two late and the next one with the
        // same stamp again: the sound's packets wait until the packets after them tell where they
        // belong, and a repeated stamp then no longer reads as going back in time.
        std::vector<SoundStampMender> soundStamps(out->nb_streams);
        std::int64_t written = 0;
        // False when the disk cannot take more.
        const auto write = [&](AVPacket &p) {
            const int target = p.stream_index;
            const std::int64_t dts = p.dts;
            // Decoding stamps must rise strictly within a stream: after 9000, both 9000 and 8900
            // are dropped and 9001 passes. A packet without a stamp is not held back.
            const bool backwards = dts != AV_NOPTS_VALUE && lastDts[target] != AV_NOPTS_VALUE && dts <= lastDts[target];
            const bool badOrder = p.pts != AV_NOPTS_VALUE && dts != AV_NOPTS_VALUE && p.pts < dts;
            if (backwards || badOrder)
                return true;
            if (dts != AV_NOPTS_VALUE)
                lastDts[target] = dts;
            const int wrc = av_interleaved_write_frame(out.get(), &p);
            if (wrc >= 0)
                ++written;
            // Other write errors cost just this packet, which is then not counted in written.
            return wrc != AVERROR(ENOSPC) && wrc != AVERROR(EIO);
        };
        const auto writeAll = [&](const std::vector<FFmpeg::PacketPtr> &packets) {
            return std::all_of(packets.begin(), packets.end(), [&](const FFmpeg::PacketPtr &p) { return write(*p); });
        };
        report(MessageProgress, 0);
        while (!m_stop->load()) {
            const int rc = av_read_frame(in.get(), packet.get());
            if (rc < 0)
                break; // the end, or damage past which the demuxer cannot resynchronise
            // This demuxer can discover streams while reading; their index lies past the map and
            // their packets are dropped.
            const int target = packet->stream_index < int(map.size()) ? map[packet->stream_index] : -1;
            if (target >= 0 && !(packet->flags & AV_PKT_FLAG_CORRUPT)) {
                AVStream *outStream = out->streams[target];
                // Has to come before stream_index is overwritten, which still names the input
                // stream here.
                av_packet_rescale_ts(packet.get(), in->streams[packet->stream_index]->time_base, outStream->time_base);
                packet->stream_index = target;
                packet->pos = -1;
                if (outStream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                    FFmpeg::PacketPtr held(av_packet_alloc());
                    if (!held)
                        return;
                    // Moving the reference leaves packet blank for the next read while the mender
                    // keeps its own one.
                    av_packet_move_ref(held.get(), packet.get());
                    const std::int64_t length = soundLength(*held, *outStream);
                    if (!writeAll(soundStamps[target].take(std::move(held), length)))
                        return;
                } else if (!write(*packet)) {
                    return;
                }
            }
            av_packet_unref(packet.get());
            if (size > 0) {
                const int now = int(std::min<std::int64_t>(100, avio_tell(in->pb) * 100 / size));
                if (now != percent) {
                    percent = now;
                    report(MessageProgress, percent);
                }
            }
        }
        if (m_stop->load())
            return;
        // The menders still hold the last sound packets; without this the end of each sound track
        // would be lost.
        for (SoundStampMender &held : soundStamps) {
            if (!writeAll(held.drain()))
                return;
        }
        if (written == 0)
            return;
        if (av_write_trailer(out.get()) < 0)
            return;
        // Closing flushes the last buffer, so a disk that fills up at the very end is noticed
        // before the rename.
        if (avio_closep(&out->pb) < 0)
            return;
        std::error_code ec;
        std::filesystem::rename(tmp, dst, ec);
        ok = !ec;
        if (ok && percent < 100) {
            percent = 100;
            report(MessageProgress, percent);
        }
    }();

    std::error_code ec;
    // After a successful rename there is nothing under this name and the call does nothing.
    std::filesystem::remove(tmp, ec);
    // Stored before m_finished, so whoever sees isFinished() true also reads the final result.
    m_succeeded.store(ok);
    m_finished.store(true);
    IM_Logger::info(QStringLiteral("ZQVOBRepair: %1 -> %2 %3")
                        .arg(m_src, m_dst, ok ? QStringLiteral("repaired") : QStringLiteral("not repaired")));
    report(MessageFinished, percent);
}
