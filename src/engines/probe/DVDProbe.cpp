/*
 * Describes a DVD in the probe's own records, mostly from the disc's title tables. probeDVD opens
 * the disc, turns each wanted title into a program with programFromTitle and, if asked, lets
 * analyseTitle refine that program from the title's data. Streams of the two sources are paired by
 * their MPEG-PS id, so the ids set from the tables must equal those FFmpeg reports. The tables
 * come first so that an analysis cut short still leaves a usable program; completeVideoRate comes
 * after the analysis because it needs the audio rates found there.
 */
#include "DVDDisc.h"
#include "FourCC.h"
#include "IM_Logger.h"
#include "MediaProbe.h"
#include "VolumeSpace.h"
#include "WideString.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace MediaProbe {

namespace {

// A volume that cannot be queried counts as writable.
bool onReadOnlyVolume(const QString &path)
{
    const std::optional<VolumeSpace> volume = volumeSpace(path);
    return volume && volume->readOnly;
}

// An image counts with its own file size, a folder with the sum of all files at any depth below
// the root.
std::int64_t sourceSize(const DVDDisc &disc)
{
    const QFileInfo root(disc.rootPath());
    if (root.isFile())
        return root.size();
    std::int64_t total = 0;
    QDirIterator it(disc.rootPath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

ZQProgramInfo programFromTitle(const DVDDisc::Title &title)
{
    ZQProgramInfo program;
    program.ID = title.number;
    program.mediaLength = title.length;
    program.title = QStringLiteral("Title %1").arg(title.number);
    for (const auto &c : title.chapters)
        program.chapters << ZQChapterInfo {c.number, c.start, c.length};
    std::int64_t sectors = 0;
    // Both ends of a cell belong to it, hence the + 1: sectors 100 to 149 are 50 sectors. Widening
    // first keeps the arithmetic out of 32 bits.
    for (const auto &cell : title.cells)
        sectors += std::int64_t(cell.lastSector) - cell.firstSector + 1;
    // The rate covers everything multiplexed into the cells, not only the picture: 2,000,000
    // sectors over 6000 s give about 5.46 Mbit/s. A title without a length gets no rate, which
    // also avoids dividing by zero.
    if (title.length > 0)
        program.bitrate = std::int64_t(double(sectors) * 2048 * 8 / title.length);

    ZQStreamInfo video;
    video.kind = ZQStreamInfo::Kind::Video;
    // The id FFmpeg gives the first MPEG video stream of a program stream; analyseTitle finds the
    // picture by it.
    video.ID = 0x1e0;
    video.fourCC = FFmpeg::fourCCForCodec(title.videoCodec, 0);
    video.codecName = QString::fromLatin1(avcodec_get_name(title.videoCodec));
    video.duration = title.length;
    video.isDefault = true;
    auto &v = video.videoSrcInfo;
    v.width = v.codedWidth = title.width;
    v.height = v.codedHeight = title.height;
    v.frameRate = title.frameRate;
    // Pixel shape that gives the disc's 4:3 or 16:9 picture.
    const int dar = title.wide ? 16 : 4;
    const int darDen = title.wide ? 9 : 3;
    AVRational sar;
    // Pixel aspect = picture aspect * height / width. A wide 720x576 title gives 16 * 576 / (9 *
    // 720) = 64/45, a 4:3 one 16/15.
    av_reduce(&sar.num, &sar.den, std::int64_t(dar) * title.height, std::int64_t(darDen) * title.width, 1 << 16);
    v.sarNum = sar.num;
    v.sarDen = sar.den;
    program.videoStreamInfos << video;

    for (const auto &track : title.audio) {
        ZQStreamInfo a;
        a.kind = ZQStreamInfo::Kind::Audio;
        a.ID = track.streamId;
        a.fourCC = FFmpeg::fourCCForCodec(track.codec, 0);
        a.codecName = QString::fromLatin1(avcodec_get_name(track.codec));
        a.languageDesc = track.language;
        a.duration = title.length;
        a.audioInfo.channels = track.channels;
        a.audioInfo.sampleRate = track.sampleRate;
        program.audioStreamInfos << a;
    }
    for (const auto &track : title.subpictures) {
        ZQStreamInfo s;
        s.kind = ZQStreamInfo::Kind::Subtitle;
        s.ID = track.streamId;
        s.fourCC = FFmpeg::fourCCForCodec(AV_CODEC_ID_DVD_SUBTITLE, 0);
        s.codecName = QStringLiteral("dvd_subtitle");
        s.languageDesc = track.language;
        program.subPicStreamInfos << s;
    }
    return program;
}

// Reads the start of the title's VOB data with FFmpeg and completes the streams from the IFO files
// with what only the data tells: bit rates, exact rates and channel counts.
bool analyseTitle(DVDDisc &disc, const DVDDisc::Title &title, ZQProgramInfo &program, const Limits &limits)
{
    FFmpeg::Interrupt interrupt(limits);
    // Declared before the context so that it is destroyed after it: the demuxer reads through this
    // stream until it closes.
    DVDDisc::TitleStream stream(disc, title, interrupt);
    auto ctx = DVDDisc::openTitle(stream, interrupt);
    // False means only that the interrupt fired. A title FFmpeg cannot open keeps its table values
    // and does not stop the analysis of later titles.
    if (!ctx)
        return !interrupt.fired();
    // The stream parameters show in the first second; a disc in a slow drive should not be read more.
    ctx->probesize = 1024 * 1024;
    ctx->max_analyze_duration = AV_TIME_BASE;
    // The result is not needed: whatever parameters were found are used below, each behind its own
    // check.
    avformat_find_stream_info(ctx.get(), nullptr);
    // Leaving before the loop keeps the program purely as the tables gave it, with no half-updated
    // streams.
    if (interrupt.fired())
        return false;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *st = ctx->streams[i];
        const AVCodecParameters *p = st->codecpar;
        ZQStreamInfo *match = nullptr;
        // Subpictures are not searched, so they keep their table values; a stream in the data that
        // the tables do not list is skipped.
        for (auto *list : {&program.videoStreamInfos, &program.audioStreamInfos}) {
            for (auto &s : *list) {
                if (s.ID == st->id)
                    match = &s;
            }
        }
        if (!match)
            continue;
        match->index = st->index;
        if (p->bit_rate > 0)
            match->bitRate = p->bit_rate;
        if (p->codec_id != AV_CODEC_ID_NONE) {
            match->fourCC = FFmpeg::fourCCForCodec(p->codec_id, 0);
            match->codecName = QString::fromLatin1(avcodec_get_name(p->codec_id));
        }
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            // The average rate is preferred, with the base rate as fallback; the denominator check
            // keeps av_q2d from dividing by zero.
            AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                match->videoSrcInfo.frameRate = av_q2d(rate);
            // The format is -1 while unknown.
            if (p->format >= 0)
                match->videoSrcInfo.pixelFormat = QString::fromLatin1(av_get_pix_fmt_name(AVPixelFormat(p->format)));
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            if (p->sample_rate > 0)
                match->audioInfo.sampleRate = p->sample_rate;
            if (p->ch_layout.nb_channels > 0)
                match->audioInfo.channels = p->ch_layout.nb_channels;
        }
    }
    return true;
}

// MPEG-2 on a disc rarely states its rate: the picture gets what the title's data rate leaves.
void completeVideoRate(ZQProgramInfo &program)
{
    for (auto &video : program.videoStreamInfos) {
        // A rate found by the analysis stays. Otherwise, with 6,000,000 bit/s in all and audio at
        // 448,000 and 192,000, the picture gets 5,360,000.
        if (video.bitRate > 0 || program.bitrate <= 0)
            continue;
        std::int64_t rest = program.bitrate;
        // An audio stream of unknown rate subtracts nothing, so its share, like that of
        // subpictures and multiplexing, ends up in the picture's rate.
        for (const auto &a : program.audioStreamInfos)
            rest -= a.bitRate;
        if (rest > 0)
            video.bitRate = rest;
    }
}

} // namespace

std::shared_ptr<const ZQIFOFileInfo> probeDVD(const QString &path, const Limits &limits, ProbeError *error,
                                              bool analyseStreams)
{
    ProbeError dummy;
    ProbeError &err = error ? *error : dummy;
    err = ProbeError::None;
    FFmpeg::initialise();

    const QFileInfo file(path);
    if (!file.exists()) {
        err = ProbeError::NotFound;
        return {};
    }
    if (file.isFile() && !file.isReadable()) {
        err = ProbeError::NotReadable;
        return {};
    }
    // The limit counts code points, not QString's UTF-16 units, so a character outside the BMP
    // counts once.
    if (codePointCount(path) > std::size_t(MediaInfo::kMaxPathLength)) {
        err = ProbeError::PathTooLong;
        return {};
    }
    auto disc = DVDDisc::open(path);
    if (!disc) {
        err = ProbeError::NotMedia;
        return {};
    }
    if (limits.cancel && limits.cancel->load()) {
        err = ProbeError::Cancelled;
        return {};
    }

    auto info = std::make_shared<ZQIFOFileInfo>();
    info->mediaFileName = path;
    info->dvdPath = path;
    info->rootPath = disc->rootPath();
    info->isISO = disc->isISO();
    // An image never counts as a disc, even when it lies on a read-only volume.
    info->isDiskDVD = !disc->isISO() && onReadOnlyVolume(disc->rootPath());
    info->volumeName = disc->volumeName();
    info->formatName = QStringLiteral("dvd");
    info->formatLongName = QStringLiteral("DVD-Video");
    info->fileSize = sourceSize(*disc);
    info->createAt = QFileInfo(disc->rootPath()).lastModified();

    // An IFO or BUP file of one title set limits the result to that set; 0 keeps all titles.
    const int onlySet = QFileInfo(path).isFile() ? DVDDisc::titleSetOfPath(path) : 0;
    // Below any real length, so that even a title of length 0 can become the main one.
    double longest = -1;
    for (const auto &title : disc->titles()) {
        if (onlySet > 0 && title.titleSet != onlySet)
            continue;
        info->titles << ZQIFOFileInfo::Title {title.number, title.titleSet, title.titleInSet, title.angleCount,
                                              title.length};
        ZQProgramInfo program = programFromTitle(title);
        // Once analyseStreams is cleared below, the remaining titles skip the data and use the
        // tables alone.
        if (analyseStreams && !analyseTitle(*disc, title, program, limits)) {
            // The interrupt fires for a cancel as well as for the time limit; only a cancel
            // discards the titles gathered so far.
            if (limits.cancel && limits.cancel->load()) {
                err = ProbeError::Cancelled;
                return {};
            }
            // Out of time (a slow drive, a disc of many titles): the IFO files already told the
            // titles, tracks and languages, so the disc still loads without the remaining details.
            IM_Logger::info(QStringLiteral("MediaProbe: %1: stream analysis stopped at title %2 (time limit)")
                                .arg(path)
                                .arg(title.number));
            analyseStreams = false;
        }
        completeVideoRate(program);
        describeStreams(program);
        info->programInfos << program;
        // The disc's duration is that of its longest title, not the sum.
        info->duration = std::max(info->duration, title.length);
        // The strict comparison lets the first of equally long titles win: lengths 300, 5400, 5400
        // make the second title the main one.
        if (title.length > longest) {
            longest = title.length;
            info->mainTitle = title.number;
        }
    }
    // Reached when the disc lists no titles or none belongs to the title set asked for.
    if (info->programInfos.isEmpty()) {
        err = ProbeError::NotMedia;
        return {};
    }
    // Unlike a program's rate, this one spreads the size of the whole source over the longest
    // title.
    if (info->duration > 0)
        info->bitrate = std::int64_t(double(info->fileSize) * 8 / info->duration);
    return info;
}

} // namespace MediaProbe
