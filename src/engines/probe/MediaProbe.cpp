#include "MediaProbe.h"

#include "FFmpegSupport.h"
#include "FourCC.h"
#include "WideString.h"

extern "C" {
#include <libavutil/spherical.h>
#include <libavutil/stereo3d.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace MediaProbe {

Limits Limits::within(std::chrono::milliseconds timeLimit, std::shared_ptr<const std::atomic<bool>> cancel)
{
    Limits limits;
    limits.deadline = std::chrono::steady_clock::now() + timeLimit;
    limits.cancel = std::move(cancel);
    return limits;
}

bool Limits::expired() const
{
    if (cancel && cancel->load())
        return true;
    return deadline != std::chrono::steady_clock::time_point::max() && std::chrono::steady_clock::now() >= deadline;
}

QString errorText(ProbeError error)
{
    switch (error) {
    case ProbeError::None:
        return QStringLiteral("no error");
    case ProbeError::NotFound:
        return QStringLiteral("no such file");
    case ProbeError::NotReadable:
        return QStringLiteral("not a readable file");
    case ProbeError::Empty:
        return QStringLiteral("empty file");
    case ProbeError::PathTooLong:
        return QStringLiteral("path too long");
    case ProbeError::NotMedia:
        return QStringLiteral("not a media file");
    case ProbeError::Truncated:
        return QStringLiteral("truncated file");
    case ProbeError::TimedOut:
        return QStringLiteral("probe took too long");
    case ProbeError::Cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

bool isDVDSource(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (info.isFile())
        return suffix == QLatin1String("iso") || suffix == QLatin1String("ifo") || suffix == QLatin1String("bup");
    if (!info.isDir())
        return false;
    if (suffix == QLatin1String("dvdmedia"))
        return true;
    const QDir dir(path);
    const auto holdsVideoTsIfo
        = [](const QDir &d) { return !d.entryList({QStringLiteral("VIDEO_TS.IFO")}, QDir::Files).isEmpty(); };
    if (holdsVideoTsIfo(dir))
        return true;
    const QStringList sub = dir.entryList({QStringLiteral("VIDEO_TS")}, QDir::Dirs | QDir::NoDotAndDotDot);
    return !sub.isEmpty() && holdsVideoTsIfo(QDir(dir.filePath(sub.first())));
}

bool canDecode(const QString &codecName)
{
    const AVCodecDescriptor *descriptor = avcodec_descriptor_get_by_name(codecName.toLatin1().constData());
    return descriptor && avcodec_find_decoder(descriptor->id) != nullptr;
}

QString describeStream(const ZQStreamInfo &s, int number)
{
    QString language = FFmpeg::languageName(s.languageDesc);
    if (language.isEmpty())
        language = QStringLiteral("Unknown");
    QString codec = FourCCToString(s.fourCC);
    if (s.kind == ZQStreamInfo::Kind::Audio && s.audioInfo.channels > 0)
        codec += QStringLiteral(" %1ch").arg(s.audioInfo.channels);
    QString text = QStringLiteral("%1: %2 - %3").arg(number).arg(language, codec);
    if (!s.streamName.isEmpty())
        text += QStringLiteral(" (%1)").arg(s.streamName);
    return text;
}

void describeStreams(ZQProgramInfo &program)
{
    for (auto *list : {&program.videoStreamInfos, &program.audioStreamInfos, &program.subPicStreamInfos}) {
        for (qsizetype i = 0; i < list->size(); ++i)
            (*list)[i].streamDescription = describeStream(list->at(i), int(i) + 1);
    }
}

namespace {

ProbeError failure(const FFmpeg::Interrupt &interrupt, ProbeError otherwise)
{
    if (interrupt.cancelled())
        return ProbeError::Cancelled;
    if (interrupt.fired())
        return ProbeError::TimedOut;
    return otherwise;
}

QString tag(const AVDictionary *dict, const char *key)
{
    const AVDictionaryEntry *entry = av_dict_get(dict, key, nullptr, 0);
    return entry ? QString::fromUtf8(entry->value) : QString();
}

// A stream worth reporting: a picture with a size, a sound with a rate and channels, a subtitle codec
// FFmpeg knows. Random bytes that a demuxer half-accepts give none of these.
bool usable(const AVStream *st)
{
    const AVCodecParameters *p = st->codecpar;
    if (p->codec_id == AV_CODEC_ID_NONE)
        return false;
    switch (p->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        return p->width > 0 && p->height > 0;
    case AVMEDIA_TYPE_AUDIO:
        return p->sample_rate > 0 && p->ch_layout.nb_channels > 0;
    case AVMEDIA_TYPE_SUBTITLE:
        return true;
    default:
        return false;
    }
}

std::int64_t bitRateOf(const AVStream *st)
{
    if (st->codecpar->bit_rate > 0)
        return st->codecpar->bit_rate;
    for (const char *key : {"BPS", "BPS-eng", "variant_bitrate"}) {
        const QString value = tag(st->metadata, key);
        if (!value.isEmpty())
            return value.toLongLong();
    }
    return 0;
}

// The spherical mapping and stereo layout a container records for a video stream (MP4 "sv3d" and
// "st3d" boxes, Matroska projection and stereo mode).
void sphericalLayoutOf(const AVStream *st, int *degrees, int *stereo)
{
    size_t size = 0;
    const auto *mapping
        = reinterpret_cast<const AVSphericalMapping *>(av_stream_get_side_data(st, AV_PKT_DATA_SPHERICAL, &size));
    if (mapping && size >= sizeof(AVSphericalMapping)) {
        if (mapping->projection == AV_SPHERICAL_EQUIRECTANGULAR)
            *degrees = 360;
        else if (mapping->projection == AV_SPHERICAL_EQUIRECTANGULAR_TILE) {
            // Bounds are 0.32 fixed-point fractions cut off the sides of the full sphere.
            const double kept = 1.0 - (double(mapping->bound_left) + double(mapping->bound_right)) / 4294967296.0;
            *degrees = kept > 0.75 ? 360 : 180;
        } else if (mapping->projection == AV_SPHERICAL_CUBEMAP)
            *degrees = 360;
    }
    const auto *stereo3d
        = reinterpret_cast<const AVStereo3D *>(av_stream_get_side_data(st, AV_PKT_DATA_STEREO3D, &size));
    if (stereo3d && size >= sizeof(AVStereo3D)) {
        if (stereo3d->type == AV_STEREO3D_SIDEBYSIDE)
            *stereo = 1;
        else if (stereo3d->type == AV_STEREO3D_TOPBOTTOM)
            *stereo = 2;
    }
}

ZQStreamInfo streamInfo(const AVFormatContext *ctx, const AVStream *st)
{
    const AVCodecParameters *p = st->codecpar;
    ZQStreamInfo s;
    s.index = st->index;
    s.fourCC = FFmpeg::fourCCForCodec(p->codec_id, p->codec_tag);
    s.bitRate = bitRateOf(st);
    s.codecName = QString::fromLatin1(avcodec_get_name(p->codec_id));
    s.streamName = tag(st->metadata, "title");
    s.languageDesc = tag(st->metadata, "language");
    if (s.languageDesc == QLatin1String("und"))
        s.languageDesc.clear();
    s.isDefault = (st->disposition & AV_DISPOSITION_DEFAULT) != 0;
    if (st->duration > 0 && st->time_base.den > 0)
        s.duration = double(st->duration) * av_q2d(st->time_base);
    if (st->start_time != AV_NOPTS_VALUE && ctx->start_time != AV_NOPTS_VALUE)
        s.startOffset
            = std::max(0.0, double(st->start_time) * av_q2d(st->time_base) - double(ctx->start_time) / AV_TIME_BASE);
    if (const AVIndexEntry *first = avformat_index_get_entry(const_cast<AVStream *>(st), 0))
        s.hiddenHead = (first->flags & AVINDEX_DISCARD_FRAME) != 0;
    switch (p->codec_type) {
    case AVMEDIA_TYPE_VIDEO: {
        s.kind = ZQStreamInfo::Kind::Video;
        auto &v = s.videoSrcInfo;
        v.codedWidth = p->width;
        v.codedHeight = p->height;
        v.rotation = FFmpeg::streamRotation(st);
        const bool quarterTurn = v.rotation == 90 || v.rotation == 270;
        v.width = quarterTurn ? p->height : p->width;
        v.height = quarterTurn ? p->width : p->height;
        AVRational rate = st->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = st->r_frame_rate;
        v.frameRate = (rate.num > 0 && rate.den > 0) ? av_q2d(rate) : 0.0;
        // The reader's guess at the rate every picture time is a multiple of, against the average:
        // the same but for a few dropped pictures, or twice it (an interlaced picture's fields), at
        // a constant rate; else the rate changes.
        const AVRational base = st->r_frame_rate;
        if (base.num > 0 && base.den > 0 && v.frameRate > 0) {
            const double ratio = av_q2d(base) / v.frameRate;
            v.variableRate = std::fabs(ratio - std::round(ratio)) > 0.02 * ratio || ratio < 0.5;
        }
        AVRational sar = st->sample_aspect_ratio.num > 0 ? st->sample_aspect_ratio : p->sample_aspect_ratio;
        if (sar.num > 0 && sar.den > 0) {
            v.sarNum = quarterTurn ? sar.den : sar.num;
            v.sarDen = quarterTurn ? sar.num : sar.den;
        }
        sphericalLayoutOf(st, &v.sphericalDegrees, &v.stereoLayout);
        if (p->format >= 0)
            v.pixelFormat = QString::fromLatin1(av_get_pix_fmt_name(AVPixelFormat(p->format)));
        break;
    }
    case AVMEDIA_TYPE_AUDIO: {
        s.kind = ZQStreamInfo::Kind::Audio;
        auto &a = s.audioInfo;
        a.sampleRate = p->sample_rate;
        a.channels = p->ch_layout.nb_channels;
        a.bitsPerSample = p->bits_per_raw_sample > 0 ? p->bits_per_raw_sample : av_get_bits_per_sample(p->codec_id);
        char layout[64] = {};
        if (av_channel_layout_describe(&p->ch_layout, layout, sizeof(layout)) > 0)
            a.channelLayout = QString::fromLatin1(layout);
        break;
    }
    default:
        s.kind = ZQStreamInfo::Kind::Subtitle;
        break;
    }
    return s;
}

// An MP4 or MOV that stopped being written before its index (kept after the media data) cannot be
// opened at all, yet it is a cut file and no stranger: its top-level boxes are whole up to the cut, then
// one runs past the end or the index box never comes.
bool isoBoxesStopShort(const QString &path, std::int64_t fileSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::int64_t offset = 0;
    bool first = true;
    while (offset + 8 <= fileSize) {
        if (!file.seek(offset))
            return false;
        const QByteArray header = file.read(16);
        if (header.size() < 8)
            return false;
        const QByteArray type = header.mid(4, 4);
        if (first && type != "ftyp" && type != "wide" && type != "free" && type != "mdat")
            return false;
        first = false;
        if (type == "moov")
            return false; // the index is there: what keeps the file shut is no cut
        std::uint64_t size = qFromBigEndian<quint32>(header.constData());
        std::uint64_t headerSize = 8;
        if (size == 1) {
            if (header.size() < 16)
                return true;
            size = qFromBigEndian<quint64>(header.constData() + 8);
            headerSize = 16;
        } else if (size == 0) {
            return true; // the last box runs to the end, and no index came before it
        }
        if (size < headerSize)
            return false;
        if (size > std::uint64_t(fileSize - offset))
            return true;
        offset += std::int64_t(size);
    }
    return !first;
}

// What a file FFmpeg cannot open is: a cut MP4 or MOV, or no media.
ProbeError unopenedError(const FFmpeg::Interrupt &interrupt, const QString &path, std::int64_t fileSize)
{
    const ProbeError error = failure(interrupt, ProbeError::NotMedia);
    return error == ProbeError::NotMedia && isoBoxesStopShort(path, fileSize) ? ProbeError::Truncated : error;
}

// A file whose index points past its end lost data on the way (an interrupted copy or download).
bool indexPointsPastEnd(const AVFormatContext *ctx, std::int64_t fileSize)
{
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *st = ctx->streams[i];
        const int count = avformat_index_get_entries_count(st);
        if (count <= 0)
            continue;
        const AVIndexEntry *last = avformat_index_get_entry(const_cast<AVStream *>(st), count - 1);
        if (last && last->pos >= 0 && last->pos + last->size > fileSize)
            return true;
    }
    return false;
}

// The end of a file's pictures and sound on its container's clock, from the packets at its end (read
// from the last key frame at or before `from`, seconds on that clock); none when nothing is read.
std::optional<double> endOfStreams(AVFormatContext *ctx, double from, const FFmpeg::Interrupt &interrupt)
{
    const std::int64_t target = std::llround(from * AV_TIME_BASE);
    if (avformat_seek_file(ctx, -1, std::numeric_limits<std::int64_t>::min(), target, target, 0) < 0)
        return std::nullopt;
    const FFmpeg::PacketPtr packet(av_packet_alloc());
    if (!packet)
        return std::nullopt;
    std::optional<double> end;
    while (!interrupt.fired() && av_read_frame(ctx, packet.get()) >= 0) {
        const AVStream *st = ctx->streams[packet->stream_index];
        const AVMediaType type = st->codecpar->codec_type;
        const std::int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if ((type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO)
            && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC) && pts != AV_NOPTS_VALUE) {
            const double packetEnd = double(pts + std::max<std::int64_t>(0, packet->duration)) * av_q2d(st->time_base);
            end = std::max(end.value_or(packetEnd), packetEnd);
        }
        av_packet_unref(packet.get());
    }
    return end;
}

// The end of a file's pictures and sound in seconds from its start, read from its packets from a
// little before where `length`, counted from the start, would end (the seek lands on the last key
// frame before that); none when nothing is read. The file is sought back to its start.
std::optional<double> readEnd(AVFormatContext *ctx, double length, const FFmpeg::Interrupt &interrupt)
{
    const double start = double(ctx->start_time) / AV_TIME_BASE;
    const std::optional<double> end = endOfStreams(ctx, start + length - 1.0, interrupt);
    avformat_seek_file(ctx, -1, std::numeric_limits<std::int64_t>::min(), ctx->start_time, ctx->start_time, 0);
    if (!end || *end <= start)
        return std::nullopt;
    return *end - start;
}

// The length of a file's time line, which runs from the container's earliest time to the end of its
// last picture or sound. A container that states its duration may count it from zero on its own
// clock (an MP4's movie, a Matroska segment): where its streams start late (a clip cut out of a
// recording, a camera's running clock), the stated duration is that start too long, and a section
// laid towards its end would ask for time the file does not have. Such a file's end is read from
// the packets at its end; a file that starts at (or near) zero, or whose duration was measured from
// its timestamps, keeps the duration as it stands.
double timeLineLength(AVFormatContext *ctx, const FFmpeg::Interrupt &interrupt)
{
    constexpr double kLateStart = 0.1; // seconds: a start this late makes a difference worth reading
    const double stated
        = ctx->duration > 0 && ctx->duration != AV_NOPTS_VALUE ? double(ctx->duration) / AV_TIME_BASE : 0;
    if (stated <= 0 || ctx->start_time == AV_NOPTS_VALUE || ctx->duration_estimation_method == AVFMT_DURATION_FROM_PTS)
        return stated;
    const double start = double(ctx->start_time) / AV_TIME_BASE;
    if (start < kLateStart)
        return stated;
    // A duration stated as a length ends where the read ends, one counted from zero earlier still.
    const std::optional<double> end = readEnd(ctx, stated, interrupt);
    return end ? std::min(stated, *end) : stated;
}

ZQProgramInfo buildProgram(const AVFormatContext *ctx, const QList<int> &streamIndexes, int id, double length,
                           std::int64_t bitrate)
{
    ZQProgramInfo program;
    program.ID = id;
    program.mediaLength = length;
    program.bitrate = bitrate;
    program.title = tag(ctx->metadata, "title");

    QList<int> ids;
    for (int index : streamIndexes) {
        const AVStream *st = ctx->streams[index];
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC || !usable(st))
            continue;
        ids << st->id;
    }
    // Container ids (track ids, PIDs, start codes) where they are unique; positions otherwise.
    bool unique = true;
    for (qsizetype i = 0; i < ids.size() && unique; ++i)
        unique = ids.count(ids[i]) == 1;

    for (int index : streamIndexes) {
        const AVStream *st = ctx->streams[index];
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        if (!usable(st)) {
            // Whatever makes it so (an unknown codec, a size its headers never gave), a picture
            // stream that gives no picture still makes the file more than its sound.
            if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                ++program.unreadableVideoStreams;
            continue;
        }
        ZQStreamInfo s = streamInfo(ctx, st);
        s.ID = unique ? st->id : st->index;
        switch (s.kind) {
        case ZQStreamInfo::Kind::Video:
            program.videoStreamInfos << s;
            break;
        case ZQStreamInfo::Kind::Audio:
            program.audioStreamInfos << s;
            break;
        case ZQStreamInfo::Kind::Subtitle:
            program.subPicStreamInfos << s;
            break;
        }
    }
    // A lone picture stream (or the lone sound of a file without pictures) that the container gives no
    // rate gets what the container's overall rate leaves for it.
    ZQStreamInfo *lone = nullptr;
    if (program.videoStreamInfos.size() == 1)
        lone = &program.videoStreamInfos.first();
    else if (program.videoStreamInfos.isEmpty() && program.audioStreamInfos.size() == 1)
        lone = &program.audioStreamInfos.first();
    if (lone && lone->bitRate == 0 && bitrate > 0) {
        std::int64_t rest = bitrate;
        for (const auto &a : program.audioStreamInfos)
            rest -= a.bitRate;
        if (rest > 0)
            lone->bitRate = rest;
    }
    describeStreams(program);
    for (unsigned i = 0; i < ctx->nb_chapters; ++i) {
        const AVChapter *c = ctx->chapters[i];
        ZQChapterInfo chapter;
        chapter.number = int(i) + 1;
        chapter.start = double(c->start) * av_q2d(c->time_base);
        chapter.length = double(c->end - c->start) * av_q2d(c->time_base);
        program.chapters << chapter;
    }
    return program;
}

// Only a regular file is opened: opening a FIFO or a device waits for a writer for ever, before any
// time limit can count.
ProbeError regularFileError(const QFileInfo &file)
{
    if (!file.exists())
        return ProbeError::NotFound;
    if (!file.isFile())
        return ProbeError::NotReadable;
    return ProbeError::None;
}

} // namespace

std::optional<StreamCounts> usableStreamCounts(const QString &path, const Limits &limits, ProbeError *error)
{
    ProbeError dummy;
    ProbeError &err = error ? *error : dummy;
    err = regularFileError(QFileInfo(path));
    if (err != ProbeError::None)
        return std::nullopt;
    FFmpeg::Interrupt interrupt(limits);
    auto ctx = FFmpeg::openInput(path, interrupt);
    if (!ctx) {
        err = unopenedError(interrupt, path, QFileInfo(path).size());
        return std::nullopt;
    }
    bool complete = !(ctx->ctx_flags & AVFMTCTX_NOHEADER);
    const auto count = [&] {
        StreamCounts counts;
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream *st = ctx->streams[i];
            const AVMediaType type = st->codecpar->codec_type;
            if (st->disposition & AV_DISPOSITION_ATTACHED_PIC
                || (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO))
                continue;
            if (!usable(st))
                complete = false;
            else if (type == AVMEDIA_TYPE_VIDEO)
                ++counts.video;
            else
                ++counts.audio;
        }
        return counts;
    };
    StreamCounts counts = count();
    // Streams that only packets reveal, or that the header leaves unfinished: read as probeFile does.
    if (!complete || (counts.video == 0 && counts.audio == 0)) {
        FFmpeg::findStreams(ctx, path, interrupt);
        if (interrupt.fired()) {
            err = failure(interrupt, ProbeError::TimedOut);
            return std::nullopt;
        }
        counts = count();
    }
    if (indexPointsPastEnd(ctx.get(), QFileInfo(path).size())) {
        err = ProbeError::Truncated;
        return std::nullopt;
    }
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0) {
        counts.duration = double(ctx->duration) / AV_TIME_BASE;
    } else {
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream *st = ctx->streams[i];
            if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
                counts.duration = std::max(counts.duration, double(st->duration) * av_q2d(st->time_base));
        }
    }
    return counts;
}

ZQMediaFileInfoPtr probeFile(const QString &path, const Limits &limits, ProbeError *error)
{
    ProbeError dummy;
    ProbeError &err = error ? *error : dummy;
    err = ProbeError::None;

    const QFileInfo file(path);
    err = regularFileError(file);
    if (err != ProbeError::None)
        return {};
    if (codePointCount(path) > std::size_t(MediaInfo::kMaxPathLength)) {
        err = ProbeError::PathTooLong;
        return {};
    }
    {
        QFile probeOpen(path);
        if (!probeOpen.open(QIODevice::ReadOnly)) {
            err = ProbeError::NotReadable;
            return {};
        }
    }
    const std::int64_t fileSize = file.size();
    if (fileSize == 0) {
        err = ProbeError::Empty;
        return {};
    }

    FFmpeg::Interrupt interrupt(limits);
    auto ctx = FFmpeg::openInput(path, interrupt);
    if (!ctx) {
        err = unopenedError(interrupt, path, fileSize);
        return {};
    }
    bool latePicture = false;
    const bool found = FFmpeg::findStreams(ctx, path, interrupt, &latePicture);
    if (interrupt.fired()) {
        err = failure(interrupt, ProbeError::TimedOut);
        return {};
    }
    if (!found && ctx->nb_streams == 0) {
        err = ProbeError::NotMedia;
        return {};
    }
    if (indexPointsPastEnd(ctx.get(), fileSize)) {
        err = ProbeError::Truncated;
        return {};
    }

    auto info = std::make_shared<ZQMediaFileInfo>();
    info->mediaFileName = path;
    info->formatName = QString::fromLatin1(ctx->iformat->name);
    info->formatLongName = QString::fromUtf8(ctx->iformat->long_name ? ctx->iformat->long_name : "");
    info->fileSize = fileSize;
    info->latePicture = latePicture;

    double length = timeLineLength(ctx.get(), interrupt);
    if (length <= 0) {
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream *st = ctx->streams[i];
            if (st->duration > 0 && st->duration != AV_NOPTS_VALUE)
                length = std::max(length, double(st->duration) * av_q2d(st->time_base));
        }
    }
    info->duration = length;
    if (const std::int64_t start = FFmpeg::timeLineStart(*ctx); start != AV_NOPTS_VALUE) {
        info->startTime = double(start) / AV_TIME_BASE;
        if (ctx->start_time != AV_NOPTS_VALUE)
            info->leadIn = std::max(0.0, double(start - ctx->start_time) / AV_TIME_BASE);
    }
    // A length estimated from the timestamps stops short of the end (see packetsEnd).
    if (ctx->start_time != AV_NOPTS_VALUE && ctx->duration_estimation_method == AVFMT_DURATION_FROM_PTS && length > 0)
        info->packetsEnd = readEnd(ctx.get(), length, interrupt).value_or(0.0);
    info->bitrate = ctx->bit_rate > 0 ? ctx->bit_rate : (length > 0 ? std::int64_t(fileSize * 8 / length) : 0);

    const AVDictionaryEntry *entry = nullptr;
    while ((entry = av_dict_get(ctx->metadata, "", entry, AV_DICT_IGNORE_SUFFIX)))
        info->tags.insert(QString::fromUtf8(entry->key).toLower(), QString::fromUtf8(entry->value));
    const QString created = info->tags.value(QStringLiteral("creation_time")).toString();
    if (!created.isEmpty())
        info->createAt = QDateTime::fromString(created, Qt::ISODateWithMs);
    if (!info->createAt.isValid()) {
        // Without a recorded time the file's own time stands for it: its modification time, which a
        // camera sets when it writes the clip and which copies that keep times carry over (the birth
        // time of a copy is the time of the copy).
        info->createAt = file.lastModified().isValid() ? file.lastModified() : file.birthTime();
    }

    // An item's time line runs from the first picture: what lies before it (a sound or a subtitle
    // stamped ahead) is no part of the item's length.
    const double lineLength = std::max(0.0, length - info->leadIn);
    if (ctx->nb_programs > 1) {
        for (unsigned p = 0; p < ctx->nb_programs; ++p) {
            const AVProgram *program = ctx->programs[p];
            QList<int> indexes;
            for (unsigned i = 0; i < program->nb_stream_indexes; ++i)
                indexes << int(program->stream_index[i]);
            ZQProgramInfo built = buildProgram(ctx.get(), indexes, program->id, lineLength, info->bitrate);
            if (built.hasStreams())
                info->programInfos << built;
        }
    } else {
        QList<int> indexes;
        for (unsigned i = 0; i < ctx->nb_streams; ++i)
            indexes << int(i);
        const int id = ctx->nb_programs == 1 ? ctx->programs[0]->id : 0;
        ZQProgramInfo built = buildProgram(ctx.get(), indexes, id, lineLength, info->bitrate);
        if (built.hasStreams())
            info->programInfos << built;
    }
    if (info->programInfos.isEmpty()) {
        err = ProbeError::NotMedia;
        return {};
    }
    return info;
}

IM_MediaItemList itemsForFile(const ZQMediaFileInfoPtr &info)
{
    IM_MediaItemList items;
    if (!info)
        return items;
    if (info->isDVD()) {
        const auto ifo = std::static_pointer_cast<const ZQIFOFileInfo>(info);
        for (const auto &program : info->programInfos) {
            auto title = IM_MediaItem::create(program, info);
            const QString titleDst = title->dstTitle();
            for (const auto &chapter : program.chapters) {
                ZQProgramInfo part = program;
                part.startTime = chapter.start;
                part.mediaLength = chapter.length;
                part.chapters.clear();
                auto child = IM_MediaItem::create(part, info, true);
                child->setDisplayName(QStringLiteral("Chapter %1").arg(chapter.number));
                child->setDstTitle(QStringLiteral("%1_Chapter%2").arg(titleDst).arg(chapter.number));
                title->addChild(child);
            }
            items << title;
        }
        return items;
    }
    for (const auto &program : info->programInfos)
        items << IM_MediaItem::create(program, info);
    return items;
}

} // namespace MediaProbe
