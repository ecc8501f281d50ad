#include "SmartCutFeeder.h"

#include "FFmpegSupport.h"
#include "IM_Logger.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <set>
#include <vector>

namespace {

struct BsfFreer
{
    void operator()(AVBSFContext *ctx) const { av_bsf_free(&ctx); }
};
using BsfPtr = std::unique_ptr<AVBSFContext, BsfFreer>;

struct ParametersFreer
{
    void operator()(AVCodecParameters *par) const { avcodec_parameters_free(&par); }
};
using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersFreer>;

// Reads H.264's unsigned Exp-Golomb numbers from the start of a NAL unit's payload.
class BitReader
{
public:
    BitReader(const std::uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    int bit()
    {
        if (m_pos >= m_size * 8)
            return -1;
        const int value = (m_data[m_pos / 8] >> (7 - m_pos % 8)) & 1;
        ++m_pos;
        return value;
    }
    int ue()
    {
        int zeros = 0;
        for (int b = bit(); b == 0; b = bit()) {
            if (++zeros > 31)
                return -1;
        }
        int value = 0;
        for (int i = 0; i < zeros; ++i) {
            const int b = bit();
            if (b < 0)
                return -1;
            value = (value << 1) | b;
        }
        return (1 << zeros) - 1 + value;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// The ids of the sequence and picture parameter sets in a stream's extradata (avcC or start codes).
std::set<int> parameterSetIds(const std::uint8_t *data, std::size_t size)
{
    std::set<int> ids;
    const auto take = [&](const std::uint8_t *nal, std::size_t length) {
        if (length < 2)
            return;
        const int type = nal[0] & 0x1f;
        if (type == 7 && length > 4) {
            BitReader reader(nal + 4, length - 4);
            ids.insert(reader.ue());
        } else if (type == 8) {
            BitReader reader(nal + 1, length - 1);
            ids.insert(reader.ue());
        }
    };
    if (size > 6 && data[0] == 1) {
        std::size_t at = 5;
        for (int list = 0; list < 2 && at < size; ++list) {
            const int count = list == 0 ? (data[at] & 0x1f) : data[at];
            ++at;
            for (int i = 0; i < count && at + 2 <= size; ++i) {
                const std::size_t length = (std::size_t(data[at]) << 8) | data[at + 1];
                at += 2;
                if (at + length > size)
                    return ids;
                take(data + at, length);
                at += length;
            }
        }
        return ids;
    }
    std::size_t start = std::string::npos;
    for (std::size_t i = 0; i + 3 <= size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (start != std::string::npos)
                take(data + start, i - start);
            start = i + 3;
            i += 2;
        }
    }
    if (start != std::string::npos && start < size)
        take(data + start, size - start);
    return ids;
}

// Whether an H.264 packet (NAL units behind lengths of `lengthSize` bytes, or start codes when 0)
// holds only pictures no other picture refers to: such a picture outside the kept frames need not
// be decoded.
bool disposable(const std::uint8_t *data, std::size_t size, int lengthSize)
{
    bool slices = false;
    const auto slice = [&](std::uint8_t header) {
        const int type = header & 0x1f;
        if (type != 1 && type != 5)
            return true;
        slices = true;
        return (header & 0x60) == 0; // nal_ref_idc
    };
    if (lengthSize > 0) {
        std::size_t at = 0;
        while (at + std::size_t(lengthSize) < size) {
            std::size_t length = 0;
            for (int i = 0; i < lengthSize; ++i)
                length = (length << 8) | data[at + i];
            at += std::size_t(lengthSize);
            if (length == 0 || at + length > size)
                return false;
            if (!slice(data[at]))
                return false;
            at += length;
        }
        return slices;
    }
    for (std::size_t i = 0; i + 3 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (!slice(data[i + 3]))
                return false;
            i += 2;
        }
    }
    return slices;
}

// libx264's name for a stream's profile; empty for profiles it does not make.
const char *x264Profile(int profile)
{
    switch (profile) {
    case FF_PROFILE_H264_BASELINE:
    case FF_PROFILE_H264_CONSTRAINED_BASELINE:
        return "baseline";
    case FF_PROFILE_H264_MAIN:
        return "main";
    case FF_PROFILE_H264_HIGH:
        return "high";
    case FF_PROFILE_H264_HIGH_10:
        return "high10";
    case FF_PROFILE_H264_HIGH_422:
        return "high422";
    case FF_PROFILE_H264_HIGH_444_PREDICTIVE:
        return "high444";
    default:
        return "";
    }
}

// What encoding a group again needs of the source's picture, fixed once the source is open.
struct CutEncoding
{
    QString sourcePath;
    // The stream's parameters, copied once: the encoding threads read them while the demuxer, on
    // the reading thread, may rewrite its own.
    ParametersPtr parameters;
    AVRational timeBase {1, 1};
    AVRational frameRate {0, 1};
    const AVCodec *decoder = nullptr;
    const AVCodec *encoder = nullptr;
    const char *profile = "";
    int parameterSetId = 1;
    int lengthSize = 0; // of the NAL units' lengths in the source's packets; 0: start codes
    bool matchStream = true; // the stream's profile and level are kept (false: every frame is encoded)
};

// One group's frames inside [from, to), decoded (after the group before it when this one refers to
// it) and encoded again with a decoder and an encoder of its own, so that the groups at several
// cuts are encoded at the same time. The packets come out on the output's time line.
class GroupEncoder
{
public:
    struct Result
    {
        std::vector<FFmpeg::PacketPtr> packets;
        QString error;
    };

    GroupEncoder(const CutEncoding &encoding, std::function<bool()> stopped, std::atomic<std::int64_t> &encoded)
        : m_encoding(encoding)
        , m_stopped(std::move(stopped))
        , m_encodedCount(encoded)
    {
    }

    Result run(const std::vector<FFmpeg::PacketPtr> &lead, const std::vector<FFmpeg::PacketPtr> &group, qint64 from,
               qint64 to, qint64 offset, qint64 delay)
    {
        m_delay = delay;
        Result result;
        result.error = openDecoder();
        if (result.error.isEmpty())
            result.error = encodeGroup(lead, group, from, to, offset);
        if (result.error.isEmpty())
            result.error = endRun();
        result.packets = std::move(m_out);
        return result;
    }

private:
    static constexpr int kThreadsPerGroup = 2;

    bool stopped() const { return m_stopped(); }

    QString openDecoder()
    {
        m_decoder.reset(avcodec_alloc_context3(m_encoding.decoder));
        m_packet.reset(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
        if (!m_decoder || !m_packet || !m_frame)
            return QStringLiteral("Out of memory");
        if (avcodec_parameters_to_context(m_decoder.get(), m_encoding.parameters.get()) < 0)
            return QStringLiteral("Cannot decode the picture of %1").arg(m_encoding.sourcePath);
        // Two threads each: several groups are encoded at once, and more threads than that only
        // contend (measured slower on a busy machine).
        m_decoder->thread_count = kThreadsPerGroup;
        m_decoder->pkt_timebase = m_encoding.timeBase;
        if (avcodec_open2(m_decoder.get(), m_encoding.decoder, nullptr) < 0)
            return QStringLiteral("Cannot decode the picture of %1").arg(m_encoding.sourcePath);
        return {};
    }

    // Decodes the group (after the one before it when this one refers to it) and encodes its frames
    // inside [from, to). Pictures outside them that none refers to are not decoded, and the decoding
    // stops once the last frame inside has come out.
    QString encodeGroup(const std::vector<FFmpeg::PacketPtr> &lead, const std::vector<FFmpeg::PacketPtr> &group,
                        qint64 from, qint64 to, qint64 offset)
    {
        const auto outside = [&](const AVPacket &packet) {
            return (packet.pts < from || packet.pts >= to)
                && disposable(packet.data, std::size_t(std::max(packet.size, 0)), m_encoding.lengthSize);
        };
        for (const auto &packet : lead) {
            if (outside(*packet))
                continue;
            if (QString why = decode(packet.get(), from, to, offset, false); !why.isEmpty())
                return why;
        }
        const auto wanted
            = std::count_if(group.cbegin(), group.cend(), [&](const auto &p) { return p->pts >= from && p->pts < to; });
        m_kept = 0;
        for (const auto &packet : group) {
            if (m_kept >= wanted || stopped())
                break;
            if (outside(*packet))
                continue;
            if (QString why = decode(packet.get(), from, to, offset, true); !why.isEmpty())
                return why;
        }
        if (m_kept >= wanted)
            return {};
        return decode(nullptr, from, to, offset, true);
    }

    QString decode(const AVPacket *packet, qint64 from, qint64 to, qint64 offset, bool keep)
    {
        // A damaged packet is passed over: the decoder goes on with the next one.
        int sent = AVERROR(EAGAIN);
        while (sent == AVERROR(EAGAIN) && !stopped()) {
            sent = avcodec_send_packet(m_decoder.get(), packet);
            while (!stopped()) {
                const int got = avcodec_receive_frame(m_decoder.get(), m_frame.get());
                if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                    break;
                if (got < 0)
                    return QStringLiteral("Cannot decode the picture of %1: %2")
                        .arg(m_encoding.sourcePath, FFmpeg::errorString(got));
                const qint64 pts = m_frame->best_effort_timestamp;
                QString why;
                if (keep && pts != AV_NOPTS_VALUE && pts >= from && pts < to) {
                    why = encode(m_frame.get(), pts + offset);
                    ++m_kept;
                }
                av_frame_unref(m_frame.get());
                if (!why.isEmpty())
                    return why;
            }
        }
        if (!packet)
            avcodec_flush_buffers(m_decoder.get());
        return {};
    }

    QString openEncoder(const AVFrame &frame)
    {
        const AVCodecParameters *par = m_encoding.parameters.get();
        m_encoder.reset(avcodec_alloc_context3(m_encoding.encoder));
        if (!m_encoder)
            return QStringLiteral("Out of memory");
        AVCodecContext *e = m_encoder.get();
        e->width = frame.width;
        e->height = frame.height;
        e->pix_fmt = AVPixelFormat(frame.format);
        e->time_base = m_encoding.timeBase;
        const AVRational rate = m_encoding.frameRate;
        if (rate.num > 0 && rate.den > 0)
            e->framerate = rate;
        e->sample_aspect_ratio
            = frame.sample_aspect_ratio.num > 0 ? frame.sample_aspect_ratio : par->sample_aspect_ratio;
        e->color_range = frame.color_range != AVCOL_RANGE_UNSPECIFIED ? frame.color_range : par->color_range;
        e->color_primaries = par->color_primaries;
        e->color_trc = par->color_trc;
        e->colorspace = par->color_space;
        e->chroma_sample_location = par->chroma_location;
        // No B-frames: each encoded frame is decoded as it comes, so the run's decoding times can sit
        // just before the copied group that follows.
        e->max_b_frames = 0;
        e->thread_count = kThreadsPerGroup;
        if (m_encoding.matchStream && par->level > 0)
            e->level = par->level;
        // Fast, and fine enough that the few frames encoded again are not told from the copied ones.
        AVDictionary *options = nullptr;
        av_dict_set(&options, "preset", "ultrafast", 0);
        av_dict_set(&options, "crf", "16", 0);
        if (m_encoding.matchStream)
            av_dict_set(&options, "profile", m_encoding.profile, 0);
        av_dict_set(&options, "x264-params",
                    QStringLiteral("sps-id=%1:log-level=error").arg(m_encoding.parameterSetId).toLatin1().constData(),
                    0);
        const int rc = avcodec_open2(e, m_encoding.encoder, &options);
        av_dict_free(&options);
        if (rc < 0) {
            m_encoder.reset();
            return QStringLiteral("libx264 cannot encode the picture of %1: %2")
                .arg(m_encoding.sourcePath, FFmpeg::errorString(rc));
        }
        return {};
    }

    QString encode(AVFrame *frame, qint64 pts)
    {
        if (!m_encoder) {
            if (QString why = openEncoder(*frame); !why.isEmpty())
                return why;
        }
        frame->pts = pts;
        frame->pict_type = AV_PICTURE_TYPE_NONE;
        if (const int rc = avcodec_send_frame(m_encoder.get(), frame); rc < 0)
            return QStringLiteral("libx264 refused a frame of %1: %2")
                .arg(m_encoding.sourcePath, FFmpeg::errorString(rc));
        ++m_encodedCount;
        return drainEncoder();
    }

    QString drainEncoder()
    {
        while (!stopped()) {
            const int got = avcodec_receive_packet(m_encoder.get(), m_packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return {};
            if (got < 0)
                return QStringLiteral("libx264 failed on %1: %2").arg(m_encoding.sourcePath, FFmpeg::errorString(got));
            // Decoding times as the source's run: its reordering delay before the presentation.
            m_packet->dts = m_packet->pts - m_delay;
            FFmpeg::PacketPtr out(av_packet_alloc());
            if (!out)
                return QStringLiteral("Out of memory");
            av_packet_move_ref(out.get(), m_packet.get());
            m_out.push_back(std::move(out));
        }
        return {};
    }

    // The encoded run so far is flushed and its encoder closed: what follows starts with a keyframe.
    QString endRun()
    {
        if (!m_encoder)
            return {};
        avcodec_send_frame(m_encoder.get(), nullptr);
        const QString why = drainEncoder();
        m_encoder.reset();
        return why;
    }

    const CutEncoding &m_encoding;
    std::function<bool()> m_stopped;
    std::atomic<std::int64_t> &m_encodedCount;
    qint64 m_delay = 0;
    std::int64_t m_kept = 0; // frames of the group that were kept so far
    FFmpeg::CodecPtr m_decoder;
    FFmpeg::CodecPtr m_encoder; // open once the first frame is kept
    FFmpeg::PacketPtr m_packet;
    FFmpeg::FramePtr m_frame;
    std::vector<FFmpeg::PacketPtr> m_out;
};

} // namespace

// One feeding: the source, the groups being encoded again (a few at a time, each on its own
// thread), the bitstream filter that puts copied packets in start-code form, and the NUT output over
// the pipe. What is read waits in a queue, in output order, until the encoded groups before it are
// done; the queue is bounded, so that the reading never runs far ahead.
class SmartCutRun
{
public:
    SmartCutRun(SmartCutFeeder &feeder)
        : m_feeder(feeder)
        , m_input(feeder.m_input)
        , m_interrupt(MediaProbe::Limits {std::chrono::steady_clock::time_point::max(), feeder.stopFlag()})
    {
    }

    ~SmartCutRun()
    {
        if (m_output)
            m_output->pb = nullptr; // owned by m_io
    }

    // Empty when done (or stopped, or the worker went away); the failure otherwise, after which the
    // groups still being encoded stop instead of being waited for.
    QString run()
    {
        QString why = feedAll();
        if (!why.isEmpty())
            m_abandoned = true;
        return why;
    }

    bool stopped() const { return m_interrupt.cancelled() || m_writeGone.load() || m_abandoned.load(); }

private:
    QString feedAll()
    {
        if (QString why = open(); !why.isEmpty())
            return why;
        qint64 outputStart = 0;
        for (const auto &section : m_input.sections) {
            if (QString why = feedSection(section, outputStart); !why.isEmpty() || stopped())
                return why;
        }
        if (QString why = flush(Flush::All); !why.isEmpty())
            return why;
        if (av_write_trailer(m_output.get()) < 0 && !m_writeGone)
            return QStringLiteral("Cannot end the picture of %1").arg(m_input.sourcePath);
        IM_Logger::info(QStringLiteral("Smart cut of %1: %2 packets copied, %3 frames encoded")
                            .arg(m_input.sourcePath)
                            .arg(m_feeder.m_copied.load())
                            .arg(m_feeder.m_encoded.load()));
        return {};
    }

    struct Group
    {
        std::vector<FFmpeg::PacketPtr> packets;
        qint64 minPts = std::numeric_limits<qint64>::max();
        qint64 maxPts = std::numeric_limits<qint64>::min();
        bool closed = true; // no frame shows before the keyframe (none refers to the group before)

        bool startsWithKey() const { return !packets.empty() && (packets.front()->flags & AV_PKT_FLAG_KEY); }
        void add(FFmpeg::PacketPtr packet)
        {
            minPts = std::min<qint64>(minPts, packet->pts);
            maxPts = std::max<qint64>(maxPts, packet->pts);
            if (!packets.empty() && packet->pts < packets.front()->pts)
                closed = false;
            packets.push_back(std::move(packet));
        }
    };

    QString open()
    {
        const QString path = m_input.sourcePath;
        m_format = FFmpeg::openInput(path, m_interrupt);
        if (!m_format || avformat_find_stream_info(m_format.get(), nullptr) < 0)
            return stopped() ? QString() : QStringLiteral("Cannot read the picture of %1").arg(path);
        m_index = m_input.streamIndex;
        if (m_index < 0 || m_index >= int(m_format->nb_streams)
            || m_format->streams[m_index]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            m_index = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_index < 0)
            return QStringLiteral("%1 has no picture to cut").arg(path);
        m_audioIndex = m_input.audioStreamIndex;
        if (m_audioIndex < 0 || m_audioIndex >= int(m_format->nb_streams)
            || m_format->streams[m_audioIndex]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            m_audioIndex = -1;
        for (unsigned i = 0; i < m_format->nb_streams; ++i) {
            const bool used = int(i) == m_index || int(i) == m_audioIndex;
            m_format->streams[i]->discard = used ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        m_stream = m_format->streams[m_index];
        m_encoding.parameters.reset(avcodec_parameters_alloc());
        if (!m_encoding.parameters || avcodec_parameters_copy(m_encoding.parameters.get(), m_stream->codecpar) < 0)
            return QStringLiteral("Out of memory");
        const AVCodecParameters *par = m_encoding.parameters.get();
        if (par->codec_id != AV_CODEC_ID_H264)
            return QStringLiteral("The picture of %1 is not H.264").arg(path);
        m_timeBase = m_stream->time_base;
        m_start = m_format->start_time != AV_NOPTS_VALUE
            ? av_rescale_q(m_format->start_time, AV_TIME_BASE_Q, m_timeBase)
            : 0;

        m_encoding.sourcePath = path;
        m_encoding.timeBase = m_timeBase;
        m_encoding.frameRate = m_stream->avg_frame_rate.num > 0 ? m_stream->avg_frame_rate : m_stream->r_frame_rate;
        m_encoding.encoder = avcodec_find_encoder_by_name("libx264");
        m_encoding.decoder = avcodec_find_decoder(par->codec_id);
        if (!m_encoding.encoder || !m_encoding.decoder)
            return QStringLiteral("This machine's libraries cannot encode H.264");

        m_encoding.profile = x264Profile(par->profile);
        if (!*m_encoding.profile)
            setFallback(QStringLiteral("libx264 cannot make the stream's profile %1").arg(par->profile));
        else if (par->field_order != AV_FIELD_PROGRESSIVE && par->field_order != AV_FIELD_UNKNOWN)
            setFallback(QStringLiteral("the pictures are interlaced"));
        else if (!supportsPixelFormat(AVPixelFormat(par->format)))
            setFallback(QStringLiteral("libx264 cannot encode the pixel format %1")
                            .arg(QString::fromLatin1(av_get_pix_fmt_name(AVPixelFormat(par->format)))));
        m_encoding.lengthSize = par->extradata_size > 4 && par->extradata[0] == 1 ? (par->extradata[4] & 3) + 1 : 0;
        const std::set<int> used = parameterSetIds(par->extradata, std::size_t(std::max(par->extradata_size, 0)));
        m_encoding.parameterSetId = 1;
        while (m_encoding.parameterSetId < 31 && used.count(m_encoding.parameterSetId))
            ++m_encoding.parameterSetId;

        const AVBitStreamFilter *filter = av_bsf_get_by_name("h264_mp4toannexb");
        AVBSFContext *bsf = nullptr;
        if (!filter || av_bsf_alloc(filter, &bsf) < 0)
            return QStringLiteral("Cannot prepare the picture of %1 for copying").arg(path);
        m_bsf.reset(bsf);
        avcodec_parameters_copy(m_bsf->par_in, par);
        m_bsf->time_base_in = m_timeBase;
        if (av_bsf_init(m_bsf.get()) < 0)
            return QStringLiteral("Cannot prepare the picture of %1 for copying").arg(path);

        AVFormatContext *output = nullptr;
        if (avformat_alloc_output_context2(&output, nullptr, "nut", nullptr) < 0 || !output)
            return QStringLiteral("Cannot write the cut picture");
        m_output.reset(output);
        AVStream *stream = avformat_new_stream(output, nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, m_bsf->par_out) < 0)
            return QStringLiteral("Cannot write the cut picture");
        stream->codecpar->codec_tag = 0;
        stream->time_base = m_timeBase;
        stream->avg_frame_rate = m_stream->avg_frame_rate;
        if (m_audioIndex >= 0) {
            const AVStream *source = m_format->streams[m_audioIndex];
            AVStream *sound = avformat_new_stream(output, nullptr);
            if (!sound || avcodec_parameters_copy(sound->codecpar, source->codecpar) < 0)
                return QStringLiteral("Cannot write the cut sound");
            sound->codecpar->codec_tag = 0;
            sound->time_base = source->time_base;
            m_audioTimeBase = source->time_base;
        }
        constexpr int kBuffer = 1 << 16;
        auto *buffer = static_cast<unsigned char *>(av_malloc(kBuffer));
        m_io.reset(buffer ? avio_alloc_context(buffer, kBuffer, 1, this, nullptr, &SmartCutRun::writePacket, nullptr)
                          : nullptr);
        if (!m_io) {
            av_free(buffer);
            return QStringLiteral("Out of memory");
        }
        output->pb = m_io.get();
        output->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_write_header(output, nullptr) < 0)
            return m_writeGone ? QString() : QStringLiteral("Cannot write the cut picture");
        m_packet.reset(av_packet_alloc());
        if (!m_packet)
            return QStringLiteral("Out of memory");
        return {};
    }

    bool supportsPixelFormat(AVPixelFormat format) const
    {
        for (const AVPixelFormat *f = m_encoding.encoder->pix_fmts; f && *f != AV_PIX_FMT_NONE; ++f) {
            if (*f == format)
                return true;
        }
        return false;
    }

    void setFallback(const QString &why)
    {
        m_encoding.matchStream = false;
        {
            std::lock_guard lock(m_feeder.m_reasonMutex);
            m_feeder.m_fallbackReason = why;
        }
        IM_Logger::info(QStringLiteral("Smart cut of %1 encodes every frame: %2").arg(m_input.sourcePath, why));
    }

    // One section: its groups in decoding order from the keyframe at or before its start, and its
    // sound packets, each kept when its middle lies inside the section (within half a packet of the
    // picture's cut, at most a few milliseconds).
    QString feedSection(const SmartCutInput::Section &section, qint64 &outputStart)
    {
        const double unit = av_q2d(m_timeBase);
        const qint64 from = m_start + std::llround(section.start / unit);
        const qint64 to = from + std::llround(section.length / unit);
        const qint64 offset = outputStart - from;
        SoundCut sound;
        if (m_audioIndex >= 0) {
            sound.from = av_rescale_q(from, m_timeBase, m_audioTimeBase);
            sound.to = av_rescale_q(to, m_timeBase, m_audioTimeBase);
            sound.offset = av_rescale_q(outputStart, m_timeBase, m_audioTimeBase) - sound.from;
        }
        bool soundDone = m_audioIndex < 0;
        outputStart += to - from;
        if (av_seek_frame(m_format.get(), m_index, from, AVSEEK_FLAG_BACKWARD) < 0)
            avformat_seek_file(m_format.get(), m_index, std::numeric_limits<qint64>::min(), from, from, 0);
        m_queue.push_back(Piece {Piece::SectionStart});
        m_previous = Group();
        m_previousCopied = false;
        Group group;
        bool done = false;
        while ((!done || !soundDone) && !stopped()) {
            const int read = av_read_frame(m_format.get(), m_packet.get());
            if (read == AVERROR_EOF)
                break;
            if (read < 0)
                return stopped()
                    ? QString()
                    : QStringLiteral("Cannot read %1: %2").arg(m_input.sourcePath, FFmpeg::errorString(read));
            if (m_packet->stream_index == m_audioIndex) {
                const QString why = soundDone ? QString() : feedSound(*m_packet, sound, soundDone);
                av_packet_unref(m_packet.get());
                if (!why.isEmpty())
                    return why;
                continue;
            }
            if (m_packet->stream_index != m_index || done) {
                av_packet_unref(m_packet.get());
                continue;
            }
            if (m_packet->pts == AV_NOPTS_VALUE)
                return QStringLiteral("The picture of %1 has packets without times").arg(m_input.sourcePath);
            FFmpeg::PacketPtr packet(av_packet_clone(m_packet.get()));
            av_packet_unref(m_packet.get());
            if (!packet)
                return QStringLiteral("Out of memory");
            if ((packet->flags & AV_PKT_FLAG_KEY) && !group.packets.empty()) {
                if (QString why = feedGroup(group, from, to, offset, done); !why.isEmpty())
                    return why;
                group = Group();
            }
            if (!done)
                group.add(std::move(packet));
        }
        if (!done && !group.packets.empty() && !stopped()) {
            if (QString why = feedGroup(group, from, to, offset, done); !why.isEmpty())
                return why;
        }
        return flush(Flush::Ready);
    }

    struct SoundCut
    {
        qint64 from = 0; // the section, in the sound's time base
        qint64 to = 0;
        qint64 offset = 0; // from the file's time line to the output's
    };

    QString feedSound(AVPacket &packet, const SoundCut &cut, bool &done)
    {
        if (packet.pts == AV_NOPTS_VALUE)
            return {};
        const qint64 middle = packet.pts + std::max<qint64>(packet.duration, 0) / 2;
        if (middle >= cut.to) {
            done = true;
            return {};
        }
        if (middle < cut.from)
            return {};
        FFmpeg::PacketPtr copy(av_packet_alloc());
        if (!copy)
            return QStringLiteral("Out of memory");
        av_packet_move_ref(copy.get(), &packet);
        copy->pts += cut.offset;
        copy->dts = copy->pts;
        return enqueue(Piece {Piece::Sound, std::move(copy)});
    }

    QString feedGroup(Group &group, qint64 from, qint64 to, qint64 offset, bool &done)
    {
        retime(group);
        if (group.minPts >= to) {
            done = true;
            return {};
        }
        if (group.maxPts < from) {
            m_previous = std::move(group);
            m_previousCopied = false;
            return {};
        }
        const bool copy = m_encoding.matchStream && group.startsWithKey() && group.minPts >= from && group.maxPts < to
            && (group.closed || m_previousCopied);
        if (copy) {
            for (const auto &packet : group.packets) {
                FFmpeg::PacketPtr moved(av_packet_clone(packet.get()));
                if (!moved)
                    return QStringLiteral("Out of memory");
                moved->pts += offset;
                moved->dts += offset;
                if (QString why = enqueue(Piece {Piece::Copied, std::move(moved)}); !why.isEmpty() || stopped())
                    return why;
            }
        } else {
            std::vector<FFmpeg::PacketPtr> lead, packets;
            if (!group.closed) {
                for (const auto &packet : m_previous.packets)
                    lead.emplace_back(av_packet_clone(packet.get()));
            }
            for (const auto &packet : group.packets)
                packets.emplace_back(av_packet_clone(packet.get()));
            const auto missing = [](const FFmpeg::PacketPtr &p) { return !p; };
            if (std::any_of(lead.cbegin(), lead.cend(), missing)
                || std::any_of(packets.cbegin(), packets.cend(), missing))
                return QStringLiteral("Out of memory");
            Piece piece {Piece::Encoded};
            piece.encoded = std::async(
                std::launch::async,
                [this, lead = std::move(lead), packets = std::move(packets), from, to, offset, delay = m_delay] {
                    GroupEncoder encoder(
                        m_encoding, [this] { return stopped(); }, m_feeder.m_encoded);
                    return encoder.run(lead, packets, from, to, offset, delay);
                });
            if (QString why = enqueue(std::move(piece)); !why.isEmpty())
                return why;
        }
        m_previousCopied = copy;
        m_previous = std::move(group);
        return {};
    }

    // What waits to be written, in output order.
    struct Piece
    {
        enum Kind { SectionStart, Copied, Sound, Encoded } kind;
        FFmpeg::PacketPtr packet; // Copied (on the output's time line, in the source's form), Sound
        std::future<GroupEncoder::Result> encoded;
    };
    enum class Flush { Ready, Bounded, All };

    QString enqueue(Piece piece)
    {
        if (piece.packet)
            m_queuedBytes += piece.packet->size;
        if (piece.kind == Piece::Encoded)
            ++m_pendingGroups;
        m_queue.push_back(std::move(piece));
        return flush(Flush::Bounded);
    }

    // Writes the queue's front: what is ready (Ready), until a bounded number of groups are being
    // encoded and of bytes wait (Bounded), or everything (All).
    QString flush(Flush how)
    {
        // A few groups at once: each uses several threads of its own.
        constexpr int kGroupsAtOnce = 3;
        constexpr qint64 kQueuedBytes = 128 << 20;
        while (!m_queue.empty() && !stopped()) {
            Piece &front = m_queue.front();
            if (front.kind == Piece::Encoded) {
                const bool over = m_pendingGroups > kGroupsAtOnce || m_queuedBytes > kQueuedBytes;
                const bool wait = how == Flush::All || (how == Flush::Bounded && over);
                if (!wait && front.encoded.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                    return {};
                GroupEncoder::Result result = front.encoded.get();
                --m_pendingGroups;
                if (!result.error.isEmpty())
                    return result.error;
                for (auto &packet : result.packets) {
                    if (QString why = writeOut(*packet); !why.isEmpty())
                        return why;
                }
            } else if (front.kind == Piece::SectionStart) {
                av_bsf_flush(m_bsf.get());
            } else {
                m_queuedBytes -= front.packet->size;
                QString why;
                if (front.kind == Piece::Sound) {
                    why = writeOut(*front.packet, kSoundStream);
                } else {
                    why = writeCopied(*front.packet);
                    ++m_feeder.m_copied;
                }
                if (!why.isEmpty())
                    return why;
            }
            m_queue.pop_front();
        }
        return {};
    }

    // Decoding times from the presentation times, which every container keeps (Matroska keeps no
    // others): the k-th packet decodes at the k-th presentation time of the group, moved back by the
    // largest reordering delay seen so far, so that none decodes after it shows.
    void retime(Group &group)
    {
        std::vector<qint64> shown;
        shown.reserve(group.packets.size());
        for (const auto &p : group.packets)
            shown.push_back(p->pts);
        std::sort(shown.begin(), shown.end());
        for (std::size_t k = 0; k < shown.size(); ++k)
            m_delay = std::max<qint64>(m_delay, shown[k] - group.packets[k]->pts);
        for (std::size_t k = 0; k < shown.size(); ++k)
            group.packets[k]->dts = shown[k] - m_delay;
    }

    QString writeCopied(AVPacket &packet)
    {
        if (av_bsf_send_packet(m_bsf.get(), &packet) < 0)
            return QStringLiteral("Cannot copy the picture of %1").arg(m_input.sourcePath);
        while (true) {
            const int got = av_bsf_receive_packet(m_bsf.get(), m_packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return {};
            if (got < 0)
                return QStringLiteral("Cannot copy the picture of %1").arg(m_input.sourcePath);
            const QString why = writeOut(*m_packet);
            av_packet_unref(m_packet.get());
            if (!why.isEmpty())
                return why;
        }
    }

    QString writeOut(AVPacket &packet, int stream = kPictureStream)
    {
        const AVRational timeBase = stream == kSoundStream ? m_audioTimeBase : m_timeBase;
        qint64 &last = m_lastDts[stream];
        if (packet.dts <= last) {
            if (stream == kSoundStream) // a sound packet meeting the one before at a cut moves by a tick
                packet.pts = last + 1;
            packet.dts = last + 1;
            if (packet.pts < packet.dts)
                return QStringLiteral("The picture of %1 has times the cut cannot keep in order")
                    .arg(m_input.sourcePath);
        }
        last = packet.dts;
        packet.stream_index = stream;
        packet.pos = -1;
        av_packet_rescale_ts(&packet, timeBase, m_output->streams[stream]->time_base);
        // Interleaved by time: the worker reads picture and sound from one pipe.
        if (av_interleaved_write_frame(m_output.get(), &packet) < 0)
            return m_writeGone ? QString() : QStringLiteral("Cannot write the cut picture");
        return {};
    }

    static int writePacket(void *opaque, std::uint8_t *data, int size)
    {
        auto *self = static_cast<SmartCutRun *>(opaque);
        if (self->m_writeGone || !self->m_feeder.write(data, std::size_t(size))) {
            self->m_writeGone = true;
            return AVERROR(EPIPE);
        }
        return size;
    }

    static constexpr int kPictureStream = 0; // the output's streams
    static constexpr int kSoundStream = 1;

    SmartCutFeeder &m_feeder;
    const SmartCutInput &m_input;
    FFmpeg::Interrupt m_interrupt;
    FFmpeg::InputPtr m_format;
    int m_index = -1;
    AVStream *m_stream = nullptr;
    int m_audioIndex = -1; // the sound copied along; -1: none
    AVRational m_audioTimeBase {1, 1};
    AVRational m_timeBase {1, 1};
    qint64 m_start = 0; // the file's start, in the stream's time base
    CutEncoding m_encoding;
    BsfPtr m_bsf;
    FFmpeg::IOPtr m_io;
    FFmpeg::OutputPtr m_output;
    FFmpeg::PacketPtr m_packet;
    Group m_previous; // the group before the current one in the section
    bool m_previousCopied = false;
    qint64 m_delay = 0; // the source's largest presentation delay after decoding
    qint64 m_lastDts[2] = {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min()};
    // The pipe's reader has gone, or a write failed (recorded by the feeder); read by the encoding threads.
    std::atomic<bool> m_writeGone {false};
    std::atomic<bool> m_abandoned {false}; // the feeding failed; read by the encoding threads
    int m_pendingGroups = 0;
    qint64 m_queuedBytes = 0;
    // Last, so that it goes first: its encoding threads use the members above until they end.
    std::deque<Piece> m_queue;
};

std::unique_ptr<SmartCutFeeder> SmartCutFeeder::create(const SmartCutInput &input, QString *error)
{
    std::unique_ptr<SmartCutFeeder> feeder(new SmartCutFeeder(input));
    if (!feeder->openPipe(error))
        return {};
    return feeder;
}

SmartCutFeeder::SmartCutFeeder(const SmartCutInput &input)
    : m_input(input)
{
}

SmartCutFeeder::~SmartCutFeeder()
{
    finish();
}

QString SmartCutFeeder::fallbackReason() const
{
    std::lock_guard lock(m_reasonMutex);
    return m_fallbackReason;
}

bool SmartCutFeeder::write(const std::uint8_t *data, std::size_t size)
{
    return writeAll(data, size, QStringLiteral("the cut picture"));
}

void SmartCutFeeder::feed()
{
    SmartCutRun run(*this);
    const QString why = run.run();
    if (!why.isEmpty() && !stopRequested())
        fail(why);
}
