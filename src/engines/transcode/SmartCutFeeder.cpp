#include "SmartCutFeeder.h"

#include "FFmpegSupport.h"
#include "H264BitReader.h"
#include "H264Reordering.h"
#include "IM_Logger.h"
#include "OutputPlacer.h"
#include "SoundStampMender.h"
#include "SourceClock.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <optional>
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

// Calls take(nal, length) for each NAL unit of a stream's extradata (avcC or start codes).
template<typename Take> void forEachHeaderUnit(const std::uint8_t *data, std::size_t size, Take take)
{
    if (size > 6 && data[0] == 1) {
        std::size_t at = 5;
        for (int list = 0; list < 2 && at < size; ++list) {
            const int count = list == 0 ? (data[at] & 0x1f) : data[at];
            ++at;
            for (int i = 0; i < count && at + 2 <= size; ++i) {
                const std::size_t length = (std::size_t(data[at]) << 8) | data[at + 1];
                at += 2;
                if (at + length > size)
                    return;
                take(data + at, length);
                at += length;
            }
        }
        return;
    }
    std::size_t start = std::string::npos;
    for (std::size_t i = 0; i + 3 <= size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (start != std::string::npos) {
                std::size_t end = i;
                while (end > start && data[end - 1] == 0) // the zero before a four-byte start code
                    --end;
                take(data + start, end - start);
            }
            start = i + 3;
            i += 2;
        }
    }
    if (start != std::string::npos && start < size)
        take(data + start, size - start);
}

// What the cut needs of a stream's parameter sets: the ids taken, and whether its pictures use
// CABAC (the first picture parameter set's entropy coding).
struct HeaderFacts
{
    std::set<int> ids;
    int cabac = -1; // -1: no picture parameter set seen
};

HeaderFacts headerFacts(const std::uint8_t *data, std::size_t size)
{
    HeaderFacts facts;
    forEachHeaderUnit(data, size, [&](const std::uint8_t *nal, std::size_t length) {
        if (length < 2)
            return;
        const int type = nal[0] & 0x1f;
        const std::vector<std::uint8_t> bits = H264BitReader::unescaped(nal, length);
        if (type == 7 && bits.size() > 4) {
            H264BitReader reader(bits.data() + 4, bits.size() - 4);
            facts.ids.insert(reader.ue());
        } else if (type == 8) {
            H264BitReader reader(bits.data() + 1, bits.size() - 1);
            facts.ids.insert(reader.ue());
            reader.ue(); // its sequence parameter set
            const int entropy = reader.bit();
            if (facts.cabac < 0)
                facts.cabac = entropy;
        }
    });
    return facts;
}

// What a sequence parameter set fixes for every picture decoded under it, beyond its size: pictures
// coded under one set cannot be decoded under another that differs in any of these.
struct SequenceFacts
{
    int profile = -1; // -1: no sequence parameter set seen
    int chromaFormat = 1;
    int lumaDepth = 8;
    int chromaDepth = 8;
    int transformBypass = 0; // lossless coding allowed (the macroblocks of quantiser 0 skip the transform)
    bool operator==(const SequenceFacts &) const = default;
};

// The facts of the first sequence parameter set of a stream's extradata (avcC or start codes).
SequenceFacts sequenceFacts(const std::uint8_t *data, std::size_t size)
{
    SequenceFacts facts;
    forEachHeaderUnit(data, size, [&](const std::uint8_t *nal, std::size_t length) {
        if (facts.profile >= 0 || length < 4 || (nal[0] & 0x1f) != 7)
            return;
        const std::vector<std::uint8_t> bits = H264BitReader::unescaped(nal, length);
        H264BitReader reader(bits.data() + 1, bits.size() - 1);
        const int profile = int(reader.bits(8));
        reader.bits(16); // constraint flags, level
        reader.ue(); // its id
        static const std::set<int> highProfiles {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
        if (highProfiles.count(profile)) {
            facts.chromaFormat = int(reader.ue());
            if (facts.chromaFormat == 3)
                reader.bit(); // separate colour planes
            facts.lumaDepth = 8 + int(reader.ue());
            facts.chromaDepth = 8 + int(reader.ue());
            facts.transformBypass = reader.bit();
        }
        if (!reader.overrun())
            facts.profile = profile;
    });
    return facts;
}

// Why pictures coded under the source's sequence parameter sets cannot follow the encoded ones; empty
// when they can (or when either is not known).
QString unlikeSequences(const SequenceFacts &source, const SequenceFacts &encoded)
{
    if (source.profile < 0 || encoded.profile < 0 || source == encoded)
        return {};
    if (source.transformBypass != encoded.transformBypass)
        return QStringLiteral("the pictures are coded losslessly, which libx264 does at no rate of its own");
    return QStringLiteral("the encoded pictures' parameter sets differ from the stream's (profile %1, not %2)")
        .arg(encoded.profile)
        .arg(source.profile);
}

// The parameter sets (sequence and picture) of a stream's extradata, in start-code form.
QByteArray parameterSets(const std::uint8_t *data, std::size_t size)
{
    QByteArray sets;
    forEachHeaderUnit(data, size, [&](const std::uint8_t *nal, std::size_t length) {
        const int type = length > 0 ? nal[0] & 0x1f : 0;
        if (type == 7 || type == 8)
            sets.append("\0\0\0\1", 4).append(reinterpret_cast<const char *>(nal), qsizetype(length));
    });
    return sets;
}

// The frames of reordering a stream's first sequence parameter set states (in its extradata, avcC or
// start codes); nullopt when it states none.
std::optional<int> statedReordering(const std::uint8_t *data, std::size_t size)
{
    std::optional<int> frames;
    bool seen = false;
    forEachHeaderUnit(data, size, [&](const std::uint8_t *nal, std::size_t length) {
        if (!seen && length > 0 && (nal[0] & 0x1f) == 7) {
            seen = true;
            frames = H264Reordering::stated(nal, length);
        }
    });
    return frames;
}

// Start-code form data whose sequence parameter sets state `frames` of reordering (see
// H264Reordering), every other byte as it was; empty when it holds no such set to change.
QByteArray withReordering(const std::uint8_t *data, std::size_t size, int frames)
{
    QByteArray out;
    std::size_t copiedTo = 0;
    forEachHeaderUnit(data, size, [&](const std::uint8_t *nal, std::size_t length) {
        if (length == 0 || (nal[0] & 0x1f) != 7)
            return;
        const QByteArray restated = H264Reordering::restated(nal, length, frames);
        if (restated.isEmpty())
            return;
        const auto at = std::size_t(nal - data);
        out.append(reinterpret_cast<const char *>(data + copiedTo), qsizetype(at - copiedTo)).append(restated);
        copiedTo = at + length;
    });
    if (copiedTo > 0)
        out.append(reinterpret_cast<const char *>(data + copiedTo), qsizetype(size - copiedTo));
    return out;
}

// Calls unit(header) with the first byte of each NAL unit of an H.264 packet (units behind lengths
// of `lengthSize` bytes, or start codes when 0) until it returns false. False when the packet cannot
// be read to its end that way, or unit stopped it.
template<typename Unit> bool forEachPacketUnit(const std::uint8_t *data, std::size_t size, int lengthSize, Unit unit)
{
    if (lengthSize > 0) {
        std::size_t at = 0;
        while (at + std::size_t(lengthSize) < size) {
            std::size_t length = 0;
            for (int i = 0; i < lengthSize; ++i)
                length = (length << 8) | data[at + i];
            at += std::size_t(lengthSize);
            if (length == 0 || at + length > size || !unit(data[at]))
                return false;
            at += length;
        }
        return true;
    }
    for (std::size_t i = 0; i + 3 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (!unit(data[i + 3]))
                return false;
            i += 2;
        }
    }
    return true;
}

// Whether a packet holds only pictures no other picture refers to: such a picture outside the kept
// frames need not be decoded.
bool disposable(const AVPacket &packet, int lengthSize)
{
    bool slices = false;
    const bool read
        = forEachPacketUnit(packet.data, std::size_t(std::max(packet.size, 0)), lengthSize, [&](std::uint8_t header) {
              const int type = header & 0x1f;
              if (type != 1 && type != 5)
                  return true;
              slices = true;
              return (header & 0x60) == 0; // nal_ref_idc
          });
    return read && slices;
}

// Whether a packet holds an IDR picture: decoding starts afresh there, whatever came before, so a
// copied run may start with it after an encoded one. (Another keyframe goes on from the pictures
// before it, its frame numbers and order counts included.)
bool instantRefresh(const AVPacket &packet, int lengthSize)
{
    bool idr = false;
    forEachPacketUnit(packet.data, std::size_t(std::max(packet.size, 0)), lengthSize, [&](std::uint8_t header) {
        idr = idr || (header & 0x1f) == 5;
        return !idr;
    });
    return idr;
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
    int cabac = 1; // the source's entropy coding
    // The frames of reordering the encoded pictures' sequence parameter sets state: those of the
    // copied pictures, which follow them under the same decoder (0: as libx264 states it).
    int reorderFrames = 0;
    int lengthSize = 0; // of the NAL units' lengths in the source's packets; 0: start codes
    bool matchStream = true; // the stream's profile and level are kept (false: every frame is encoded)
    bool interlaced = false; // the pictures are coded as fields, which the encoded ones keep
};

// An encoder context for the frames at the cuts: the stream's size, time base, colours, profile,
// level and entropy coding, no B-frames (each encoded frame is decoded as it comes, so that a run's
// decoding times can sit just before the copied group that follows), at `bitRate`. Its parameter
// sets depend on none of the pictures nor on the rate, so that every run has the same ones: those
// of an encoder opened with `globalHeader` and no frame, which the output's header carries.
QString openCutEncoder(FFmpeg::CodecPtr &context, const CutEncoding &encoding, qint64 bitRate, bool globalHeader)
{
    const AVCodecParameters *par = encoding.parameters.get();
    context.reset(avcodec_alloc_context3(encoding.encoder));
    if (!context)
        return QStringLiteral("Out of memory");
    AVCodecContext *e = context.get();
    e->width = par->width;
    e->height = par->height;
    e->pix_fmt = AVPixelFormat(par->format);
    e->time_base = encoding.timeBase;
    const AVRational rate = encoding.frameRate;
    if (rate.num > 0 && rate.den > 0)
        e->framerate = rate;
    e->sample_aspect_ratio = par->sample_aspect_ratio;
    e->color_range = par->color_range;
    e->color_primaries = par->color_primaries;
    e->color_trc = par->color_trc;
    e->colorspace = par->color_space;
    e->chroma_sample_location = par->chroma_location;
    e->max_b_frames = 0;
    // Interlaced pictures stay interlaced, each frame keeping the field order it was decoded with.
    if (encoding.interlaced) {
        e->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
        e->field_order = par->field_order;
    }
    e->thread_count = 2; // several runs are encoded at once
    e->bit_rate = std::max<qint64>(bitRate, 100000);
    if (globalHeader)
        e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // A level of its own (not one fitted to each run's rate), so that every run's parameter sets are
    // the same.
    e->level = par->level > 0 ? par->level : 51;
    // A preset that keeps up with the reading while keeping the source's coding tools (CABAC and
    // the 8x8 transform where the profile has them); the source's own rate for its quality.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "preset", "superfast", 0);
    QString params = QStringLiteral("sps-id=%1:stitchable=1:log-level=error").arg(encoding.parameterSetId);
    if (encoding.matchStream) {
        av_dict_set(&options, "profile", encoding.profile, 0);
        params += QStringLiteral(":cabac=%1").arg(encoding.cabac);
    }
    av_dict_set(&options, "x264-params", params.toLatin1().constData(), 0);
    const int rc = avcodec_open2(e, encoding.encoder, &options);
    av_dict_free(&options);
    if (rc < 0) {
        context.reset();
        return QStringLiteral("libx264 cannot encode the picture of %1: %2")
            .arg(encoding.sourcePath, FFmpeg::errorString(rc));
    }
    return {};
}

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

    // Where a group's frames go: those inside [from, to), moved by offset to the output's time line,
    // decoding `delay` before they show, encoded at bitRate.
    struct Span
    {
        qint64 from = 0;
        qint64 to = 0;
        qint64 offset = 0;
        qint64 delay = 0;
        qint64 bitRate = 0;
    };

    Result run(const std::vector<FFmpeg::PacketPtr> &lead, const std::vector<FFmpeg::PacketPtr> &group,
               const Span &span)
    {
        const auto [from, to, offset, delay, bitRate] = span;
        m_delay = delay;
        m_bitRate = bitRate;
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
        // Only the group's own frames: the decoder gives the last frames of the group before it
        // (decoded for this one's references) while this group's packets go in.
        const auto [first, last] = std::minmax_element(group.cbegin(), group.cend(),
                                                       [](const auto &a, const auto &b) { return a->pts < b->pts; });
        if (first == group.cend())
            return {};
        from = std::max<qint64>(from, (*first)->pts);
        to = std::min<qint64>(to, (*last)->pts + 1);
        const auto outside = [&](const AVPacket &packet) {
            return (packet.pts < from || packet.pts >= to) && disposable(packet, m_encoding.lengthSize);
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

    QString encode(AVFrame *frame, qint64 pts)
    {
        if (!m_encoder) {
            if (QString why = openCutEncoder(m_encoder, m_encoding, m_bitRate, false); !why.isEmpty())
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
            if (QString why = restateReordering(*m_packet); !why.isEmpty())
                return why;
            FFmpeg::PacketPtr out(av_packet_alloc());
            if (!out)
                return QStringLiteral("Out of memory");
            av_packet_move_ref(out.get(), m_packet.get());
            m_out.push_back(std::move(out));
        }
        return {};
    }

    // libx264 states no reordering for pictures it encodes without B-frames; the sequence parameter
    // sets it repeats before each keyframe state the copied pictures' instead (see CutEncoding).
    QString restateReordering(AVPacket &packet) const
    {
        if (m_encoding.reorderFrames <= 0 || !(packet.flags & AV_PKT_FLAG_KEY))
            return {};
        const QByteArray data
            = withReordering(packet.data, std::size_t(std::max(packet.size, 0)), m_encoding.reorderFrames);
        if (data.isEmpty())
            return {};
        AVBufferRef *buffer = av_buffer_alloc(std::size_t(data.size()) + AV_INPUT_BUFFER_PADDING_SIZE);
        if (!buffer)
            return QStringLiteral("Out of memory");
        std::memcpy(buffer->data, data.constData(), std::size_t(data.size()));
        std::memset(buffer->data + data.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
        av_buffer_unref(&packet.buf);
        packet.buf = buffer;
        packet.data = buffer->data;
        packet.size = int(data.size());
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
    qint64 m_bitRate = 0;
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
        for (const auto &section : m_input.sections) {
            if (QString why = feedSection(section); !why.isEmpty() || stopped())
                return why;
        }
        if (QString why = flush(Flush::All); !why.isEmpty())
            return why;
        // No picture of any section could be read (none follows a keyframe): the worker would fail on
        // an input without pictures, in words about the pipe.
        if (m_input.pictureCopied && m_feeder.m_copied.load() == 0 && m_feeder.m_encoded.load() == 0 && !stopped())
            return OutputPlacer::noPictureReason();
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
        if (!FFmpeg::findStreams(m_format, path, m_interrupt))
            return stopped() ? QString() : QStringLiteral("Cannot read the picture of %1").arg(path);
        m_index = m_input.streamIndex;
        if (m_index < 0 || m_index >= int(m_format->nb_streams)
            || m_format->streams[m_index]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            m_index = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_index < 0 && m_input.pictureCopied)
            return QStringLiteral("%1 has no picture to cut").arg(path);
        m_audioIndex = m_input.audioStreamIndex;
        if (m_audioIndex < 0 || m_audioIndex >= int(m_format->nb_streams)
            || m_format->streams[m_audioIndex]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            m_audioIndex = -1;
        if (!m_input.pictureCopied) {
            // The sections are stretches of the sound's own clock.
            if (m_audioIndex < 0)
                return QStringLiteral("%1 has no sound to cut").arg(path);
            m_index = m_audioIndex;
            m_soundStream = 0;
        }
        for (unsigned i = 0; i < m_format->nb_streams; ++i) {
            const bool used = int(i) == m_index || int(i) == m_audioIndex;
            m_format->streams[i]->discard = used ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        m_stream = m_format->streams[m_index];
        m_timeBase = m_stream->time_base;
        m_clock = SourceClock::of(*m_format);
        m_start = m_clock.toStream(0, m_timeBase);
        AVFormatContext *output = nullptr;
        if (avformat_alloc_output_context2(&output, nullptr, "nut", nullptr) < 0 || !output)
            return QStringLiteral("Cannot write the cut picture");
        m_output.reset(output);
        if (m_input.pictureCopied) {
            if (QString why = preparePicture(); !why.isEmpty())
                return why;
        }
        if (m_audioIndex >= 0) {
            const AVStream *source = m_format->streams[m_audioIndex];
            AVStream *sound = avformat_new_stream(output, nullptr);
            if (!sound || avcodec_parameters_copy(sound->codecpar, source->codecpar) < 0)
                return QStringLiteral("Cannot write the cut sound");
            sound->codecpar->codec_tag = 0;
            // The sound is placed in its samples where the file's clock is coarser (Matroska counts
            // milliseconds: an AAC frame of 21.33 ms would be placed as 21 ms, and the sound, played
            // frame after frame, would fall behind its picture over a section).
            m_soundFileTimeBase = source->time_base;
            const int rate = source->codecpar->sample_rate;
            m_audioTimeBase = rate > 0 && av_cmp_q(source->time_base, AVRational {1, rate}) > 0 ? AVRational {1, rate}
                                                                                                : source->time_base;
            sound->time_base = m_audioTimeBase;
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

    // The picture's side of the output: the stream checked against what libx264 makes, the encoder
    // of the frames at the cuts, the filter that puts copied packets in start-code form, and the
    // output's picture stream with the parameter sets of both kinds.
    QString preparePicture()
    {
        const QString path = m_input.sourcePath;
        m_encoding.parameters.reset(avcodec_parameters_alloc());
        if (!m_encoding.parameters || avcodec_parameters_copy(m_encoding.parameters.get(), m_stream->codecpar) < 0)
            return QStringLiteral("Out of memory");
        const AVCodecParameters *par = m_encoding.parameters.get();
        if (par->codec_id != AV_CODEC_ID_H264)
            return QStringLiteral("The picture of %1 is not H.264").arg(path);

        m_encoding.sourcePath = path;
        m_encoding.timeBase = m_timeBase;
        m_encoding.frameRate = m_stream->avg_frame_rate.num > 0 ? m_stream->avg_frame_rate : m_stream->r_frame_rate;
        m_encoding.encoder = avcodec_find_encoder_by_name("libx264");
        m_encoding.decoder = avcodec_find_decoder(par->codec_id);
        if (!m_encoding.encoder || !m_encoding.decoder)
            return QStringLiteral("This machine's libraries cannot encode H.264");

        m_encoding.interlaced = par->field_order != AV_FIELD_PROGRESSIVE && par->field_order != AV_FIELD_UNKNOWN;
        m_encoding.profile = x264Profile(par->profile);
        if (!*m_encoding.profile)
            setFallback(QStringLiteral("libx264 cannot make the stream's profile %1").arg(par->profile));
        else if (m_encoding.interlaced)
            setFallback(QStringLiteral("the pictures are interlaced"));
        else if (!supportsPixelFormat(AVPixelFormat(par->format)))
            setFallback(QStringLiteral("libx264 cannot encode the pixel format %1")
                            .arg(QString::fromLatin1(av_get_pix_fmt_name(AVPixelFormat(par->format)))));
        m_encoding.lengthSize = par->extradata_size > 4 && par->extradata[0] == 1 ? (par->extradata[4] & 3) + 1 : 0;
        const HeaderFacts facts = headerFacts(par->extradata, std::size_t(std::max(par->extradata_size, 0)));
        m_encoding.parameterSetId = 1;
        while (m_encoding.parameterSetId < 31 && facts.ids.count(m_encoding.parameterSetId))
            ++m_encoding.parameterSetId;
        m_encoding.cabac = facts.cabac == 0 ? 0 : 1;
        // Every packet decodes one reordering delay before it shows (see retime): the stream's own
        // delay, at least two frames, for the whole output, so that its decoding times never go back.
        const AVRational rate
            = m_encoding.frameRate.num > 0 && m_encoding.frameRate.den > 0 ? m_encoding.frameRate : AVRational {25, 1};
        m_frameTicks = std::max<qint64>(1, av_rescale_q(1, av_inv_q(rate), m_timeBase));
        m_delayFrames = std::max(par->video_delay, 2);
        m_delay = m_delayFrames * m_frameTicks;
        // The parameter sets of the encoded runs go into the output's header beside the source's (in
        // place of them when every frame is encoded).
        QByteArray encodedSets;
        FFmpeg::CodecPtr probe;
        const qint64 probeRate = par->bit_rate > 0 ? par->bit_rate : 4000000;
        QString why = openCutEncoder(probe, m_encoding, probeRate, true);
        if (!why.isEmpty() && m_encoding.matchStream) {
            setFallback(why);
            why = openCutEncoder(probe, m_encoding, probeRate, true);
        }
        // The copied pictures follow encoded ones under the same decoder, which sets itself up by
        // the sequence parameter sets it meets: where the encoder's differ in what the pictures need
        // (lossless coding, chroma format, bit depth), every frame is encoded.
        if (why.isEmpty() && m_encoding.matchStream) {
            const QString unlike
                = unlikeSequences(sequenceFacts(par->extradata, std::size_t(std::max(par->extradata_size, 0))),
                                  sequenceFacts(probe->extradata, std::size_t(std::max(probe->extradata_size, 0))));
            if (!unlike.isEmpty()) {
                setFallback(unlike);
                why = openCutEncoder(probe, m_encoding, probeRate, true);
            }
        }
        if (why.isEmpty())
            encodedSets = parameterSets(probe->extradata, std::size_t(std::max(probe->extradata_size, 0)));
        // Where the copied pictures reorder, the encoded ones before them say so: a decoder sizes its
        // reordering by the set of the pictures it meets first, and a container that keeps only
        // presentation times (Matroska) has its decoding times guessed from it.
        if (m_encoding.matchStream) {
            const std::size_t size = std::size_t(std::max(par->extradata_size, 0));
            m_encoding.reorderFrames
                = std::max(statedReordering(par->extradata, size).value_or(0), std::max(par->video_delay, 0));
        }
        if (m_encoding.reorderFrames > 0) {
            const QByteArray restated = withReordering(reinterpret_cast<const std::uint8_t *>(encodedSets.constData()),
                                                       std::size_t(encodedSets.size()), m_encoding.reorderFrames);
            if (!restated.isEmpty())
                encodedSets = restated;
        }

        const AVBitStreamFilter *filter = av_bsf_get_by_name("h264_mp4toannexb");
        AVBSFContext *bsf = nullptr;
        if (!filter || av_bsf_alloc(filter, &bsf) < 0)
            return QStringLiteral("Cannot prepare the picture of %1 for copying").arg(path);
        m_bsf.reset(bsf);
        avcodec_parameters_copy(m_bsf->par_in, par);
        m_bsf->time_base_in = m_timeBase;
        if (av_bsf_init(m_bsf.get()) < 0)
            return QStringLiteral("Cannot prepare the picture of %1 for copying").arg(path);

        AVStream *stream = avformat_new_stream(m_output.get(), nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, m_bsf->par_out) < 0)
            return QStringLiteral("Cannot write the cut picture");
        if (!encodedSets.isEmpty()) {
            const AVCodecParameters *out = m_bsf->par_out;
            QByteArray header = m_encoding.matchStream
                ? parameterSets(out->extradata, std::size_t(std::max(out->extradata_size, 0)))
                : QByteArray();
            header += encodedSets;
            auto *extradata
                = static_cast<std::uint8_t *>(av_mallocz(std::size_t(header.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!extradata)
                return QStringLiteral("Out of memory");
            std::memcpy(extradata, header.constData(), std::size_t(header.size()));
            av_freep(&stream->codecpar->extradata);
            stream->codecpar->extradata = extradata;
            stream->codecpar->extradata_size = int(header.size());
        }
        stream->codecpar->video_delay = m_delayFrames;
        stream->codecpar->codec_tag = 0;
        stream->time_base = m_timeBase;
        stream->avg_frame_rate = m_stream->avg_frame_rate;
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

    // Where the section being read goes on the output's time line. Its first frame is shown one frame
    // after the last frame of the section before, so that the output's frames keep the source's
    // spacing across the joins (a section's bounds fall anywhere between two frames). That is known
    // once the reading has met the frame; the sound waits until then (see placeSound).
    struct Place
    {
        qint64 from = 0; // the section on the file's time line, in the picture's time base
        qint64 to = 0;
        std::optional<qint64> offset; // from the file's time line to the output's, once known
        // One frame after the latest frame inside it read so far, on the file's time line: where the
        // section ends (once the picture is done).
        qint64 fileEnd = std::numeric_limits<qint64>::min();
        bool pictureDone = false; // every frame of the section has been read
        bool soundDone = false;
    };

    // One section: its groups in decoding order from the keyframe at or before its start, and its
    // sound packets.
    QString feedSection(const SmartCutInput::Section &section)
    {
        const double unit = av_q2d(m_timeBase);
        const qint64 from = m_clock.toStream(section.start, m_timeBase);
        const qint64 to = from + std::llround(section.length / unit);
        m_queue.push_back(Piece {Piece::SectionStart});
        // Not every container seeks to a keyframe (a transport stream has no index, and its search
        // lands on any packet at or before the time): when the picture's first keyframe, or the
        // first sound, comes after the section's start, the reading starts again further back.
        const qint64 second = std::max<qint64>(1, std::llround(1.0 / unit));
        for (qint64 margin = 0;; margin = margin > 0 ? margin * 2 : second) {
            const qint64 target = from - margin;
            const bool fromTheStart = target <= m_start;
            if (!fromTheStart) {
                if (av_seek_frame(m_format.get(), m_index, target, AVSEEK_FLAG_BACKWARD) < 0)
                    avformat_seek_file(m_format.get(), m_index, std::numeric_limits<qint64>::min(), target, target, 0);
            } else {
                seekToStart();
            }
            const std::optional<QString> read = readSection(from, to, fromTheStart);
            if (read)
                return *read;
        }
    }

    // Back to the file's first packet. A container whose times may jump (a transport or program
    // stream) has no index and its search by time need not land there: it goes to its first byte.
    void seekToStart()
    {
        const int flags = m_format->iformat->flags;
        if ((flags & AVFMT_TS_DISCONT) && !(flags & AVFMT_NO_BYTE_SEEK)
            && av_seek_frame(m_format.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0)
            return;
        if (av_seek_frame(m_format.get(), m_index, m_start, AVSEEK_FLAG_BACKWARD) < 0)
            avformat_seek_file(m_format.get(), m_index, std::numeric_limits<qint64>::min(), m_start, m_start, 0);
    }

    // The section's packets from where the reading stands; nothing when the reading started too late
    // (and `fromTheStart` is false), before anything of it was queued.
    std::optional<QString> readSection(qint64 from, qint64 to, bool fromTheStart)
    {
        m_place = Place();
        m_place.from = from;
        m_place.to = to;
        m_place.soundDone = m_audioIndex < 0;
        m_soundTakenUp = false;
        m_waitingSound.clear();
        m_soundStamps.reset();
        m_previous = Group();
        m_previousCopied = false;
        Group group;
        bool pictureFound = false; // its first keyframe, at or before the section's start
        if (!m_input.pictureCopied) {
            // Only the sound: the section's bounds are those of the picture the worker keeps.
            m_place.offset = m_nextPicture - from;
            m_place.fileEnd = to;
            m_place.pictureDone = true;
            pictureFound = true;
        }
        bool soundFound = m_audioIndex < 0; // its first packet, at or before where the sound may take up
        // The section's first frame is at or after its start: its sound takes up in the file no
        // earlier than this (see placeSound).
        const qint64 earliestSound
            = m_audioIndex < 0 ? 0 : m_soundEnd - av_rescale_q(m_nextPicture - from, m_timeBase, m_audioTimeBase);
        const qint64 settle = (m_format->iformat->flags & AVFMT_TS_DISCONT) && m_audioIndex >= 0
            ? av_rescale_q(1, AVRational {1, 1}, m_audioTimeBase)
            : 0;
        while ((!m_place.pictureDone || !m_place.soundDone) && !stopped()) {
            const int read = av_read_frame(m_format.get(), m_packet.get());
            if (read == AVERROR_EOF)
                break;
            if (read < 0)
                return stopped()
                    ? QString()
                    : QStringLiteral("Cannot read %1: %2").arg(m_input.sourcePath, FFmpeg::errorString(read));
            if (m_packet->stream_index == m_audioIndex) {
                av_packet_rescale_ts(m_packet.get(), m_soundFileTimeBase, m_audioTimeBase);
                if (!soundFound && m_packet->pts != AV_NOPTS_VALUE) {
                    // The first packet after a seek may be cut short by it (a program stream's sound
                    // starts where the seek lands): unless it lies wholly before where the sound may
                    // take up, and is left out, the reading starts further back. In a container whose
                    // times may jump, the packets before the first its stream stamps have times
                    // guessed from it, a packet off: the reading starts a second earlier still (the
                    // stream is stamped at least that often).
                    if (m_packet->pts + soundLength(*m_packet) / 2 + settle >= earliestSound && !fromTheStart) {
                        av_packet_unref(m_packet.get());
                        return std::nullopt;
                    }
                    soundFound = true;
                }
                const QString why = holdSound(*m_packet, earliestSound);
                av_packet_unref(m_packet.get());
                if (!why.isEmpty())
                    return why;
                continue;
            }
            if (m_packet->stream_index != m_index || m_place.pictureDone) {
                av_packet_unref(m_packet.get());
                continue;
            }
            if (m_packet->pts == AV_NOPTS_VALUE)
                return QStringLiteral("The picture of %1 has packets without times").arg(m_input.sourcePath);
            if (!pictureFound) {
                // What comes before the first keyframe cannot be decoded.
                const bool key = m_packet->flags & AV_PKT_FLAG_KEY;
                const bool late = key && m_packet->pts > from && !fromTheStart;
                if (!key || late) {
                    av_packet_unref(m_packet.get());
                    if (late)
                        return std::nullopt;
                    continue;
                }
                pictureFound = true;
            }
            FFmpeg::PacketPtr packet(av_packet_clone(m_packet.get()));
            av_packet_unref(m_packet.get());
            if (!packet)
                return QStringLiteral("Out of memory");
            if (packet->pts >= from && packet->pts < to)
                m_place.fileEnd = std::max<qint64>(m_place.fileEnd, packet->pts + m_frameTicks);
            if ((packet->flags & AV_PKT_FLAG_KEY) && !group.packets.empty()) {
                // From here on things are queued: the reading goes on from here whatever follows.
                soundFound = true;
                if (QString why = feedGroup(group); !why.isEmpty())
                    return why;
                if (QString why = placeSound(); !why.isEmpty())
                    return why;
                group = Group();
            }
            if (!m_place.pictureDone)
                group.add(std::move(packet));
        }
        if (QString why = releaseSound(earliestSound); !why.isEmpty())
            return why;
        if (!pictureFound && !fromTheStart && !stopped())
            return std::nullopt;
        if (!m_place.pictureDone && !group.packets.empty() && !stopped()) {
            if (QString why = feedGroup(group); !why.isEmpty())
                return why;
        }
        m_place.pictureDone = true; // the file ends here
        if (QString why = placeSound(); !why.isEmpty())
            return why;
        if (m_place.offset)
            m_nextPicture = *m_place.offset + m_place.fileEnd;
        return flush(Flush::Ready);
    }

    // A sound packet's length in the sound's time base: as the container says, else one frame of the codec.
    // A length the container rounded to its clock is taken as the codec's frame it stands for.
    qint64 soundLength(const AVPacket &packet) const
    {
        const AVCodecParameters *par = m_format->streams[m_audioIndex]->codecpar;
        const qint64 frame = par->frame_size > 0 && par->sample_rate > 0
            ? av_rescale_q(par->frame_size, AVRational {1, par->sample_rate}, m_audioTimeBase)
            : 0;
        const qint64 tick = av_rescale_q_rnd(1, m_soundFileTimeBase, m_audioTimeBase, AV_ROUND_UP);
        if (packet.duration > 0 && (frame == 0 || std::abs(packet.duration - frame) > tick))
            return packet.duration;
        return frame;
    }

    // A sound packet read goes on to takeSound once the packets after it tell whether its stamp is
    // right (see SoundStampMender); releaseSound passes on those still held once the reading stops.
    QString holdSound(AVPacket &packet, qint64 earliest)
    {
        FFmpeg::PacketPtr read(av_packet_alloc());
        if (!read)
            return QStringLiteral("Out of memory");
        av_packet_move_ref(read.get(), &packet);
        const qint64 length = soundLength(*read);
        return takeSounds(m_soundStamps.take(std::move(read), length), earliest);
    }

    QString releaseSound(qint64 earliest)
    {
        std::vector<FFmpeg::PacketPtr> held = m_soundStamps.drain();
        return stopped() ? QString() : takeSounds(std::move(held), earliest);
    }

    QString takeSounds(std::vector<FFmpeg::PacketPtr> packets, qint64 earliest)
    {
        for (const FFmpeg::PacketPtr &packet : packets) {
            if (QString why = takeSound(*packet, earliest); !why.isEmpty())
                return why;
        }
        return {};
    }

    // A sound packet read for the section waits (see placeSound) unless it ends before the earliest
    // point the section's sound may take up in the file.
    QString takeSound(AVPacket &packet, qint64 earliest)
    {
        if (m_place.soundDone || packet.pts == AV_NOPTS_VALUE)
            return {};
        if (!m_soundTakenUp && m_waitingSound.empty() && packet.pts + soundLength(packet) / 2 < earliest)
            return {};
        FFmpeg::PacketPtr held(av_packet_alloc());
        if (!held)
            return QStringLiteral("Out of memory");
        av_packet_move_ref(held.get(), &packet);
        m_waitingSound.push_back(std::move(held));
        return placeSound();
    }

    // A player plays a copied sound's packets one after the other, whatever their times say (an MP4
    // keeps no gaps between them): a gap or an overlap at a join would move all the sound after it.
    // So the packets follow each other without either, and each section's sound takes up in the file
    // at the point that meets the output's sound where it stands: where the section's first frame
    // is shown, moved by what the sound before ran over or fell short of it. That is never more than
    // half a packet, and does not add up over the sections. The sound ends where the picture does,
    // one frame after its last, within half a packet.
    // The waiting packets go out once the section's first frame is known, as far as they certainly
    // lie before its end (the latest frame read so far tells the least it can be).
    QString placeSound()
    {
        if (!m_place.offset && m_place.pictureDone)
            m_place.soundDone = true; // the section shows no frame: it has no sound either
        while (!m_place.soundDone && m_place.offset && !m_waitingSound.empty()) {
            bool wait = false;
            if (QString why = feedSound(*m_waitingSound.front(), wait); !why.isEmpty())
                return why;
            if (wait)
                break;
            m_waitingSound.pop_front();
        }
        if (m_place.soundDone)
            m_waitingSound.clear();
        return {};
    }

    // Places the packet after the output's sound (see placeSound), or leaves it out; `wait` when
    // whether it goes in depends on frames not read yet. A gap in the file's sound stays a gap; a
    // packet that starts over the one before by more than half its length is left out.
    QString feedSound(AVPacket &packet, bool &wait)
    {
        const qint64 length = soundLength(packet);
        const qint64 offset = av_rescale_q(*m_place.offset, m_timeBase, m_audioTimeBase);
        qint64 at = m_soundEnd;
        if (!m_soundTakenUp) {
            if (packet.pts + length / 2 < m_soundEnd - offset)
                return {};
        } else if (const qint64 jump = packet.pts - m_soundFileEnd; jump > length / 2) {
            at += jump;
        } else if (jump < -length / 2) {
            return {};
        }
        const qint64 end = av_rescale_q(*m_place.offset + m_place.fileEnd, m_timeBase, m_audioTimeBase);
        if (at + length / 2 >= end) {
            if (m_place.pictureDone)
                m_place.soundDone = true;
            else
                wait = true;
            return {};
        }
        m_soundTakenUp = true;
        m_soundFileEnd = packet.pts + length;
        FFmpeg::PacketPtr copy(av_packet_alloc());
        if (!copy)
            return QStringLiteral("Out of memory");
        av_packet_move_ref(copy.get(), &packet);
        copy->pts = at;
        copy->dts = at;
        copy->duration = length;
        m_soundEnd = at + std::max<qint64>(length, 1);
        return enqueue(Piece {Piece::Sound, std::move(copy)});
    }

    // A group is copied packet for packet when it starts with an IDR picture and decodes without the
    // group before it (or that one was copied), and its times keep their order at the output's delay;
    // all of it when it lies inside the section, or the longest run of its packets in decoding order
    // that shows its first frames and ends before the section does, the frames after that to the
    // section's end being encoded. Any other group that reaches into the section is encoded.
    QString feedGroup(Group &group)
    {
        const qint64 from = m_place.from;
        const qint64 to = m_place.to;
        const bool timesKept = retime(group);
        if (group.minPts >= to) {
            m_place.pictureDone = true;
            return {};
        }
        if (group.maxPts < from) {
            m_previous = std::move(group);
            m_previousCopied = false;
            return {};
        }
        if (!m_place.offset) {
            // The section's first frame: no group before this one shows any inside it.
            qint64 first = std::numeric_limits<qint64>::max();
            for (const auto &p : group.packets) {
                if (p->pts >= from && p->pts < to)
                    first = std::min<qint64>(first, p->pts);
            }
            if (first < to) {
                m_place.offset = m_nextPicture - first;
                m_place.fileEnd = std::max(m_place.fileEnd, first + m_frameTicks);
            }
        }
        const qint64 offset = m_place.offset.value_or(0);
        const bool copiable = m_encoding.matchStream && timesKept && group.startsWithKey() && group.minPts >= from
            && ((group.closed && instantRefresh(*group.packets.front(), m_encoding.lengthSize)) || m_previousCopied);
        std::size_t copied = 0;
        if (copiable && group.maxPts < to) {
            copied = group.packets.size();
        } else if (copiable) {
            std::vector<qint64> shown;
            for (const auto &p : group.packets)
                shown.push_back(p->pts);
            std::sort(shown.begin(), shown.end());
            qint64 highest = std::numeric_limits<qint64>::min();
            for (std::size_t k = 0; k < group.packets.size(); ++k) {
                highest = std::max<qint64>(highest, group.packets[k]->pts);
                if (highest >= to)
                    break;
                if (highest == shown[k])
                    copied = k + 1;
            }
        }
        for (std::size_t k = 0; k < copied; ++k) {
            FFmpeg::PacketPtr moved(av_packet_clone(group.packets[k].get()));
            if (!moved)
                return QStringLiteral("Out of memory");
            moved->pts += offset;
            moved->dts += offset;
            if (QString why = enqueue(Piece {Piece::Copied, std::move(moved)}); !why.isEmpty() || stopped())
                return why;
        }
        if (copied < group.packets.size()) {
            // The frames after the copied ones (all of the group's when none is copied).
            qint64 encodeFrom = from;
            if (copied > 0) {
                encodeFrom = std::numeric_limits<qint64>::max();
                for (std::size_t k = copied; k < group.packets.size(); ++k)
                    encodeFrom = std::min<qint64>(encodeFrom, group.packets[k]->pts);
            }
            // A copied run that ends with the section leaves only frames past its end: nothing to
            // decode nor encode.
            const bool framesLeft = std::any_of(group.packets.cbegin() + std::ptrdiff_t(copied), group.packets.cend(),
                                                [&](const auto &p) { return p->pts >= encodeFrom && p->pts < to; });
            if (framesLeft) {
                if (QString why = encodeGroup(group, encodeFrom, to, offset); !why.isEmpty())
                    return why;
            }
        }
        m_previousCopied = copied == group.packets.size();
        m_previous = std::move(group);
        return {};
    }

    // Queues the encoding of the group's frames inside [from, to), at the rate the source spends on
    // them: its keyframe's size for the first, the mean of its other packets for each further one.
    QString encodeGroup(const Group &group, qint64 from, qint64 to, qint64 offset)
    {
        std::vector<FFmpeg::PacketPtr> lead, packets;
        // Frames that show before the keyframe refer to the group before it.
        if (!group.closed && from < group.packets.front()->pts) {
            for (const auto &packet : m_previous.packets)
                lead.emplace_back(av_packet_clone(packet.get()));
        }
        qint64 keyBytes = 0, otherBytes = 0, frames = 0;
        for (const auto &packet : group.packets) {
            packets.emplace_back(av_packet_clone(packet.get()));
            if (packet.get() == group.packets.front().get())
                keyBytes = packet->size;
            else
                otherBytes += packet->size;
            if (packet->pts >= from && packet->pts < to)
                ++frames;
        }
        const auto missing = [](const FFmpeg::PacketPtr &p) { return !p; };
        if (std::any_of(lead.cbegin(), lead.cend(), missing) || std::any_of(packets.cbegin(), packets.cend(), missing))
            return QStringLiteral("Out of memory");
        const double others
            = group.packets.size() > 1 ? double(otherBytes) / double(group.packets.size() - 1) : double(keyBytes);
        const double bytes = double(keyBytes) + double(std::max<qint64>(frames - 1, 0)) * others;
        const double seconds = double(std::max<qint64>(frames, 1)) * double(m_frameTicks) * av_q2d(m_timeBase);
        GroupEncoder::Span span;
        span.from = from;
        span.to = to;
        span.offset = offset;
        span.delay = m_delay;
        span.bitRate = qint64(bytes * 8.0 / seconds);
        Piece piece {Piece::Encoded};
        piece.encoded
            = std::async(std::launch::async, [this, lead = std::move(lead), packets = std::move(packets), span] {
                  GroupEncoder encoder(
                      m_encoding, [this] { return stopped(); }, m_feeder.m_encoded);
                  return encoder.run(lead, packets, span);
              });
        return enqueue(std::move(piece));
    }

    // What waits to be written, in output order.
    struct Piece
    {
        enum Kind { SectionStart, Copied, Sound, Encoded };
        Piece(Kind k, FFmpeg::PacketPtr p = {})
            : kind(k)
            , packet(std::move(p))
        {
        }
        Kind kind;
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
                if (m_bsf)
                    av_bsf_flush(m_bsf.get());
            } else {
                m_queuedBytes -= front.packet->size;
                QString why;
                if (front.kind == Piece::Sound) {
                    why = writeOut(*front.packet, m_soundStream);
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
    // output's one delay, so that none decodes after it shows. False when the group reorders its
    // pictures further than that: its times cannot be kept.
    bool retime(Group &group)
    {
        std::vector<qint64> shown;
        shown.reserve(group.packets.size());
        for (const auto &p : group.packets)
            shown.push_back(p->pts);
        std::sort(shown.begin(), shown.end());
        bool kept = true;
        for (std::size_t k = 0; k < shown.size(); ++k) {
            group.packets[k]->dts = shown[k] - m_delay;
            kept = kept && group.packets[k]->dts <= group.packets[k]->pts;
        }
        return kept;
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
        const AVRational timeBase = stream == m_soundStream ? m_audioTimeBase : m_timeBase;
        qint64 &last = m_lastDts[stream];
        if (packet.dts <= last) {
            if (stream == m_soundStream) // a sound packet meeting the one before at a cut moves by a tick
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
    int m_soundStream = 1; // 0 when the output has no picture

    SmartCutFeeder &m_feeder;
    const SmartCutInput &m_input;
    FFmpeg::Interrupt m_interrupt;
    FFmpeg::InputPtr m_format;
    int m_index = -1;
    AVStream *m_stream = nullptr;
    int m_audioIndex = -1; // the sound copied along; -1: none
    AVRational m_audioTimeBase {1, 1}; // the sound's packets once read, and as written
    AVRational m_soundFileTimeBase {1, 1}; // the sound's packets in the file
    qint64 m_soundEnd = 0; // where the output's sound ends so far (see placeSound)
    qint64 m_soundFileEnd = 0; // where in the file the last packet written ends
    bool m_soundTakenUp = false; // the section being read has its first sound packet
    std::deque<FFmpeg::PacketPtr> m_waitingSound; // the section's sound read but not yet placed
    SoundStampMender m_soundStamps; // the sound packets read, until their stamps are decided
    Place m_place; // the section being read
    qint64 m_nextPicture = 0; // where the next section's first frame goes on the output's time line
    AVRational m_timeBase {1, 1};
    SourceClock m_clock;
    qint64 m_start = 0; // the file's start, in the stream's time base
    CutEncoding m_encoding;
    BsfPtr m_bsf;
    FFmpeg::IOPtr m_io;
    FFmpeg::OutputPtr m_output;
    FFmpeg::PacketPtr m_packet;
    Group m_previous; // the group before the current one in the section
    bool m_previousCopied = false;
    qint64 m_frameTicks = 1; // one frame in the stream's time base
    int m_delayFrames = 2;
    qint64 m_delay = 0; // every packet's decoding time before its presentation (see retime)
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
