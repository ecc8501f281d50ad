#include "ConvertArgumentBuilder.h"

#include "CodecTable.h"
#include "EditFilterBuilder.h"
#include "EncFormatMgr.h"
#include "FFmpegCapabilities.h"
#include "FFmpegSupport.h"
#include "FileNameBytes.h"
#include "FourCC.h"
#include "IM_CheckEncodeParam.h"
#include "IM_Logger.h"
#include "IM_MediaItem.h"
#include "LosslessDecision.h"
#include "OutputTags.h"
#include "SourceClock.h"
#include "StereoLayout.h"
#include "WideString.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr double kTimeEpsilon = 1e-3;

// One piece of the output: a stretch of one source.
struct Segment
{
    const IM_MediaItem *item = nullptr;
    double start = 0; // seconds in the source file (the item's begin included)
    double length = 0;
    bool whole = false; // the whole item: no seeking
    double itemStart = 0; // where the piece starts in the item's own time line
};

QString num(double value)
{
    return QString::number(value, 'f', 6);
}

bool isTextSubtitle(std::uint32_t fourCC)
{
    static const QStringList text {QStringLiteral("SRT"), QStringLiteral("ASS"), QStringLiteral("TX3G"),
                                   QStringLiteral("VTT"), QStringLiteral("SAMI")};
    return text.contains(FourCCToString(fourCC));
}

// A kept styled text stream (ASS) that the container takes as it is, styles and all.
bool keptStyled(const ContainerSpec &container, const ZQStreamInfo &sub)
{
    return container.textSubtitleEncoder == QLatin1String("copy") && FourCCToString(sub.fourCC) == QLatin1String("ASS");
}

// A kept subtitle stream the container can hold: any where it copies subtitles as they are, text
// ones where it converts them to its own text codec. A file's streams are named by their index, a
// disc title's subpictures by their id (see DVDTitleInput::subpictureIds).
bool carriesSubtitle(const ContainerSpec &container, const ZQStreamInfo &sub, bool disc = false)
{
    if ((disc ? sub.ID < 0x20 || sub.ID > 0x3f : sub.index < 0) || container.textSubtitleEncoder.isEmpty())
        return false;
    return container.textSubtitleEncoder == QLatin1String("copy") || isTextSubtitle(sub.fourCC);
}

// The containers of the ISO family keep an edit list: pictures a copy takes along ahead of the first
// one shown stay hidden there.
bool keepsEditList(const ContainerSpec &container)
{
    return container.canMoveIndexToFront;
}

QString layoutFor(int channels)
{
    switch (channels) {
    case 1:
        return QStringLiteral("mono");
    case 2:
        return QStringLiteral("stereo");
    case 3:
        return QStringLiteral("2.1");
    case 4:
        return QStringLiteral("quad");
    case 5:
        return QStringLiteral("5.0");
    case 6:
        return QStringLiteral("5.1");
    case 7:
        return QStringLiteral("6.1");
    default:
        return QStringLiteral("7.1");
    }
}

// A replacement sound keeps its own channels: the record's count is the source track's unless the
// format fixes one, and then it is the most the output takes. The layouts a replacement may keep,
// for a filter that leaves a sound within them as it is and brings any other to the nearest.
QString replacementLayouts(const tagEncodeParamEx &p, const AudioCodecSpec &spec)
{
    std::vector<int> counts = spec.channelCounts;
    if (counts.empty())
        counts = {1, 2, 3, 4, 5, 6, 7, 8};
    const int most = IsAutomaticOfEncParam(&p, EncAutoBit::Channels) ? *std::max_element(counts.cbegin(), counts.cend())
                                                                     : p.AudioParam.AudioChnanel;
    QStringList layouts;
    for (const int count : counts) {
        if (count >= 1 && count <= most)
            layouts << layoutFor(count);
    }
    if (layouts.isEmpty())
        layouts << layoutFor(std::max(1, p.AudioParam.AudioChnanel));
    return QStringLiteral("aformat=channel_layouts=") + layouts.join(QLatin1Char('|'));
}

// The file a source is read from; DVD titles and chapters are read from pipes instead.
QString inputPathOf(const IM_MediaItem &item)
{
    return item.mediaPath();
}

// A merge parent joins its children; the children of a DVD title are its chapters, which the title
// holds whole.
bool joinsChildren(const IM_MediaItem &item)
{
    return item.isGroup() && !item.isDVDTitle();
}

// Stream specifiers inside one input.
QString videoSpecifier(const IM_MediaItem &item)
{
    if (item.ifoFileInfo())
        return QStringLiteral("v:0");
    const auto *stream = LosslessDecision::selectedVideoStream(item);
    return stream && stream->index >= 0 ? QString::number(stream->index) : QStringLiteral("v:0");
}

QString audioSpecifier(const IM_MediaItem &item, const ZQStreamInfo *stream)
{
    if (!stream)
        return QStringLiteral("a:0");
    if (item.ifoFileInfo())
        return QStringLiteral("i:%1").arg(stream->ID);
    return stream->index >= 0 ? QString::number(stream->index) : QStringLiteral("a:0");
}

bool itemHasVideo(const IM_MediaItem &item)
{
    return item.hasVideo();
}

// The file whose sound replaces the item's own, or empty when the item keeps its sound.
QString replacementAudioOf(const IM_MediaItem &item)
{
    const MediaInfo &info = item.mediaInfo();
    return info.keepOriginalAudio ? QString() : info.replacementAudioPath();
}

bool itemHasAudio(const IM_MediaItem &item)
{
    return (item.hasAudio() && item.indexOfSelectedAudioStream() >= 0) || !replacementAudioOf(item).isEmpty();
}

QList<Segment> segmentsOf(const IM_MediaItem &item)
{
    // A DVD chapter's data is fed from the chapter's own first cell: its time line starts there.
    const double origin = item.ifoFileInfo() ? 0.0 : item.begin();
    QList<Segment> list;
    for (const auto &section : item.trimSections()) {
        if (section && section->length() > kTimeEpsilon)
            list.append({&item, origin + section->start(), section->length(), false, section->start()});
    }
    if (list.isEmpty()) {
        list.append({&item, origin, item.length(), origin <= 0, 0.0});
    } else if (list.size() == 1 && list.first().start - origin < kTimeEpsilon
               && std::fabs(list.first().length - item.length()) < kTimeEpsilon) {
        list.first().whole = origin <= 0;
    }
    return list;
}

// Where a file's time line starts (its first picture): a time on it is this far into its streams' clocks.
double fileStartOf(const IM_MediaItem &item)
{
    const auto file = item.mediaFileInfo();
    return file ? file->startTime : 0.0;
}

// How far a file's time line starts after its earliest timestamp, from which ffmpeg counts a seek and
// the times it reads without -copyts: a transport stream's subtitles or a primed sound may lead the
// first picture.
double leadInOf(const IM_MediaItem &item)
{
    const auto file = item.mediaFileInfo();
    return file && !item.ifoFileInfo() ? file->leadIn : 0.0;
}

// The input options that let ffmpeg find a picture that starts late in its file, as the probe found it.
QStringList streamSearchOf(const IM_MediaItem &item)
{
    const auto file = item.mediaFileInfo();
    return file && file->latePicture && !item.ifoFileInfo() ? FFmpeg::latePictureOptions() : QStringList();
}

// Seconds of a piece that a source's stream covers, by the times the source states; the whole piece
// where it states none.
double coveredOf(const Segment &s, const ZQStreamInfo *stream)
{
    if (!stream || !(stream->duration > 0) || s.item->ifoFileInfo())
        return s.length;
    const double offset = stream->startOffset - leadInOf(*s.item);
    const double from = std::max(s.start, offset);
    const double to = std::min(s.start + s.length, offset + stream->duration);
    return std::max(0.0, to - from);
}

// Containers without an index are sought by guessing from their timestamps, and ffmpeg may land a
// few frames past the point asked for; such a piece is sought this far ahead of its start and cut
// exactly by its own filters.
double seekLeadOf(const IM_MediaItem &item)
{
    const auto file = item.mediaFileInfo();
    if (!file)
        return 0;
    static const QStringList guessed {QStringLiteral("mpeg"), QStringLiteral("mpegts"), QStringLiteral("mpegvideo")};
    return guessed.contains(file->formatName) ? 3.0 : 0.0;
}

// A piece of a source holds exactly the pictures whose times lie in it (its start included, its end
// not), a picture's time being its place on the source's frame grid: the first picture's time and one
// frame for each after it. Its sound runs from the time its first picture is shown to the time the
// picture after its last would be, so that at every join the picture and sound start together and
// neither is padded; on the grid this is within one frame of the piece's own bounds. Without pictures
// the sound takes the piece's bounds. Times are on the file's time line.
struct PieceSpan
{
    double start = 0;
    double end = 0;
};

// The grid of a piece's pictures; none without pictures or a known rate.
struct FrameGrid
{
    double first = 0;
    double rate = 0;

    // The first frame at or after t; a thousandth of a frame absorbs rounding of times on the grid.
    double frameAtOrAfter(double t) const { return first + std::max(0.0, std::ceil((t - first) * rate - 1e-3)) / rate; }
};

// A picture at a variable rate has no grid: its own time is its place, and the piece runs from its
// bounds (see variableRateOf).
std::optional<FrameGrid> frameGridOf(const Segment &s)
{
    const ZQStreamInfo *video = LosslessDecision::selectedVideoStream(*s.item);
    const double rate = video ? video->videoSrcInfo.frameRate : 0;
    if (!video || rate <= 0 || video->videoSrcInfo.variableRate)
        return std::nullopt;
    return FrameGrid {video->startOffset - leadInOf(*s.item), rate};
}

PieceSpan soundSpanOf(const Segment &s, bool withPicture)
{
    const PieceSpan bounds {s.start, s.start + s.length};
    const std::optional<FrameGrid> grid = withPicture ? frameGridOf(s) : std::nullopt;
    if (!grid)
        return bounds;
    return {grid->frameAtOrAfter(bounds.start), grid->frameAtOrAfter(bounds.end)};
}

// Where the filters cut a piece's picture so that it holds the frames its sound and length count
// (see soundSpanOf): half a frame before the first frame on the grid at or after each bound. A frame
// is thus taken or left by its place on the grid, not by its stored stamp, which a container may keep
// rounded (to whole milliseconds in Matroska) or a little off the grid, and which may then fall on the
// other side of a bound that lies between it and the frame's time.
// Whether a piece's picture comes at a variable rate. Such a piece holds the pictures whose own
// times lie in its bounds, its sound runs over the bounds themselves, and each picture stays at its
// time from the piece's start: the first one shows where it lies after the start, beside its sound.
bool variableRateOf(const Segment &s)
{
    const ZQStreamInfo *video = LosslessDecision::selectedVideoStream(*s.item);
    return video && video->videoSrcInfo.variableRate;
}

PieceSpan pictureSpanOf(const Segment &s)
{
    const std::optional<FrameGrid> grid = frameGridOf(s);
    if (!grid)
        return {s.start, s.start + s.length};
    const double half = 0.5 / grid->rate;
    return {grid->frameAtOrAfter(s.start) - half, grid->frameAtOrAfter(s.start + s.length) - half};
}

QString speedPreset(int speed)
{
    switch (speed) {
    case 1:
        return QStringLiteral("fast");
    case 2:
        return QStringLiteral("veryfast");
    case 3:
        return QStringLiteral("ultrafast");
    case 4:
        return QStringLiteral("slow");
    default:
        return QStringLiteral("medium");
    }
}

QString pixelFormatFor(const VideoCodecSpec &spec, const tagEncodeParamEx &p)
{
    if (spec.fourCC == QLatin1String("DVSD"))
        return p.VideoParam.VideoHeight == 480 ? QStringLiteral("yuv411p") : QStringLiteral("yuv420p");
    return spec.pixelFormat.isEmpty() ? QStringLiteral("yuv420p") : spec.pixelFormat;
}

// VP9 tile columns (as a power of two) for a picture width: as many as keep each tile at least 256
// pixels wide, at most 16.
int vp9TileColumns(int width)
{
    int log2 = 0;
    while (log2 < 4 && (width >> (log2 + 1)) >= 256)
        ++log2;
    return log2;
}

void appendVideoCodecArgs(QStringList &args, const VideoCodecSpec &spec, const QString &encoder,
                          const tagEncodeParamEx &p, const QString &container)
{
    const auto &v = p.VideoParam;
    args << QStringLiteral("-c:v") << encoder;
    const bool rated = spec.maxBitrate > 0 && v.VideoBitrate > 0;
    const bool quality = v.VideoQuality > 0;
    if (encoder == QLatin1String("libx264") || encoder == QLatin1String("libx265")) {
        args << QStringLiteral("-preset") << speedPreset(v.VideoEncodeSpeed);
        if (encoder == QLatin1String("libx264")) {
            if (v.CodecParam.Profile == 66)
                args << QStringLiteral("-profile:v") << QStringLiteral("baseline");
            else if (v.CodecParam.Profile == 77)
                args << QStringLiteral("-profile:v") << QStringLiteral("main");
            else if (v.CodecParam.Profile == 100)
                args << QStringLiteral("-profile:v") << QStringLiteral("high");
            if (v.CodecParam.Level > 0)
                args << QStringLiteral("-level:v") << QString::number(v.CodecParam.Level / 10.0, 'f', 1);
        } else {
            args << QStringLiteral("-x265-params") << QStringLiteral("log-level=error");
        }
    } else if (encoder == QLatin1String("libvpx-vp9")) {
        // Measured at an HD MP4's size against x264's medium preset on the same two cores (1080p30):
        // libvpx's one-pass "good" mode at cpu-used 4 is 4.6 dB ahead on a grainy picture and 0.16 dB
        // behind on a clean one, in 1.5-1.9 times the time; cpu-used 3 matches its PSNR on the clean one
        // (not quite its SSIM) but takes up to 2.2 times as long, and even cpu-used 2 (2.3-3 times)
        // stays just under its SSIM. Real time is the least efficient per byte. Two passes cost more
        // than twice the time, and on a clip of seconds their rate control spends the bits early.
        // Rows are encoded in parallel and the picture is cut into tiles of at least 256 pixels, so the
        // encoder uses the cores present. One pass makes no alternate reference frames, so libvpx's
        // look-ahead only costs time: without it the stream is the same, a tenth to a fifth sooner.
        // The good mode's cpu-used 5 is slower than its 4, so "Fast" takes the real-time mode at 5
        // (about x264's time, 2.3 dB behind on the clean picture); the fastest settings take real
        // time at 8, "Slow" searches harder.
        const int speed = v.VideoEncodeSpeed;
        const bool fastest = speed == 3 || speed == 2;
        const bool realTime = fastest || speed == 1;
        args << QStringLiteral("-deadline") << (realTime ? QStringLiteral("realtime") : QStringLiteral("good"))
             << QStringLiteral("-cpu-used")
             << (fastest          ? QStringLiteral("8")
                     : speed == 4 ? QStringLiteral("2")
                     : speed == 1 ? QStringLiteral("5")
                                  : QStringLiteral("4"))
             << QStringLiteral("-row-mt") << QStringLiteral("1") << QStringLiteral("-tile-columns")
             << QString::number(vp9TileColumns(v.VideoWidth));
        if (!realTime)
            args << QStringLiteral("-lag-in-frames") << QStringLiteral("0");
        if (quality)
            args << QStringLiteral("-crf") << QString::number(v.VideoQuality) << QStringLiteral("-b:v")
                 << QStringLiteral("0");
    } else if (encoder.startsWith(QLatin1String("libvpx"))) {
        const bool fastest = v.VideoEncodeSpeed == 3 || v.VideoEncodeSpeed == 2;
        args << QStringLiteral("-deadline") << (fastest ? QStringLiteral("realtime") : QStringLiteral("good"))
             << QStringLiteral("-cpu-used") << (fastest ? QStringLiteral("8") : QStringLiteral("4"));
        if (quality)
            args << QStringLiteral("-crf") << QString::number(v.VideoQuality) << QStringLiteral("-b:v")
                 << QStringLiteral("0");
    } else if (encoder == QLatin1String("libsvtav1")) {
        static const char *presets[] = {"8", "10", "11", "12", "6"};
        args << QStringLiteral("-preset") << QString::fromLatin1(presets[std::clamp(v.VideoEncodeSpeed, 0, 4)]);
    } else if (encoder == QLatin1String("libaom-av1")) {
        args << QStringLiteral("-cpu-used") << QStringLiteral("8") << QStringLiteral("-row-mt") << QStringLiteral("1");
    } else if (encoder == QLatin1String("prores_ks")) {
        args << QStringLiteral("-profile:v") << QString::number(std::max(0, spec.profileFlavour));
    } else if (encoder == QLatin1String("dnxhd")) {
        args << QStringLiteral("-profile:v") << QStringLiteral("dnxhr_sq");
    }
    if (quality
        && (encoder == QLatin1String("libx264") || encoder == QLatin1String("libx265")
            || encoder == QLatin1String("libsvtav1") || encoder == QLatin1String("libaom-av1"))) {
        args << QStringLiteral("-crf") << QString::number(v.VideoQuality);
    } else if (rated && encoder.startsWith(QLatin1String("libvpx"))) {
        // libvpx's one-pass rate control spends well under the asked rate (0.6-0.7 of it at 8 Mb/s on a
        // 1080p picture) except in its constant-rate mode, which comes within a few percent of it:
        // the row's size estimate holds, and the picture gets the bits the format means it to have.
        if (!quality) {
            const QString rate = QString::number(v.VideoBitrate);
            args << QStringLiteral("-b:v") << rate << QStringLiteral("-minrate") << rate << QStringLiteral("-maxrate")
                 << rate << QStringLiteral("-bufsize") << rate;
        }
    } else if (rated) {
        args << QStringLiteral("-b:v") << QString::number(v.VideoBitrate);
        if (v.VideoRateMode && v.VideoRateBound > v.VideoBitrate)
            args << QStringLiteral("-maxrate") << QString::number(v.VideoRateBound) << QStringLiteral("-bufsize")
                 << QString::number(qint64(v.VideoRateBound) * 2);
    }
    if (v.VideoKeyInterval > 0)
        args << QStringLiteral("-g") << QString::number(v.VideoKeyInterval);
    if (v.VideoThreads > 0)
        args << QStringLiteral("-threads:v") << QString::number(v.VideoThreads);
    if (spec.fourCC == QLatin1String("HEVC")
        && (container == QLatin1String("MMP4") || container == QLatin1String("MMOV")
            || container == QLatin1String("MM4V")))
        args << QStringLiteral("-tag:v") << QStringLiteral("hvc1");
    if (spec.fourCC == QLatin1String("XVID") && container == QLatin1String("MAVI"))
        args << QStringLiteral("-vtag") << QStringLiteral("XVID");
}

QString audioEncoderFor(const AudioCodecSpec &spec, const tagEncodeParamEx &p, const QString &container)
{
    if (spec.fourCC == QLatin1String("PCM")) {
        const bool wide = p.AudioParam.AudioBitsPerSample == 24;
        const bool bigEndian = container == QLatin1String("MAIF");
        return QStringLiteral("pcm_s%1%2")
            .arg(wide ? 24 : 16)
            .arg(bigEndian ? QStringLiteral("be") : QStringLiteral("le"));
    }
    return FFmpegCapabilities::firstAvailable(spec.encoders);
}

// With `ownChannels`, the stream keeps the channels it comes with (a filter bounds them).
void appendAudioCodecArgs(QStringList &args, const QString &streamSuffix, const AudioCodecSpec &spec,
                          const QString &encoder, const tagEncodeParamEx &p, bool ownChannels = false)
{
    const auto &a = p.AudioParam;
    args << QStringLiteral("-c:a") + streamSuffix << encoder;
    // "-ar" and "-ac" name their stream by kind as well: "-ar:a:0" (a bare ":0" is the first stream).
    if (a.AudioSampleRate > 0)
        args << QStringLiteral("-ar:a") + streamSuffix << QString::number(a.AudioSampleRate);
    if (a.AudioChnanel > 0 && !ownChannels)
        args << QStringLiteral("-ac:a") + streamSuffix << QString::number(a.AudioChnanel);
    if (spec.maxBitrate > 0 && a.AudioBitrate > 0)
        args << QStringLiteral("-b:a") + streamSuffix << QString::number(a.AudioBitrate);
}

// A stream's own properties go with it whatever becomes of the file's tags: its language and title,
// and (for a stream made by a filter, which ffmpeg cannot trace to a source stream) whether it is the
// default of its kind. A stream mapped from an input keeps its dispositions by itself.
void appendStreamProperties(QStringList &args, const QString &spec, const ZQStreamInfo *stream, bool fromFilter)
{
    if (!stream)
        return;
    if (!stream->languageDesc.isEmpty())
        args << QStringLiteral("-metadata:s:") + spec << QStringLiteral("language=") + stream->languageDesc;
    if (!stream->streamName.isEmpty())
        args << QStringLiteral("-metadata:s:") + spec << QStringLiteral("title=") + stream->streamName;
    if (fromFilter)
        args << QStringLiteral("-disposition:") + spec
             << (stream->isDefault ? QStringLiteral("default") : QStringLiteral("0"));
}

// "Keep Media Metadata" governs the file's tags (title, artist, dates...); the streams' tags are
// written by appendStreamProperties. The chapters' titles go with the chapters, whatever it says:
// only the file's and the streams' tags are left behind.
void appendMetadata(QStringList &args, const tagEncodeParamEx &p, bool keepSource)
{
    if (keepSource)
        args << QStringLiteral("-map_metadata") << QStringLiteral("0");
    else
        args << QStringLiteral("-map_metadata:g") << QStringLiteral("-1") << QStringLiteral("-map_metadata:s")
             << QStringLiteral("-1");
    const auto &m = p.MetaDataInfo;
    if (!m.hasMetadata)
        return;
    const auto tag = [&](const char *key, const QString &value) {
        if (!value.isEmpty())
            args << QStringLiteral("-metadata") << QLatin1String(key) + QLatin1Char('=') + value;
    };
    tag("title", WCharToString(m.title));
    tag("artist", WCharToString(m.artist));
    tag("album_artist", WCharToString(m.albumArtist));
    tag("album", WCharToString(m.album));
    tag("composer", WCharToString(m.composer));
    tag("genre", WCharToString(m.genre));
    tag("comment", WCharToString(m.comment));
    tag("copyright", WCharToString(m.copyright));
    if (m.year > 0)
        tag("date", QString::number(m.year));
    if (m.trackNumber > 0)
        tag("track",
            m.trackCount > 0 ? QStringLiteral("%1/%2").arg(m.trackNumber).arg(m.trackCount)
                             : QString::number(m.trackNumber));
    if (m.discNumber > 0)
        tag("disc",
            m.discCount > 0 ? QStringLiteral("%1/%2").arg(m.discNumber).arg(m.discCount)
                            : QString::number(m.discNumber));
}

// The picture filters of one source for an output of the record's size: the edits, then frame rate
// and pixel format. With `always`, the fitting and frame-rate steps are written even where the
// picture already matches (pieces that are joined must match). Without `frameRate`, the rate is left
// to a step after the chain.
QString pictureChain(const IM_MediaItem &item, const tagEncodeParamEx &p, const QString &pixelFormat, bool always,
                     const QString &subtitleFilter = {}, const QString &linkPrefix = QStringLiteral("wm"),
                     bool frameRate = true)
{
    const MediaInfo &info = item.mediaInfo();
    const auto &v = p.VideoParam;
    EditFilterOptions options;
    options.outputSize = QSize(v.VideoWidth, v.VideoHeight);
    options.burnSubtitles = false;
    options.alwaysFit = always;
    options.subtitleFilter = subtitleFilter;
    options.linkPrefix = linkPrefix;
    QStringList parts {EditFilterBuilder::videoChain(item, options)};
    if (frameRate && v.VideoFramerate > 0 && (always || std::fabs(v.VideoFramerate - info.frameRate) > 0.001))
        parts << QStringLiteral("fps=") + ConvertArgumentBuilder::rateText(v.VideoFramerate);
    if (!pixelFormat.isEmpty())
        parts << QStringLiteral("format=") + pixelFormat;
    parts.removeAll(QString());
    return parts.join(QLatin1Char(','));
}

QString escapeConcatPath(const QString &path)
{
    QString escaped = path;
    escaped.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

QString ConvertArgumentBuilder::unreadableVideoReason(const QString &sourcePath)
{
    return QStringLiteral("The video of %1 cannot be read: its picture stream may be damaged. Choose an audio "
                          "format to convert its sound alone")
        .arg(QFileInfo(sourcePath).fileName());
}

QString ConvertArgumentBuilder::rateText(double rate)
{
    const double snapped = LosslessDecision::snapFrameRate(rate);
    const struct
    {
        double value;
        const char *text;
    } exact[] = {{23.97602397, "24000/1001"},
                 {29.97002997, "30000/1001"},
                 {14.98501498, "15000/1001"},
                 {59.94005994, "60000/1001"}};
    for (const auto &e : exact) {
        if (std::fabs(snapped - e.value) < 1e-6 || std::fabs(rate - e.value) < 1e-4)
            return QString::fromLatin1(e.text);
    }
    return QString::number(rate, 'g', 8);
}

QString ConvertArgumentBuilder::temporaryPathFor(const QString &outputFile, const QString &tag)
{
    const QFileInfo info(outputFile);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString ending = QLatin1Char('.') + tag + QStringLiteral(".part") + suffix;
    // However long the output's name, the hidden name is one the file system takes, with room for the
    // suffix of a scratch file named after it (".ffconcat"): the title is cut at a character boundary.
    constexpr qsizetype kScratchRoom = 16;
    const qsizetype room = qsizetype(FileNameBytes::kNameMax) - kScratchRoom - 1 - ending.toUtf8().size();
    const std::string title = FileNameBytes::cutAtCharacter(info.completeBaseName().toUtf8().toStdString(),
                                                            std::size_t(std::max<qsizetype>(room, 0)));
    return info.absolutePath() + QStringLiteral("/.") + QString::fromStdString(title) + ending;
}

tagEncodeParamEx ConvertArgumentBuilder::effectiveParam(const IM_MediaItem &item)
{
    tagEncodeParamEx p;
    std::memcpy(&p, item.encodeParam(), sizeof p);
    // A merge takes the picture and sound of its first sources where its own record leaves them open.
    const IM_MediaItem *videoSource = &item;
    const IM_MediaItem *audioSource = &item;
    if (joinsChildren(item)) {
        videoSource = audioSource = nullptr;
        for (const auto &child : item.children()) {
            if (!videoSource && child && itemHasVideo(*child))
                videoSource = child.get();
            if (!audioSource && child && itemHasAudio(*child))
                audioSource = child.get();
        }
    }
    if (!videoSource || !itemHasVideo(*videoSource))
        p.VideoDisable = 1;
    if (!audioSource || !itemHasAudio(*audioSource))
        p.AudioDisable = 1;
    auto &v = p.VideoParam;
    if (!p.VideoDisable) {
        const MediaInfo &info = videoSource->mediaInfo();
        if (v.VideoWidth <= 0 || v.VideoHeight <= 0) {
            const QSize size = EditFilterBuilder::automaticOutputSize(*videoSource);
            v.VideoWidth = size.width();
            v.VideoHeight = size.height();
        }
        if (v.VideoFramerate <= 0)
            v.VideoFramerate = info.frameRate > 0 ? info.frameRate : 25.0;
    }
    auto &a = p.AudioParam;
    if (!p.AudioDisable) {
        const MediaInfo &info = audioSource->mediaInfo();
        if (a.AudioSampleRate <= 0)
            a.AudioSampleRate = info.sampleRate > 0 ? info.sampleRate : 44100;
        if (a.AudioChnanel <= 0)
            a.AudioChnanel = info.channels > 0 ? std::min(info.channels, 8) : 2;
    }
    IM_CheckEncodeParam::defaultCheckEncodeParam().checkInputParamforUserInputParamEX(&p);
    return p;
}

QString ConvertArgumentBuilder::videoFilterText(const IM_MediaItem &item, const tagEncodeParamEx &effective)
{
    const auto *spec = CodecTable::video(effective.VideoParam.VideoFourCC);
    return pictureChain(item, effective, spec ? pixelFormatFor(*spec, effective) : QString(), false);
}

namespace {

// One job being put together. The stages follow the ffmpeg command line: global options and the
// inputs; then for each output stream its map, its filters and its codec; then subtitles, metadata
// and the output itself. The picture and sound filter stages are where edits of a source (crop,
// effects, watermark, burnt-in subtitles, audio edits) join the chain.
class JobAssembly
{
public:
    Q_DISABLE_COPY_MOVE(JobAssembly)

    JobAssembly(const IM_MediaItem &item, const QString &outputFile, const ConvertOptions &options)
        : m_item(item)
        , m_outputFile(outputFile)
        , m_options(options)
        , m_tag(options.tag.isEmpty() ? QStringLiteral("vantiqa") : options.tag)
    {
        m_job.outputFile = outputFile;
        m_job.temporaryOutput = ConvertArgumentBuilder::temporaryPathFor(outputFile, m_tag);
    }

    // The decision alone, with nothing logged and no program asked about its encoders (libx264 is
    // taken to be there): whether the output's picture is the source's, copied whole or between a
    // trim's cuts.
    bool copiesPicture()
    {
        m_quiet = true;
        if (!readRecord())
            return false;
        collectPieces();
        decideBurnIn();
        weighSubpictures();
        if (!checkStereo())
            return false;
        decideCopies();
        decideShownStart();
        decideSmartCut();
        return m_hasVideo && (m_copyVideo || m_smartCut || m_copyMerge);
    }

    // The picture subtitle track to be burnt in, if any (see ConvertArgumentBuilder::subpictureRequests).
    QList<SubpictureTally::Request> subpictureRequests()
    {
        m_quiet = true;
        if (!readRecord())
            return {};
        collectPieces();
        decideBurnIn();
        return m_burn == Burn::Overlay ? QList<SubpictureTally::Request> {burnTrack()}
                                       : QList<SubpictureTally::Request> {};
    }

    ConvertJob run()
    {
        if (!readRecord())
            return m_job;
        collectPieces();
        if (!checkPictures() || !checkEditFiles())
            return m_job;
        decideBurnIn();
        weighSubpictures();
        if (!checkStereo())
            return m_job;
        decideCopies();
        decideShownStart();
        decideSmartCut();
        decideTrimSoundCopy();
        decideTimes();
        if (!chooseEncoders())
            return m_job;
        addGlobalOptions();
        if (!addInputs() || !addStreams())
            return m_job;
        addOutput();
        addSubtitleExport();
        return m_job;
    }

private:
    bool fail(const QString &error)
    {
        m_job.error = error;
        return false;
    }

    // The record as encoded, the container it names, and which halves the output has.
    bool readRecord()
    {
        const tagEncodeParamEx *record = m_item.encodeParam();
        if (!record->VideoParam.VideoFourCC && !record->AudioParam.AudioFourCC && !record->FourCC)
            return fail(QStringLiteral("The item has no encoding parameters"));
        m_p = ConvertArgumentBuilder::effectiveParam(m_item);
        m_containerCode = FourCCToString(m_p.FourCC);
        m_container = CodecTable::container(m_p.FourCC);
        if (!m_container || m_container->muxer.isEmpty())
            return fail(QStringLiteral("This engine cannot write the container \"%1\"").arg(m_containerCode));
        if (m_p.VideoDisable && m_p.AudioDisable)
            return fail(QStringLiteral("The output would have neither video nor audio"));
        m_hasVideo = !m_p.VideoDisable;
        m_hasAudio = !m_p.AudioDisable;
        // Without a picture (a sound-only format) there is nothing to make 3D.
        m_stereo = m_hasVideo && m_p.bUse2Vov3E;
        return true;
    }

    // The sources, piece by piece, and the output's length.
    void collectPieces()
    {
        if (joinsChildren(m_item)) {
            double end = 0;
            for (const auto &child : m_item.children()) {
                if (!child)
                    continue;
                const auto parts = segmentsOf(*child);
                m_segments.append(parts);
                for (const auto &s : parts)
                    end += s.length;
                m_job.sourceEnds.append(end);
            }
        } else {
            m_segments = segmentsOf(m_item);
        }
        for (const auto &s : m_segments) {
            m_job.duration += s.length;
            m_job.videoSeconds += coveredOf(s, LosslessDecision::selectedVideoStream(*s.item));
            m_job.audioSeconds += replacementAudioOf(*s.item).isEmpty()
                ? coveredOf(s, LosslessDecision::selectedAudioStream(*s.item))
                : s.length;
        }
        m_single = m_segments.size() == 1 && !joinsChildren(m_item);
        m_sourceVideo = m_single ? LosslessDecision::selectedVideoStream(m_item) : nullptr;
        m_sourceAudio = m_single ? LosslessDecision::selectedAudioStream(m_item) : nullptr;
        addTrimCheck();
    }

    // A trimmed file's sections are checked against it once converted (see TrimSectionCheck), by its
    // picture where the output has one, else by its sound.
    void addTrimCheck()
    {
        if (joinsChildren(m_item) || m_item.ifoFileInfo() || m_segments.first().whole)
            return;
        const ZQStreamInfo *measured = m_hasVideo && itemHasVideo(m_item)
            ? LosslessDecision::selectedVideoStream(m_item)
            : LosslessDecision::selectedAudioStream(m_item);
        TrimSectionCheck &check = m_job.trimCheck;
        check.sourcePath = inputPathOf(m_item);
        check.streamIndex = measured ? measured->index : -1;
        check.fileStart = fileStartOf(m_item);
        for (const Segment &s : std::as_const(m_segments))
            check.sections.append({s.start, s.length});
    }

    // A source holding a picture stream that gives no picture is no sound file: a format with a
    // picture fails on it, rather than come out as its sound alone and seem converted. A sound
    // format converts its sound.
    bool checkPictures()
    {
        if (m_item.encodeParam()->VideoDisable)
            return true;
        for (const Segment &s : std::as_const(m_segments)) {
            if (s.item->hasOnlyUnreadableVideo())
                return fail(ConvertArgumentBuilder::unreadableVideoReason(inputPathOf(*s.item)));
        }
        return true;
    }

    // Files the edits read (a watermark picture, a replacement sound) must be there: ffmpeg would
    // otherwise fail late with a message that does not say which edit is at fault.
    bool checkEditFiles()
    {
        for (const Segment &s : std::as_const(m_segments)) {
            const IM_MediaItem &item = *s.item;
            if (m_hasVideo && item.enableWatermark() && item.useImageWatermark()) {
                const QString picture = item.watermarkImagePath();
                if (!picture.isEmpty() && !QFileInfo(picture).isFile())
                    return fail(QStringLiteral("The watermark picture \"%1\" cannot be found").arg(picture));
            }
            const QString sound = replacementAudioOf(item);
            if (m_hasAudio && !sound.isEmpty() && !QFileInfo(sound).isFile())
                return fail(QStringLiteral("The replacement sound \"%1\" cannot be found").arg(sound));
        }
        return true;
    }

    // The one subtitle the user chose for the item (an embedded stream or an external file) is burnt
    // into the picture of an output with video, whole or trimmed to any number of sections. Keeping
    // all tracks is the muxer's business (see addSubtitles); a merge has no single source the choice
    // belongs to.
    void decideBurnIn()
    {
        if (!m_hasVideo || joinsChildren(m_item) || m_item.isKeepAllSubtitle() || m_item.isNoSubtitle())
            return;
        const QString external = m_item.externalSubtitlePath();
        if (m_item.useExternalSubtitle() && !external.isEmpty()) {
            m_burnSource = external;
            if (QFileInfo(external).suffix().compare(QLatin1String("idx"), Qt::CaseInsensitive) == 0) {
                // Picture subtitles beside the source, laid over the video.
                m_burn = Burn::Overlay;
                m_burnExternal = true;
                return;
            }
            const auto &record = m_item.externalSubtitle();
            m_burnStyle = EditFilterBuilder::externalSubtitleStyle(m_item);
            m_burnEncoding
                = QString::fromLatin1(record.characterEncoding,
                                      qsizetype(strnlen(record.characterEncoding, sizeof(record.characterEncoding))));
            m_burn = Burn::Text;
            return;
        }
        const ZQProgramInfo *program = m_item.programInfo();
        const int selected = m_item.indexOfSelectedSubtitle();
        if (!program || selected < 0 || m_item.useExternalSubtitle())
            return;
        const ZQStreamInfo *stream = program->subPicStreamWithID(m_item.mediaInfo().subtitleStream(selected).streamId);
        if (!stream && selected < program->subPicStreamInfos.size())
            stream = &program->subPicStreamInfos.at(selected);
        if (!stream)
            return;
        // A disc title's subpictures are read from pipes of their own (see addTitleBurnInputs), which
        // name the stream from the start (see DVDTitleFeeder::announceSubpictures): ffmpeg would
        // otherwise know it only once its first packet has passed, which may be minutes in.
        if (m_item.ifoFileInfo()) {
            m_burn = Burn::Overlay;
            m_burnTitleStream = stream->ID;
            return;
        }
        if (stream->index < 0)
            return;
        if (isTextSubtitle(stream->fourCC)) {
            m_burn = Burn::Text;
            m_burnSource = inputPathOf(m_item);
            m_burnStreamPosition = subtitlePositionInFile(*stream);
        } else {
            m_burn = Burn::Overlay;
            m_burnSource = inputPathOf(m_item);
            m_burnStreamIndex = stream->index;
        }
    }

    // The picture subtitle track chosen to be burnt in, as SubpictureTally counts it.
    SubpictureTally::Request burnTrack() const { return {m_burnSource, m_burnExternal ? 0 : m_burnStreamIndex}; }

    // A picture track is burnt as far as it has something to draw (see SubpictureTally): one with
    // nothing is left out, and its damaged subpictures, which its decoder leaves out, are named.
    void weighSubpictures()
    {
        if (m_burn != Burn::Overlay)
            return;
        const SubpictureTally::Request track = burnTrack();
        const auto *tally = SubpictureTally::lookUp(m_options.subpictures, track.path, track.streamIndex);
        if (!tally || !tally->read)
            return;
        if (tally->damaged == 1)
            m_job.notes << QStringLiteral("Converted; a damaged subtitle picture was left out");
        else if (tally->damaged > 1)
            m_job.notes << QStringLiteral("Converted; %1 damaged subtitle pictures were left out").arg(tally->damaged);
        if (tally->drawable == 0)
            m_burn = Burn::None;
    }

    // The picture subtitle stream laid over the picture of the k-th piece, from the input read for it
    // (see addBurnInputs).
    QString burnStreamOf(int k) const
    {
        if (m_burnTitleStream >= 0)
            return QStringLiteral("%1:i:%2").arg(m_burnInputFirst + k).arg(m_burnTitleStream);
        return m_burnExternal ? QStringLiteral("%1:s:0").arg(m_burnInputFirst + k)
                              : QStringLiteral("%1:%2").arg(m_burnInputFirst + k).arg(m_burnStreamIndex);
    }

    // A piece's picture (`picture`, an input's stream in brackets) with the chosen picture subtitles
    // laid over it: both come from inputs read from the same place on the same clock, so each
    // subpicture lands on the pictures it belongs to before anything cuts or scales them.
    // ffmpeg starts a subtitle stream laid over pictures with an empty frame, stamped when the stream's
    // input gives its first packet once the graph is set up. The subtitle's input reads no other stream,
    // so that frame may carry the first subpicture's own time and come just before it: the overlay then
    // lays it over the picture of that time, and the subpicture only from the next picture on. The
    // stream's first frame is moved a tick earlier, so that the picture of that time gets the
    // subpicture; where no empty frame came first, the subpicture starts a tick early, on the same
    // pictures.
    QString overlaid(const QString &picture, const QString &stamps, int k) const
    {
        const QString slots = QStringLiteral("[vslots%1]").arg(k);
        const QString subpictures = QStringLiteral("[vsubpictures%1]").arg(k);
        return QStringLiteral("[%1]setpts='if(eq(N,0),PTS-1,PTS)'%2;").arg(burnStreamOf(k), subpictures)
            + (stamps.isEmpty() ? picture : picture + stamps + slots + QLatin1Char(';') + slots) + subpictures
            + QStringLiteral("overlay=eof_action=pass");
    }

    // The subtitles filter counts the subtitle streams of the whole file, all programs included.
    int subtitlePositionInFile(const ZQStreamInfo &stream) const
    {
        QList<int> indexes;
        const auto file = m_item.mediaFileInfo();
        if (file) {
            for (const auto &program : file->programInfos) {
                for (const auto &sub : program.subPicStreamInfos)
                    indexes << sub.index;
            }
        }
        if (indexes.isEmpty()) {
            for (const auto &sub : m_item.programInfo()->subPicStreamInfos)
                indexes << sub.index;
        }
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        return int(std::count_if(indexes.cbegin(), indexes.cend(), [&](int i) { return i >= 0 && i < stream.index; }));
    }

    // The text subtitle as a filter drawing it on the frames of a piece. The piece's pictures reach
    // it counted from 0 where the piece starts (at its first picture once cut, at its start in the 3D
    // feeder) or, untrimmed, where the file does; the subtitles filter reads its cues on the clock of
    // the file it reads: an embedded stream's on the container's clock, which may start anywhere, an
    // external file's from the file's start. The frames are moved onto that clock for the drawing and
    // back afterwards.
    QString textBurnFilter(const Segment &s) const
    {
        const QString filter
            = EditFilterBuilder::subtitlesFilter(m_burnSource, m_burnEncoding, m_burnStreamPosition, m_burnStyle);
        // A whole file's frames count from its earliest timestamp, a piece's from its seek on the time line.
        const double first = s.whole ? -leadInOf(*s.item)
            : m_stereo               ? s.start
                                     : soundSpanOf(s, itemHasVideo(*s.item)).start;
        const double shift = first + (m_item.useExternalSubtitle() ? 0.0 : fileStartOf(*s.item));
        if (std::fabs(shift) < 1e-6)
            return filter;
        return QStringLiteral("setpts=PTS+%1/TB,%2,setpts=PTS-%1/TB").arg(num(shift), filter);
    }

    // Where the single source's input seeks to (0: it is read from its start or from a pipe).
    double seekedStart() const
    {
        const Segment &s = m_segments.first();
        const double start = relativeSeekOf(s);
        return !s.whole && !s.item->ifoFileInfo() && start > 0 ? start : 0;
    }

    // Where a piece's input is sought to when its times are counted from there: its start, or, for
    // one section whose sound is copied (cut at its packets from the seek on), the time of its first
    // picture, so that the picture and the sound start together (see soundSpanOf).
    double relativeSeekOf(const Segment &s) const
    {
        if (s.whole)
            return 0;
        return copiesTrimmedSound() ? soundSpanOf(s, true).start : s.start;
    }

    // Where a piece cut on its source's clock is read from: its start where the container's seek is
    // exact; else a point ahead of it from which decoding reaches its first picture (see SourceSeek),
    // or a fixed lead ahead where that was not looked for.
    double absoluteSeekOf(const Segment &s) const
    {
        const double lead = seekLeadOf(*s.item);
        if (lead > 0 && !s.whole) {
            if (const auto *found = SourceSeek::lookUp(m_options.seeks, inputPathOf(*s.item), s.start))
                return std::clamp(found->seek, 0.0, pictureCutStart(s));
        }
        return std::max(0.0, std::min(s.start - lead, pictureCutStart(s)));
    }

    // Where a piece's picture is cut by its filters (see pictureSpanOf): the input's seek, which drops
    // what lies before it by stored stamps, must not come after it.
    double pictureCutStart(const Segment &s) const
    {
        return m_hasVideo && !s.whole ? std::min(s.start, pictureSpanOf(s).start) : s.start;
    }

    // Where a piece's input is sought to. A piece cut by its filters on its source's clock, or one
    // section decoded whole and cut by its filters from where it was read, is read from a point from
    // which decoding reaches its first picture where the container is sought by guessing. A copied
    // picture or sound, and a subtitle written beside the output, are cut by the seek itself.
    double inputSeekOf(const Segment &s) const
    {
        if (m_absoluteTimes)
            return absoluteSeekOf(s);
        const double start = relativeSeekOf(s);
        if (s.whole || !m_hasVideo || m_copyVideo || m_copyAudio || m_options.exportSubtitle || m_smartCut || m_stereo
            || s.item->ifoFileInfo() || seekLeadOf(*s.item) <= 0)
            return start;
        const auto *found = SourceSeek::lookUp(m_options.seeks, inputPathOf(*s.item), s.start);
        return found ? std::clamp(found->seek, 0.0, start) : start;
    }

    bool copiesTrimmedSound() const
    {
        return m_single && m_copyAudio && !m_copyVideo && m_hasVideo && !m_segments.first().whole;
    }

    // Copy only what the decision allowed and the output can still take as it is.
    void decideCopies()
    {
        const MediaInfo &info = m_item.mediaInfo();
        m_copyVideo = m_hasVideo && !m_stereo && m_single && info.videoCopied && m_sourceVideo && m_burn == Burn::None
            && CodecTable::containerHoldsVideo(m_p.FourCC, m_sourceVideo->fourCC);
        m_copyAudio = m_hasAudio && m_single && info.audioCopied && m_sourceAudio
            && replacementAudioOf(m_item).isEmpty()
            && CodecTable::containerHoldsAudio(m_p.FourCC, m_sourceAudio->fourCC);
        m_copyMerge = joinsChildren(m_item) && info.videoCopied && info.audioCopied && mergeCopiable();
    }

    // A copied picture starts with the key frame its first pictures need. Where the source's edit list
    // hides pictures stored ahead of that first shown one, only a container of the same family keeps
    // them hidden: any other would show them, and the sound beside them. The whole source is then cut
    // as one section from its first shown picture, as a trim of it would be: the smart cut encodes the
    // pictures up to the next key frame and copies the rest; where it cannot, the picture is encoded.
    void decideShownStart()
    {
        if (!m_copyVideo || !m_segments.first().whole || !m_sourceVideo || !m_sourceVideo->hiddenHead
            || keepsEditList(*m_container))
            return;
        m_copyVideo = false;
        m_copyAudio = false;
        m_segments.first().whole = false;
    }

    // A merge whose sources all match (same codecs, sizes, rates, whole files) is joined by copying.
    bool mergeCopiable() const
    {
        const IM_MediaItem *first = nullptr;
        for (const auto &child : m_item.children()) {
            if (!child)
                continue;
            const auto parts = segmentsOf(*child);
            const auto *vs = LosslessDecision::selectedVideoStream(*child);
            const auto *as = LosslessDecision::selectedAudioStream(*child);
            const auto *program = child->programInfo();
            // The concat list is read line by line: a name holding a line break cannot be written in it,
            // so such a merge takes each piece as an input of its own.
            const QString path = child->mediaPath();
            if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
                return false;
            // A source whose edit list hides pictures at its start would show them once joined.
            if (parts.size() != 1 || !parts.first().whole || child->ifoFileInfo() || !program || !vs || !as
                || vs->hiddenHead || vs != &program->videoStreamInfos.first()
                || as != &program->audioStreamInfos.first() || !CodecTable::containerHoldsVideo(m_p.FourCC, vs->fourCC)
                || !CodecTable::containerHoldsAudio(m_p.FourCC, as->fourCC))
                return false;
            if (!first) {
                first = child.get();
                continue;
            }
            const auto *fv = LosslessDecision::selectedVideoStream(*first);
            const auto *fa = LosslessDecision::selectedAudioStream(*first);
            const MediaInfo &a = child->mediaInfo();
            const MediaInfo &b = first->mediaInfo();
            if (vs->fourCC != fv->fourCC || as->fourCC != fa->fourCC || a.copyWidth != b.copyWidth
                || a.copyHeight != b.copyHeight || std::fabs(a.copyFrameRate - b.copyFrameRate) > 0.01
                || a.sampleRate != b.sampleRate || a.channels != b.channels)
                return false;
        }
        return true;
    }

    // A trim (of one section or several) whose video the copy rule would copy whole: the groups of
    // pictures inside the sections are copied and only the frames at the cuts are encoded again (see
    // SmartCutFeeder). That takes an H.264 stream and libx264 to match it; otherwise the sections are
    // encoded as before. Sound the rule would copy too goes along with the picture, packet by packet;
    // otherwise it is cut (and joined) by the worker and encoded.
    void decideSmartCut()
    {
        if (!m_options.smartCut || !m_hasVideo || joinsChildren(m_item) || m_stereo || m_item.ifoFileInfo()
            || m_copyVideo || m_burn != Burn::None || m_segments.isEmpty() || m_segments.first().whole)
            return;
        const FormatItemPtr format = outputFormat();
        const LosslessDecision::TrimCopies copies = LosslessDecision::copiesApartFromTrim(m_item, format);
        if (!copies.video)
            return;
        const ZQStreamInfo *video = LosslessDecision::selectedVideoStream(m_item);
        QString why;
        if (!video || FourCCToString(video->fourCC) != QLatin1String("H264"))
            why = QStringLiteral("only H.264 pictures are cut without encoding them again");
        else if (!CodecTable::containerHoldsVideo(m_p.FourCC, video->fourCC))
            why = QStringLiteral("the container cannot hold the source's picture");
        else if (!m_quiet && !FFmpegCapabilities::hasEncoder(QStringLiteral("libx264")))
            why = QStringLiteral("this machine's ffmpeg has no libx264 to encode the frames at the cuts");
        if (!why.isEmpty()) {
            if (!m_quiet)
                IM_Logger::info(QStringLiteral("Trim of %1 encoded again: %2").arg(m_item.mediaPath(), why));
            return;
        }
        m_smartCut = true;
        m_cutVideo = video;
        if (!m_hasAudio || !itemHasAudio(m_item)) {
            m_cutSound = CutSound::None;
            return;
        }
        // The one track the conversion maps, as the sections encoded would take it.
        const QList<const ZQStreamInfo *> tracks = audioTracks();
        const ZQStreamInfo *audio = tracks.size() == 1 ? tracks.first() : nullptr;
        if (copies.audio && audio && replacementAudioOf(m_item).isEmpty()
            && CodecTable::containerHoldsAudio(m_p.FourCC, audio->fourCC)) {
            m_cutSound = CutSound::Copied;
            m_cutAudio = audio;
        }
    }

    // A trim whose picture is encoded again keeps its sound as it is where the copy rule would copy
    // the untrimmed item's and the container takes it: cut at its packets, within one packet of the
    // picture's cuts, as the smart cut does. One section is cut so by the worker's own seek. Joined
    // sections, and a section of a container sought by guessing (cut on the file's own clock, see
    // decideTimes, where the worker's seek cannot follow), have their sound laid by the smart cut's
    // feeder instead (see addSmartCutInput), with the one track the conversion maps.
    void decideTrimSoundCopy()
    {
        if (!m_hasAudio || m_copyAudio || m_smartCut || m_stereo || m_item.ifoFileInfo() || joinsChildren(m_item)
            || m_segments.first().whole || !replacementAudioOf(m_item).isEmpty())
            return;
        if (m_single && m_sourceAudio && seekLeadOf(m_item) == 0) {
            if (CodecTable::containerHoldsAudio(m_p.FourCC, m_sourceAudio->fourCC))
                m_copyAudio = LosslessDecision::copiesApartFromTrim(m_item, outputFormat()).audio;
            return;
        }
        const QList<const ZQStreamInfo *> tracks = audioTracks();
        const ZQStreamInfo *audio = tracks.size() == 1 ? tracks.first() : nullptr;
        if (!m_options.smartCut || !itemHasAudio(m_item) || !audio || audio->index < 0
            || !CodecTable::containerHoldsAudio(m_p.FourCC, audio->fourCC)
            || !LosslessDecision::copiesApartFromTrim(m_item, outputFormat()).audio)
            return;
        m_feedSound = true;
        m_cutAudio = audio;
    }

    // The pieces of a joined output are cut by their own filters on the sources' own clocks
    // (-copyts): the timestamps ffmpeg shifts after a seek are off by parts of a frame in some
    // containers (MPEG program streams), and their seek may land past the point asked for. So is
    // the one section of a source in such a container, when nothing else is read from the source's
    // input on shifted times (a subtitle written beside the output, a replacement sound); subtitles
    // burnt in are read on the pieces' clock either way (see addBurnInputs, textBurnFilter).
    // A disc's pieces are cut from pipes on shifted times (see pieceTrim), and a smart cut or a 3D
    // picture comes through this process.
    void decideTimes()
    {
        if (m_copyMerge || m_smartCut || m_stereo
            || std::any_of(m_segments.cbegin(), m_segments.cend(),
                           [](const Segment &s) { return s.item->ifoFileInfo() != nullptr; })) {
            m_absoluteTimes = false;
            return;
        }
        if (!m_single) {
            m_absoluteTimes = true;
            return;
        }
        const Segment &s = m_segments.first();
        m_absoluteTimes = !s.whole && !m_copyVideo && !m_copyAudio && seekLeadOf(*s.item) > 0
            && !m_options.exportSubtitle && replacementAudioOf(m_item).isEmpty();
    }

    // The filters that cut a file's piece out of its input (see soundSpanOf), its first picture or
    // sound then at time 0. The input's times are the container's own clock under -copyts (which
    // may lie below zero, see SourceClock), else counted from where the input was sought.
    QString pieceCut(const Segment &s, bool audio) const
    {
        if (s.item->ifoFileInfo() || m_smartCut || m_stereo)
            return {};
        const SourceClock input(m_absoluteTimes ? fileStartOf(*s.item) : -inputSeekOf(s));
        const PieceSpan span = audio ? soundSpanOf(s, m_hasVideo && itemHasVideo(*s.item))
            : s.whole                ? PieceSpan {s.start, s.start + s.length}
                                     : pictureSpanOf(s);
        // Counted from the seek, nothing lies before 0: a picture cut half a frame before a seek made
        // on the piece's start takes from the seek on.
        const double from = input.toContainer(span.start);
        QString range = QStringLiteral("start=") + num(m_absoluteTimes ? from : std::max(0.0, from));
        if (!s.whole)
            range += QStringLiteral(":end=") + num(input.toContainer(span.end));
        if (audio)
            return QStringLiteral("atrim=%1,asetpts=PTS-STARTPTS").arg(range);
        if (!s.whole && variableRateOf(s))
            return QStringLiteral("trim=%1,setpts=PTS-%2/TB")
                .arg(range, num(m_absoluteTimes ? from : std::max(0.0, from)));
        return QStringLiteral("trim=%1,setpts=PTS-STARTPTS").arg(range);
    }

    // A single piece is cut by its filters only where it is not the whole source. A copied picture
    // starts at the key frame before the cut: its sound is left as the seek gives it.
    QString singleCut(bool audio) const
    {
        const Segment &s = m_segments.first();
        return s.whole || (audio && m_copyVideo) ? QString() : pieceCut(s, audio);
    }

    static QString joinFilters(const QString &first, const QString &rest)
    {
        return first.isEmpty() ? rest : rest.isEmpty() ? first : first + QLatin1Char(',') + rest;
    }

    // An MP3 encoder's output starts with its delay (LAME's 576 samples and the decoder's 529) before
    // the first sample it was given. Matroska and MP4 tell a player to skip it; AVI cannot, so there
    // the sound would play that much after its picture: the first samples it is given are dropped
    // instead, keeping every later one at its time.
    QString primingCut()
    {
        constexpr int kMp3Priming = 576 + 529;
        if (m_containerCode != QLatin1String("MAVI") || m_audioEncoder != QLatin1String("libmp3lame")
            || m_p.AudioParam.AudioSampleRate <= 0)
            return {};
        // The encoder still stamps its first packet that much before zero: AVI places the sound by its
        // samples, so the muxer is kept from moving every stream later to make that stamp zero, which
        // would put the pictures after the first one a frame late.
        if (!m_args.contains(QStringLiteral("-avoid_negative_ts")))
            m_args << QStringLiteral("-avoid_negative_ts") << QStringLiteral("disabled");
        return QStringLiteral("asetpts=PTS-%1/TB,atrim=start=0")
            .arg(num(double(kMp3Priming) / m_p.AudioParam.AudioSampleRate));
    }

    // The codecs stage: which encoders run (a hardware one where allowed and present).
    bool chooseEncoders()
    {
        m_videoSpec = m_hasVideo ? CodecTable::video(m_p.VideoParam.VideoFourCC) : nullptr;
        m_audioSpec = m_hasAudio ? CodecTable::audio(m_p.AudioParam.AudioFourCC) : nullptr;
        if (m_hasVideo && !m_copyVideo && !m_copyMerge && !m_smartCut) {
            if (!m_videoSpec)
                return fail(QStringLiteral("No encoder for the video codec \"%1\"")
                                .arg(FourCCToString(m_p.VideoParam.VideoFourCC)));
            if (!m_options.accelerateDisabled && !m_p.VideoParam.VideoNoHardware && !m_videoSpec->vaapiEncoder.isEmpty()
                && FFmpegCapabilities::hasVaapiEncoder(m_videoSpec->vaapiEncoder)) {
                m_videoEncoder = m_videoSpec->vaapiEncoder;
                m_job.accelerated = true;
            } else {
                m_videoEncoder = FFmpegCapabilities::firstAvailable(m_videoSpec->encoders);
            }
            if (m_videoEncoder.isEmpty())
                return fail(
                    QStringLiteral("This machine's ffmpeg has no encoder for %1").arg(m_videoSpec->displayName));
        }
        if (m_hasAudio && !m_copyAudio && !m_copyMerge && m_cutSound != CutSound::Copied && !m_feedSound) {
            m_audioEncoder = m_audioSpec ? audioEncoderFor(*m_audioSpec, m_p, m_containerCode) : QString();
            if (m_audioEncoder.isEmpty())
                return fail(QStringLiteral("This machine's ffmpeg has no encoder for the audio codec \"%1\"")
                                .arg(FourCCToString(m_p.AudioParam.AudioFourCC)));
        }
        m_job.videoCopied = m_copyVideo || (m_copyMerge && m_hasVideo);
        m_job.smartCut = m_smartCut;
        m_job.audioCopied = m_copyAudio || (m_copyMerge && m_hasAudio) || m_cutSound == CutSound::Copied || m_feedSound;
        m_pixelFormat = m_job.accelerated ? QStringLiteral("nv12")
            : m_videoSpec                 ? pixelFormatFor(*m_videoSpec, m_p)
                                          : QString();
        return true;
    }

    void addGlobalOptions()
    {
        m_args << QStringLiteral("-hide_banner") << QStringLiteral("-nostdin") << QStringLiteral("-y")
               << QStringLiteral("-loglevel") << QStringLiteral("error") << QStringLiteral("-progress")
               << QStringLiteral("pipe:1") << QStringLiteral("-nostats");
        if (m_job.accelerated)
            m_args << QStringLiteral("-vaapi_device") << FFmpegCapabilities::vaapiDevice();
        if (m_absoluteTimes)
            m_args << QStringLiteral("-copyts");
    }

    // The inputs stage: a concat list for a copied merge, else one input per piece, each seeking to
    // its own start.
    bool addInputs()
    {
        if (m_copyMerge) {
            QByteArray list = "ffconcat version 1.0\n";
            for (const auto &child : m_item.children()) {
                if (!child)
                    continue;
                list += "file " + escapeConcatPath(child->mediaPath()).toUtf8() + '\n';
                // Each file is laid after the one before it by that one's length, which the reader
                // takes from the duration it estimated; where the pictures or sound run on past it
                // (a program stream's last sound frame), the next file's sound would start inside
                // the last frame of this one's and play over it. The file takes its whole length.
                const auto file = child->mediaFileInfo();
                if (file && file->packetsEnd > file->duration)
                    list += "duration " + num(file->packetsEnd).toUtf8() + '\n';
            }
            const QString listFile
                = ConvertArgumentBuilder::temporaryPathFor(m_outputFile, m_tag) + QStringLiteral(".ffconcat");
            m_job.scratchFiles << listFile;
            m_job.scratchContents.append({listFile, list});
            // Program streams joined as they are take the times their reader makes for pictures stamped
            // without one, as one such file copied alone does (see below).
            if (std::any_of(m_item.children().cbegin(), m_item.children().cend(),
                            [](const auto &child) { return child && seekLeadOf(*child) > 0; }))
                m_args << QStringLiteral("-fflags") << QStringLiteral("+genpts");
            m_args << QStringLiteral("-f") << QStringLiteral("concat") << QStringLiteral("-safe") << QStringLiteral("0")
                   << QStringLiteral("-i") << listFile;
            return true;
        }
        // A smart cut whose sound is copied (or absent) reads the source only through its pipe, but
        // for the subtitles of one section.
        const bool segmentInputs = !m_smartCut || m_cutSound == CutSound::Encoded || cutKeepsSubtitles();
        if (segmentInputs) {
            for (const Segment &s : std::as_const(m_segments)) {
                if (s.item->ifoFileInfo()) {
                    if (!addDVDInput(s))
                        return false;
                    continue;
                }
                if (!s.whole) {
                    // A piece cut by its filters on its source's clock (see pieceCut): its input is sought
                    // ahead where seeking is inexact, and read a little past its end so the sound can reach
                    // the picture's.
                    const bool cutByFilters = (!m_single || m_absoluteTimes) && !pieceCut(s, false).isEmpty();
                    const double seek = inputSeekOf(s);
                    if (seek + leadInOf(*s.item) > 0)
                        m_args << QStringLiteral("-ss") << num(seek + leadInOf(*s.item));
                    // A copied sound is cut by the reading: it ends with the picture after the last. The
                    // reading goes on to where the picture is cut (see pictureSpanOf).
                    const double end = copiesTrimmedSound() ? soundSpanOf(s, true).end
                                                            : std::max(s.start + s.length, pictureSpanOf(s).end);
                    m_args << QStringLiteral("-t") << num(cutByFilters ? s.start - seek + s.length + 1.0 : end - seek);
                }
                const QString input = inputPathOf(*s.item);
                if (input.isEmpty())
                    return fail(m_single ? QStringLiteral("The item has no source file")
                                         : QStringLiteral("A source has no file"));
                // A program or transport stream need not stamp every picture (a camera stamps only
                // some of its packets): a copied picture takes the times its reader makes for the
                // others, as a decoded one does, since a container such as Matroska writes no
                // packet without one.
                if (m_copyVideo && seekLeadOf(*s.item) > 0)
                    m_args << QStringLiteral("-fflags") << QStringLiteral("+genpts");
                m_args << streamSearchOf(*s.item) << QStringLiteral("-i") << input;
            }
        }
        addBurnInputs();
        addReplacementAudioInputs();
        if (m_stereo)
            addStereoInput();
        if (m_smartCut || m_feedSound)
            addSmartCutInput();
        addDVDChapterInput();
        addSubtitleCutInputs();
        return true;
    }

    // Picture subtitles are read for each piece from an input of their own: the file beside the
    // source, or the source opened once more for its subtitle stream alone. Read with the picture's
    // own input, a subpicture muxed after pictures that follow it reaches the overlay once those have
    // passed, and shows late; read alone, each shows from its start to its end. The input is read from
    // a while before the piece, so that one shown across the piece's start shows from there, and its
    // times are put on the piece's clock: the container's where the pieces keep it (see decideTimes),
    // else counted from the piece's seek.
    void addBurnInputs()
    {
        if (m_burnTitleStream >= 0) {
            addTitleBurnInputs();
            return;
        }
        if (m_burn != Burn::Overlay)
            return;
        constexpr double kSubtitleLead = 30.0;
        m_burnInputFirst = int(m_args.count(QStringLiteral("-i")));
        for (const Segment &s : std::as_const(m_segments)) {
            const double seek = m_single ? (seekedStart() > 0 ? inputSeekOf(s) : 0.0) : inputSeekOf(s);
            const double from = std::max(0.0, seek - kSubtitleLead);
            double offset = m_absoluteTimes ? 0.0 : from - seek;
            if (m_burnExternal) {
                // A file beside the source counts its times from 0 (not from its first subtitle), as the
                // source's time line does.
                m_args << QStringLiteral("-seek_timestamp") << QStringLiteral("1");
                if (m_absoluteTimes)
                    offset += fileStartOf(*s.item);
            } else if (std::fabs(m_absoluteTimes ? offset + fileStartOf(*s.item) : offset - from) < 1e-7) {
                // An input of a program or transport stream whose times are moved back by exactly its
                // start has them moved back by the start of the streams it reads instead, here its first
                // subtitle's: a microsecond off keeps them on the source's clock.
                offset += 1e-6;
            }
            m_args << QStringLiteral("-noaccurate_seek");
            const double lead = m_burnExternal || s.whole ? 0.0 : leadInOf(*s.item);
            if (from + lead > 0)
                m_args << QStringLiteral("-ss") << num(from + lead);
            if (std::fabs(offset) > 1e-7)
                m_args << QStringLiteral("-itsoffset") << num(offset);
            m_args << QStringLiteral("-i") << m_burnSource;
        }
    }

    // A disc title reaches the worker through a pipe that has no chapters: they are handed over as a
    // metadata input of their own, cut to the stretch the output keeps and moved to its time line.
    void addDVDChapterInput()
    {
        if (!m_options.keepChapters || !m_single || !m_item.ifoFileInfo() || !m_item.programInfo())
            return;
        const Segment &s = m_segments.first();
        const double from = s.item->begin() + (s.whole ? 0.0 : s.itemStart);
        const double to = from + s.length;
        QByteArray text = ";FFMETADATA1\n";
        int count = 0;
        for (const ZQChapterInfo &c : m_item.programInfo()->chapters) {
            const double start = std::max(c.start, from);
            const double end = std::min(c.start + c.length, to);
            if (end - start < kTimeEpsilon)
                continue;
            text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART="
                + QByteArray::number(qint64(std::llround((start - from) * 1000)))
                + "\nEND=" + QByteArray::number(qint64(std::llround((end - from) * 1000))) + "\ntitle=Chapter "
                + QByteArray::number(c.number) + '\n';
            ++count;
        }
        if (count == 0)
            return;
        const QString file
            = ConvertArgumentBuilder::temporaryPathFor(m_outputFile, m_tag) + QStringLiteral(".chapters");
        m_job.scratchFiles << file;
        m_job.scratchContents.append({file, text});
        // A seek written after the title's pipe is the output's own: it stays after the last input.
        const QStringList outputSeek = takeOutputSeek();
        m_chapterInputIndex = int(m_args.count(QStringLiteral("-i")));
        m_args << QStringLiteral("-f") << QStringLiteral("ffmetadata") << QStringLiteral("-i") << file << outputSeek;
    }

    // Whether the output keeps the source's subtitle tracks: when the user keeps them all, and also
    // when a format that keeps the source as it is takes a source whose subtitles the user made no
    // choice about: such a format must not drop them unasked.
    bool keepsSubtitleTracks() const
    {
        return m_item.mediaInfo().keepAllSubtitles
            || (m_burn == Burn::None && ConvertArgumentBuilder::keepsSourceSubtitles(m_item));
    }

    // The subtitle tracks of a trimmed source are cut like its picture (see SubtitleCutInput), each
    // read from a pipe as an input after every other one: the tracks the untrimmed conversion keeps,
    // text ones as WebVTT, picture ones as Matroska. A merge joins no one source's tracks.
    void addSubtitleCutInputs()
    {
        const ZQProgramInfo *program = m_item.programInfo();
        // A disc title's tracks are read from its cells (a chapter's pipe starts within them: it keeps
        // none).
        const ZQIFOFileInfo *disc = m_item.ifoFileInfo();
        if (joinsChildren(m_item) || (disc && m_item.isDVDChapter()) || !program
            || m_container->textSubtitleEncoder.isEmpty() || (m_single && m_segments.first().whole)
            || !keepsSubtitleTracks())
            return;
        m_subtitlesCut = true;
        if (!m_options.cutSubtitles)
            return;
        // A disc title's single piece is sought by the output, which counts every stream's times
        // from where it was sought to: the cut cues are laid that much later.
        const QStringList outputSeek = takeOutputSeek();
        QList<SubtitleCutInput::Section> sections;
        double at = outputSeek.isEmpty() ? 0.0 : outputSeek.last().toDouble();
        for (const Segment &s : std::as_const(m_segments)) {
            const PieceSpan span = soundSpanOf(s, m_hasVideo && itemHasVideo(*s.item));
            sections.append({span.start, span.end, at});
            at += span.end - span.start;
        }
        for (const auto &sub : program->subPicStreamInfos) {
            if (!carriesSubtitle(*m_container, sub, disc != nullptr))
                continue;
            SubtitleCutInput input;
            input.sourcePath = inputPathOf(m_item);
            input.fileStart = fileStartOf(m_item);
            input.streamIndex = sub.index;
            if (disc) {
                input.discPath = disc->rootPath;
                input.title = program->ID;
                input.streamId = sub.ID;
            }
            input.picture = !isTextSubtitle(sub.fourCC);
            input.styled = keptStyled(*m_container, sub);
            input.sections = sections;
            m_cutSubtitles.append({int(m_args.count(QStringLiteral("-i"))), &sub});
            m_args << QStringLiteral("-f")
                   << (input.picture || input.styled ? QStringLiteral("matroska") : QStringLiteral("webvtt"))
                   << QStringLiteral("-i");
            input.argumentIndex = int(m_args.size());
            m_args << SubtitleCutInput::placeholder();
            m_job.subtitleCutInputs.append(input);
        }
        m_args << outputSeek;
    }

    // The cut subtitle tracks of a trim (see addSubtitleCutInputs), or none.
    void mapCutSubtitles()
    {
        if (m_cutSubtitles.isEmpty()) {
            m_args << QStringLiteral("-sn");
            return;
        }
        // Cut cues are text: a container that copies subtitles as they are takes them as SubRip, but for
        // styled ones, which stay as they are. Cut subpictures are the source's packets, copied as the
        // untrimmed conversion copies them.
        const QString encoder = m_container->textSubtitleEncoder;
        const QString textEncoder = encoder == QLatin1String("copy") ? QStringLiteral("srt") : encoder;
        for (int k = 0; k < m_cutSubtitles.size(); ++k) {
            const ZQStreamInfo *stream = m_cutSubtitles.at(k).stream;
            m_args << QStringLiteral("-map") << QStringLiteral("%1:0").arg(m_cutSubtitles.at(k).input);
            appendStreamProperties(m_args, QStringLiteral("s:%1").arg(k), stream, true);
            m_args << QStringLiteral("-c:s:%1").arg(k)
                   << (isTextSubtitle(stream->fourCC) && !keptStyled(*m_container, *stream) ? textEncoder
                                                                                            : QStringLiteral("copy"));
        }
    }

    // The cut picture reaches the worker as NUT through a pipe, an input after every other one; so
    // does the cut sound alone of an encoded picture, its sections the stretches of the picture the
    // worker keeps (see soundSpanOf).
    void addSmartCutInput()
    {
        SmartCutInput input;
        input.sourcePath = inputPathOf(m_item);
        if (m_smartCut) {
            input.streamIndex = m_cutVideo->index;
            input.audioStreamIndex = m_cutSound == CutSound::Copied ? m_cutAudio->index : -1;
            for (const Segment &s : std::as_const(m_segments))
                input.sections.append({s.start, s.length});
        } else {
            input.pictureCopied = false;
            input.audioStreamIndex = m_cutAudio->index;
            for (const Segment &s : std::as_const(m_segments)) {
                const PieceSpan span = soundSpanOf(s, m_hasVideo && itemHasVideo(*s.item));
                input.sections.append({span.start, span.end - span.start});
            }
        }
        m_smartCutInputIndex = int(m_args.count(QStringLiteral("-i")));
        m_args << QStringLiteral("-f") << QStringLiteral("nut") << QStringLiteral("-i");
        input.argumentIndex = int(m_args.size());
        m_args << SmartCutInput::placeholder();
        m_job.smartCutInputs.append(input);
    }

    // A piece whose item replaces its sound reads that file over the piece's stretch of the item's
    // time line, as a further input after the sources (and the subtitle input).
    void addReplacementAudioInputs()
    {
        m_replacementInputs.fill(-1, m_segments.size());
        if (!m_hasAudio)
            return;
        int next = int(m_args.count(QStringLiteral("-i")));
        for (int k = 0; k < m_segments.size(); ++k) {
            const Segment &s = m_segments.at(k);
            const QString sound = replacementAudioOf(*s.item);
            if (sound.isEmpty())
                continue;
            if (s.itemStart > 0)
                m_args << QStringLiteral("-ss") << num(s.itemStart);
            if (s.length > 0)
                m_args << QStringLiteral("-t") << num(s.length);
            m_args << QStringLiteral("-i") << sound;
            m_replacementInputs[k] = next++;
        }
    }

    // A record asking for 3D: the picture is made 3D in this process (see StereoFrameFeeder), which
    // takes one stretch of one source file; sound and subtitles come from the source as usual.
    bool checkStereo()
    {
        if (!m_stereo)
            return true;
        if (!StereoLayout::fromType(m_p.type2Vov3E))
            return fail(QStringLiteral("Unknown 3D type %1").arg(m_p.type2Vov3E));
        if (!m_single || m_item.ifoFileInfo())
            return fail(QStringLiteral("A 3D conversion takes one stretch of one source file"));
        if (m_burn == Burn::Overlay)
            return fail(QStringLiteral("A picture subtitle cannot be burnt into a 3D conversion"));
        return true;
    }

    // The 3D picture reaches the worker as raw frames of the output's size through a pipe, an input
    // after the source's own.
    void addStereoInput()
    {
        const Segment &s = m_segments.first();
        const auto &v = m_p.VideoParam;
        StereoInput input;
        input.sourcePath = inputPathOf(m_item);
        input.streamIndex = m_sourceVideo ? m_sourceVideo->index : -1;
        input.start = seekedStart();
        if (const auto *found = SourceSeek::lookUp(m_options.seeks, input.sourcePath, s.start); found && !s.whole)
            input.seekTo = found->seek;
        input.length = s.whole ? 0 : s.length;
        input.width = v.VideoWidth;
        input.height = v.VideoHeight;
        input.rate = ConvertArgumentBuilder::rateText(v.VideoFramerate);
        input.layout = m_p.type2Vov3E;
        input.offset = m_p.offset2Vov3E;
        m_stereoInputIndex = int(m_args.count(QStringLiteral("-i"))); // after every input added so far
        m_args << QStringLiteral("-f") << QStringLiteral("rawvideo") << QStringLiteral("-pixel_format")
               << QStringLiteral("yuv420p") << QStringLiteral("-video_size")
               << QStringLiteral("%1x%2").arg(input.width).arg(input.height) << QStringLiteral("-framerate")
               << input.rate << QStringLiteral("-i");
        input.argumentIndex = int(m_args.size());
        m_args << StereoInput::placeholder();
        m_job.stereoInputs.append(input);
    }

    // The source's picture chain runs before the 3D step, in the feeder; the worker only brings the
    // raw frames to the encoder's pixel format.
    QString takeStereoChain(const QString &chain)
    {
        m_job.stereoInputs.last().filters = chain;
        return m_pixelFormat.isEmpty() || m_pixelFormat == QLatin1String("yuv420p")
            ? QString()
            : QStringLiteral("format=") + m_pixelFormat;
    }

    // A DVD title or chapter is read from a pipe that the task feeds with the data of its own cells,
    // from a folder and a disc image alike. A pipe cannot seek, so a piece's start is cut after
    // decoding: by the output's own start when it is the only piece, else by the piece's trim filters
    // (ffmpeg stops reading once those have passed the piece's end).
    bool addDVDInput(const Segment &s)
    {
        const ZQIFOFileInfo *ifo = s.item->ifoFileInfo();
        const int titleNumber = s.item->programInfo() ? s.item->programInfo()->ID : 0;
        if (!ifo->title(titleNumber))
            return fail(QStringLiteral("The disc has no title %1").arg(titleNumber));
        addTitlePipe(s);
        if (m_single && !s.whole && s.start > 0)
            m_args << QStringLiteral("-ss") << num(s.start);
        return true;
    }

    // A piece's disc title read from a pipe, from its start (a chapter's: its own); `subpictures`
    // names a subpicture stream to the reader from the start, and reads on past the piece's end: a
    // subtitle stream that ends before the picture is done with leaves the last pictures bare.
    void addTitlePipe(const Segment &s, std::optional<int> subpictures = std::nullopt)
    {
        if (m_single && !s.whole && !subpictures)
            m_args << QStringLiteral("-t") << num(s.start + s.length);
        m_args << QStringLiteral("-f") << QStringLiteral("mpeg") << QStringLiteral("-i");
        DVDTitleInput input;
        input.argumentIndex = int(m_args.size());
        input.discPath = s.item->ifoFileInfo()->rootPath;
        input.title = s.item->programInfo() ? s.item->programInfo()->ID : 0;
        if (s.item->isDVDChapter()) {
            input.start = s.item->begin();
            input.length = s.item->length();
        }
        if (subpictures)
            input.subpictureIds << *subpictures;
        m_job.dvdInputs.append(input);
        m_args << DVDTitleInput::placeholder();
    }

    // The seek of a disc title's single piece, which follows its input to be the output's (see
    // addDVDInput), taken off the arguments so that inputs can follow; it goes after the last of them.
    QStringList takeOutputSeek()
    {
        QStringList seek;
        if (m_args.size() >= 2 && m_args.at(m_args.size() - 2) == QLatin1String("-ss")) {
            seek = m_args.mid(m_args.size() - 2);
            m_args.resize(m_args.size() - 2);
        }
        return seek;
    }

    // A disc title's subpictures are read as a file's are (see addBurnInputs): alone, from a pipe of
    // their own for each piece, the title fed again as it is for the piece's picture, on its clock.
    void addTitleBurnInputs()
    {
        const QStringList outputSeek = takeOutputSeek();
        m_burnInputFirst = int(m_args.count(QStringLiteral("-i")));
        for (const Segment &s : std::as_const(m_segments))
            addTitlePipe(s, m_burnTitleStream);
        m_args << outputSeek;
    }

    // The stretch a joined piece read from a pipe keeps (see addDVDInput): sound is cut before its
    // chain, pictures after theirs, as a frame-rate step after the cut would draw the picture out
    // to the cut's end in the source.
    static QString pieceTrim(const Segment &s, bool audio)
    {
        if (!s.item->ifoFileInfo() || s.whole)
            return {};
        const QString range = QStringLiteral("start=%1:duration=%2").arg(num(s.start), num(s.length));
        return audio ? QStringLiteral("atrim=%1,").arg(range)
                     : QStringLiteral(",trim=%1,setpts=PTS-STARTPTS").arg(range);
    }

    // ffmpeg's reader of a program or transport stream now and then gives a picture the timestamp of
    // another, or none (several pictures start in one packet of the stream, and the packet has one
    // stamp): the picture then comes out of the decoder, in its right order, at the time of the one
    // before it, and a frame-rate step or a cut by times loses it and shows its neighbour twice. So
    // each picture takes the slot after the one before it where its stamp does not go forward by half
    // a frame; a later stamp is kept (a gap stays a gap), and so is one a second or more back (a new
    // clock).
    static QString pictureSlots(const IM_MediaItem &source)
    {
        const ZQStreamInfo *video = LosslessDecision::selectedVideoStream(source);
        const double rate = video ? video->videoSrcInfo.frameRate : 0;
        if (!(rate > 0) || (seekLeadOf(source) <= 0 && !source.ifoFileInfo()))
            return {};
        const double frame = 1.0 / rate;
        return QStringLiteral("setpts='if(isnan(PREV_OUTPTS)+gt(PTS,PREV_OUTPTS+%1/TB)+lt(PTS,PREV_OUTPTS-1/TB),"
                              "PTS,PREV_OUTPTS+%2/TB)'")
            .arg(QString::number(frame / 2, 'g', 12), QString::number(frame, 'g', 12));
    }

    // The picture filters of one source on its way to the output: scaling to the output's size, frame
    // rate and pixel format. With `always`, every step is written (pieces that are joined must match).
    QString videoFilters(const IM_MediaItem &source, bool always, int piece = 0, const QString &subtitles = {}) const
    {
        // Pieces cut on their sources' clocks are brought to the output's rate once joined: a rate
        // step at the end of a cut piece draws its last picture out to where its source was read up to.
        return pictureChain(source, m_p, m_pixelFormat, always, subtitles, QStringLiteral("wm%1").arg(piece),
                            !(always && m_absoluteTimes));
    }

    // The sound filters of one source; pieces that are joined are brought to one rate and layout (of
    // those a replacement sound may keep, when the sound is replaced: the join picks one for all).
    QString audioFilters(const IM_MediaItem &source, bool joined, bool replaced = false) const
    {
        QStringList parts {EditFilterBuilder::audioChain(source)};
        if (joined && replaced)
            parts << QStringLiteral("asetpts=PTS-STARTPTS,aresample=%1,aformat=sample_rates=%1")
                         .arg(m_p.AudioParam.AudioSampleRate)
                  << replacementLayouts(m_p, *m_audioSpec);
        else if (joined)
            parts << QStringLiteral("asetpts=PTS-STARTPTS,aresample=%1,aformat=sample_rates=%1:channel_layouts=%2")
                         .arg(m_p.AudioParam.AudioSampleRate)
                         .arg(layoutFor(m_p.AudioParam.AudioChnanel));
        parts.removeAll(QString());
        return parts.join(QLatin1Char(','));
    }

    // The stream maps stage, each stream with its filters and codec.
    bool addStreams()
    {
        if (m_copyMerge) {
            const IM_MediaItem &first = *m_segments.first().item;
            if (m_hasVideo) {
                m_args << QStringLiteral("-map") << QStringLiteral("0:v:0") << QStringLiteral("-c:v")
                       << QStringLiteral("copy");
                appendStreamProperties(m_args, QStringLiteral("v:0"), LosslessDecision::selectedVideoStream(first),
                                       true);
            }
            if (m_hasAudio) {
                m_args << QStringLiteral("-map") << QStringLiteral("0:a:0") << QStringLiteral("-c:a")
                       << QStringLiteral("copy");
                appendStreamProperties(m_args, QStringLiteral("a:0"), LosslessDecision::selectedAudioStream(first),
                                       true);
            }
            return true;
        }
        if (m_smartCut && m_cutSound != CutSound::Encoded) {
            addSmartCutStreams();
            return true;
        }
        if (!m_single) {
            addJoinedStreams();
            return true;
        }
        addSourceVideo();
        if (!addSourceAudio())
            return false;
        addSubtitles();
        return true;
    }

    void addSourceVideo()
    {
        if (!m_hasVideo) {
            m_args << QStringLiteral("-vn");
            return;
        }
        if (m_smartCut) {
            addSmartCutVideo();
            return;
        }
        if (m_copyVideo) {
            m_args << QStringLiteral("-map") << QStringLiteral("0:") + videoSpecifier(m_item) << QStringLiteral("-c:v")
                   << QStringLiteral("copy");
            // AVI keeps H.264 in start-code form; MP4 and MKV sources hold it length-prefixed.
            if (m_containerCode == QLatin1String("MAVI")
                && FourCCToString(m_sourceVideo->fourCC) == QLatin1String("H264"))
                m_args << QStringLiteral("-bsf:v") << QStringLiteral("h264_mp4toannexb");
            appendStreamProperties(m_args, QStringLiteral("v:0"), m_sourceVideo, false);
            return;
        }
        // Text subtitles are drawn after the scaling, so that they are as sharp as the output allows.
        QString chain = joinFilters(
            singleCut(false),
            m_burn == Burn::Text ? pictureChain(m_item, m_p, m_pixelFormat, false, textBurnFilter(m_segments.first()))
                                 : videoFilters(m_item, false));
        const QString stamps = m_stereo ? QString() : pictureSlots(m_item);
        if (m_stereo)
            chain = takeStereoChain(chain);
        else if (m_burn != Burn::Overlay)
            chain = joinFilters(stamps, chain);
        if (m_job.accelerated)
            chain += QStringLiteral(",hwupload");
        if (m_burn == Burn::Overlay) {
            // Picture subtitles are drawn for the source's size: laid over it before the scaling, at
            // the picture's times.
            m_args << QStringLiteral("-filter_complex")
                   << overlaid(QStringLiteral("[0:%1]").arg(videoSpecifier(m_item)), stamps, 0)
                    + (chain.isEmpty() ? QString() : QLatin1Char(',') + chain) + QStringLiteral("[vburnt]")
                   << QStringLiteral("-map") << QStringLiteral("[vburnt]");
        } else {
            m_args << QStringLiteral("-map")
                   << (m_stereo ? QStringLiteral("%1:0").arg(m_stereoInputIndex)
                                : QStringLiteral("0:") + videoSpecifier(m_item));
            if (!chain.isEmpty())
                m_args << QStringLiteral("-vf") << chain;
        }
        // A whole source whose subtitles or sound start before its first picture is read from their
        // start: a container of constant rate would show the first picture over that lead-in, once
        // for each frame it holds, and every cue and beep would then fall that much later into the
        // pictures. One that keeps an edit list starts the picture at its own time instead.
        if (!m_stereo && m_segments.first().whole && leadInOf(m_item) > 0 && keepsEditList(*m_container))
            m_args << QStringLiteral("-fps_mode:v:0") << QStringLiteral("vfr");
        appendVideoCodecArgs(m_args, *m_videoSpec, m_videoEncoder, m_p, m_containerCode);
        appendStreamProperties(m_args, QStringLiteral("v:0"), m_sourceVideo, m_burn == Burn::Overlay || m_stereo);
        // A picture at a variable rate keeps its own times: ffmpeg would repeat and drop pictures
        // to the average rate in a container it takes for one of constant rate (MP4), and would
        // round each time to a frame of that rate in the encoder.
        if (m_sourceVideo && m_sourceVideo->videoSrcInfo.variableRate)
            m_args << QStringLiteral("-fps_mode:v") << QStringLiteral("vfr") << QStringLiteral("-enc_time_base:v")
                   << QStringLiteral("-1");
    }

    // Several chosen tracks go out together where the container keeps several tracks: from one
    // source, or from the pieces of one trimmed source joined together. A merge of several sources
    // takes each source's one track.
    QList<const ZQStreamInfo *> audioTracks() const
    {
        QList<const ZQStreamInfo *> tracks;
        if (joinsChildren(m_item))
            return {nullptr};
        const MediaInfo &info = m_item.mediaInfo();
        const ZQProgramInfo *program = m_item.programInfo();
        if (info.multiTrack && m_container->multipleAudioTracks && program) {
            for (int i = 0; i < info.audioStreamCount(); ++i) {
                const auto &entry = info.audioStream(i);
                if (entry.selected) {
                    if (const auto *stream = program->audioStreamWithID(entry.streamId))
                        tracks.append(stream);
                }
            }
        }
        if (tracks.isEmpty())
            tracks.append(LosslessDecision::selectedAudioStream(m_item));
        return tracks;
    }

    bool addSourceAudio()
    {
        if (!m_hasAudio) {
            m_args << QStringLiteral("-an");
            return true;
        }
        if (m_feedSound) {
            addCutSound();
            return true;
        }
        if (const int input = m_replacementInputs.value(0, -1); input >= 0) {
            m_args << QStringLiteral("-map") << QStringLiteral("%1:a:0").arg(input);
            QStringList filters {audioFilters(m_item, false), replacementLayouts(m_p, *m_audioSpec)};
            filters.removeAll(QString());
            m_args << QStringLiteral("-filter:a:0") << filters.join(QLatin1Char(','));
            appendAudioCodecArgs(m_args, QStringLiteral(":0"), *m_audioSpec, m_audioEncoder, m_p, true);
            return true;
        }
        const auto tracks = audioTracks();
        for (int t = 0; t < tracks.size(); ++t) {
            const ZQStreamInfo *track = tracks.at(t);
            m_args << QStringLiteral("-map") << QStringLiteral("0:") + audioSpecifier(m_item, track);
            const QString suffix = QStringLiteral(":%1").arg(t);
            appendStreamProperties(m_args, QStringLiteral("a") + suffix, track, false);
            const bool copyThis = m_copyAudio && track
                && (track == m_sourceAudio || CodecTable::containerHoldsAudio(m_p.FourCC, track->fourCC));
            if (copyThis) {
                m_args << QStringLiteral("-c:a") + suffix << QStringLiteral("copy");
                // The seek lands on the key frame before it, and a copy keeps what it read from there:
                // a trimmed sound starts with the first packet at its section's start, beside the
                // picture's first frame.
                if (copiesTrimmedSound())
                    m_args << QStringLiteral("-copypriorss:a") + suffix << QStringLiteral("0");
                continue;
            }
            const QString filters
                = joinFilters(joinFilters(singleCut(true), audioFilters(m_item, false)), primingCut());
            if (!filters.isEmpty())
                m_args << QStringLiteral("-filter:a") + suffix << filters;
            const QString encoder = m_audioEncoder.isEmpty() && m_audioSpec
                ? audioEncoderFor(*m_audioSpec, m_p, m_containerCode)
                : m_audioEncoder;
            if (encoder.isEmpty() || !m_audioSpec)
                return fail(QStringLiteral("No audio encoder for track %1").arg(t + 1));
            appendAudioCodecArgs(m_args, suffix, *m_audioSpec, encoder, m_p);
        }
        return true;
    }

    // The subtitle tracks the output keeps (see keepsSubtitleTracks): as they are from a whole source,
    // cut from a trimmed one.
    void addSubtitles()
    {
        if (m_subtitlesCut) {
            mapCutSubtitles();
            return;
        }
        const ZQProgramInfo *program = m_item.programInfo();
        if (!keepsSubtitleTracks() || !program || m_container->textSubtitleEncoder.isEmpty()) {
            m_args << QStringLiteral("-sn");
            return;
        }
        // A disc title's pieces are joined by filters, which subtitles cannot follow: one piece alone
        // keeps them, the worker told of them from the start.
        const bool disc = m_item.ifoFileInfo() != nullptr;
        if (disc && (!m_single || m_job.dvdInputs.isEmpty())) {
            m_args << QStringLiteral("-sn");
            return;
        }
        int kept = 0;
        for (const auto &sub : program->subPicStreamInfos) {
            if (!carriesSubtitle(*m_container, sub, disc))
                continue;
            if (disc)
                m_job.dvdInputs.first().subpictureIds << sub.ID;
            m_args << QStringLiteral("-map")
                   << (disc ? QStringLiteral("0:i:%1").arg(sub.ID) : QStringLiteral("0:%1").arg(sub.index));
            appendStreamProperties(m_args, QStringLiteral("s:%1").arg(kept), &sub, false);
            ++kept;
        }
        if (kept > 0)
            m_args << QStringLiteral("-c:s") << m_container->textSubtitleEncoder;
    }

    // The cut picture and, when copied, its sound: both come through the pipe as they are.
    void addSmartCutStreams()
    {
        addSmartCutVideo();
        if (m_cutSound == CutSound::Copied)
            addCutSound();
        else
            m_args << QStringLiteral("-an");
        if (cutKeepsSubtitles())
            addSubtitles();
        else
            mapCutSubtitles();
    }

    // One section keeps the source's subtitle tracks (cut, see addSubtitles), or writes one beside the
    // output, as an encoded trim of it would: the worker reads the one beside it from the source.
    bool cutKeepsSubtitles() const
    {
        return m_smartCut && m_single && (m_item.mediaInfo().keepAllSubtitles || m_options.exportSubtitle);
    }

    // The sound the feeder lays packet by packet (see addSmartCutInput), copied.
    void addCutSound()
    {
        m_args << QStringLiteral("-map") << QStringLiteral("%1:a:0").arg(m_smartCutInputIndex) << QStringLiteral("-c:a")
               << QStringLiteral("copy");
        appendStreamProperties(m_args, QStringLiteral("a:0"), m_cutAudio, true);
    }

    void addSmartCutVideo()
    {
        m_args << QStringLiteral("-map") << QStringLiteral("%1:v:0").arg(m_smartCutInputIndex) << QStringLiteral("-c:v")
               << QStringLiteral("copy");
        appendStreamProperties(m_args, QStringLiteral("v:0"), m_cutVideo, true);
    }

    // Several pieces joined by the concat filter, each brought to the output's picture and sound first;
    // a piece without video or audio is filled with black or silence. The pieces of one source keep
    // each of its chosen audio tracks, joined track by track.
    void addJoinedStreams()
    {
        QStringList graph;
        QString joined;
        const int w = m_p.VideoParam.VideoWidth;
        const int h = m_p.VideoParam.VideoHeight;
        const QString rate = ConvertArgumentBuilder::rateText(m_p.VideoParam.VideoFramerate);
        const QString layout = layoutFor(m_p.AudioParam.AudioChnanel);
        const bool replaced = std::any_of(m_replacementInputs.cbegin(), m_replacementInputs.cend(),
                                          [](int input) { return input >= 0; });
        const QList<const ZQStreamInfo *> tracks = m_hasAudio && !m_feedSound
            ? (replaced ? QList<const ZQStreamInfo *> {nullptr} : audioTracks())
            : QList<const ZQStreamInfo *> {};
        const bool joinVideo = m_hasVideo && !m_smartCut;
        for (int k = 0; k < m_segments.size(); ++k) {
            const Segment &s = m_segments.at(k);
            if (joinVideo) {
                const QString label = QStringLiteral("[v%1]").arg(k);
                if (itemHasVideo(*s.item)) {
                    // The chosen subtitle is burnt into each piece: text after its scaling, pictures
                    // laid over it before its cut (see overlaid).
                    const QString picture = QStringLiteral("[%1:%2]").arg(k).arg(videoSpecifier(*s.item));
                    const QString chain = joinFilters(
                        pieceCut(s, false),
                        videoFilters(*s.item, true, k, m_burn == Burn::Text ? textBurnFilter(s) : QString()));
                    graph << (m_burn == Burn::Overlay ? overlaid(picture, pictureSlots(*s.item), k)
                                      + (chain.isEmpty() ? QString() : QLatin1Char(',') + chain)
                                                      : picture + joinFilters(pictureSlots(*s.item), chain))
                            + pieceTrim(s, false) + label;
                } else {
                    graph << QStringLiteral("color=c=black:s=%1x%2:r=%3:d=%4,format=%5")
                                 .arg(w)
                                 .arg(h)
                                 .arg(rate, num(s.length), m_pixelFormat)
                            + label;
                }
                joined += label;
            }
            for (int t = 0; t < tracks.size(); ++t) {
                const QString label = QStringLiteral("[a%1_%2]").arg(k).arg(t);
                const ZQStreamInfo *track
                    = tracks.at(t) ? tracks.at(t) : LosslessDecision::selectedAudioStream(*s.item);
                if (const int input = m_replacementInputs.value(k, -1); input >= 0) {
                    graph << QStringLiteral("[%1:a:0]").arg(input) + audioFilters(*s.item, true, replaced) + label;
                } else if (itemHasAudio(*s.item)) {
                    graph << QStringLiteral("[%1:%2]").arg(k).arg(audioSpecifier(*s.item, track)) + pieceTrim(s, true)
                            + joinFilters(pieceCut(s, true), audioFilters(*s.item, true)) + label;
                } else {
                    graph << QStringLiteral("anullsrc=r=%1:cl=%2,atrim=duration=%3")
                                 .arg(m_p.AudioParam.AudioSampleRate)
                                 .arg(layout, num(s.length))
                            + label;
                }
                joined += label;
            }
        }
        // Pieces cut on their sources' clocks (see videoFilters) are brought to the output's rate once
        // joined, and end with the last picture of the last piece.
        const bool rateAfterJoin = joinVideo && m_absoluteTimes;
        QString outputs
            = joinVideo ? (rateAfterJoin ? QStringLiteral("[vjoin]") : QStringLiteral("[vout]")) : QString();
        const QString priming = primingCut();
        for (int t = 0; t < tracks.size(); ++t)
            outputs += (priming.isEmpty() ? QStringLiteral("[aout%1]") : QStringLiteral("[ajoin%1]")).arg(t);
        graph << joined
                + QStringLiteral("concat=n=%1:v=%2:a=%3")
                      .arg(m_segments.size())
                      .arg(joinVideo ? 1 : 0)
                      .arg(tracks.size())
                + outputs;
        for (int t = 0; !priming.isEmpty() && t < tracks.size(); ++t)
            graph << QStringLiteral("[ajoin%1]%2[aout%1]").arg(t).arg(priming);
        if (rateAfterJoin) {
            double pictureLength = 0;
            for (const Segment &s : std::as_const(m_segments)) {
                const PieceSpan span = itemHasVideo(*s.item) ? soundSpanOf(s, true) : PieceSpan {0, s.length};
                pictureLength += span.end - span.start;
            }
            graph << QStringLiteral("[vjoin]fps=%1,trim=end=%2[vout]").arg(rate, num(pictureLength));
        }
        if (m_job.accelerated)
            graph << QStringLiteral("[vout]hwupload[vhw]");
        if (!outputs.isEmpty())
            m_args << QStringLiteral("-filter_complex") << graph.join(QLatin1Char(';'));
        const IM_MediaItem &first = *m_segments.first().item;
        if (m_smartCut) {
            addSmartCutVideo();
        } else if (m_hasVideo) {
            m_args << QStringLiteral("-map")
                   << (m_job.accelerated ? QStringLiteral("[vhw]") : QStringLiteral("[vout]"));
            appendVideoCodecArgs(m_args, *m_videoSpec, m_videoEncoder, m_p, m_containerCode);
            appendStreamProperties(m_args, QStringLiteral("v:0"), LosslessDecision::selectedVideoStream(first), true);
        }
        for (int t = 0; t < tracks.size(); ++t) {
            const QString suffix = QStringLiteral(":%1").arg(t);
            m_args << QStringLiteral("-map") << QStringLiteral("[aout%1]").arg(t);
            appendAudioCodecArgs(m_args, suffix, *m_audioSpec, m_audioEncoder, m_p, replaced);
            if (!replaced)
                appendStreamProperties(m_args, QStringLiteral("a") + suffix,
                                       tracks.at(t) ? tracks.at(t) : LosslessDecision::selectedAudioStream(first),
                                       true);
        }
        if (m_feedSound)
            addCutSound();
        mapCutSubtitles();
    }

    // The output and metadata stage.
    void addOutput()
    {
        appendMetadata(m_args, m_p, m_options.keepMetadata);
        m_args << QStringLiteral("-map_chapters")
               << (!m_options.keepChapters        ? QStringLiteral("-1")
                       : m_chapterInputIndex >= 0 ? QString::number(m_chapterInputIndex)
                                                  : QStringLiteral("0"));
        m_args << OutputTags::arguments(m_item);
        if ((m_options.httpMp4Repair || isDeviceFormat()) && m_container->canMoveIndexToFront)
            m_args << QStringLiteral("-movflags") << QStringLiteral("+faststart");
        m_args << QStringLiteral("-f") << m_container->muxer << m_job.temporaryOutput;
    }

    FormatItemPtr outputFormat() const
    {
        const EncFormatMgr *catalogue = EncFormatMgr::sharedManager();
        return catalogue ? catalogue->formatItemForID(m_item.formatId()) : nullptr;
    }

    // Devices play a file as it arrives (streamed to a TV, copied to a phone): the index goes first.
    bool isDeviceFormat() const
    {
        const FormatItemPtr format = outputFormat();
        return format && !format->deviceId().isEmpty();
    }

    // The chosen (or first) text subtitle also written beside the output.
    void addSubtitleExport()
    {
        if (!m_options.exportSubtitle || !m_single || !m_item.programInfo())
            return;
        const auto &subs = m_item.programInfo()->subPicStreamInfos;
        const ZQStreamInfo *chosen = nullptr;
        const int selected = m_item.indexOfSelectedSubtitle();
        if (selected >= 0 && selected < subs.size() && isTextSubtitle(subs.at(selected).fourCC))
            chosen = &subs.at(selected);
        for (int i = 0; !chosen && i < subs.size(); ++i) {
            if (isTextSubtitle(subs.at(i).fourCC))
                chosen = &subs.at(i);
        }
        if (!chosen || chosen->index < 0)
            return;
        const QFileInfo out(m_outputFile);
        const QString finalPath
            = out.absolutePath() + QLatin1Char('/') + out.completeBaseName() + QStringLiteral(".srt");
        const QString temporary = ConvertArgumentBuilder::temporaryPathFor(finalPath, m_tag);
        m_args << QStringLiteral("-map") << QStringLiteral("0:%1").arg(chosen->index) << QStringLiteral("-c:s")
               << QStringLiteral("srt") << QStringLiteral("-f") << QStringLiteral("srt") << temporary;
        m_job.sideFiles.append({temporary, finalPath});
    }

    const IM_MediaItem &m_item;
    const QString m_outputFile;
    const ConvertOptions &m_options;
    const QString m_tag;
    ConvertJob m_job;
    QStringList &m_args = m_job.arguments;

    tagEncodeParamEx m_p {};
    QString m_containerCode;
    const ContainerSpec *m_container = nullptr;
    bool m_hasVideo = false;
    bool m_hasAudio = false;

    QList<Segment> m_segments;
    bool m_single = false;
    const ZQStreamInfo *m_sourceVideo = nullptr;
    const ZQStreamInfo *m_sourceAudio = nullptr;
    bool m_copyVideo = false;
    bool m_copyAudio = false;
    bool m_copyMerge = false;
    bool m_quiet = false; // only deciding (see copiesPicture)
    bool m_smartCut = false; // the sections' whole groups of pictures are copied (see decideSmartCut)
    const ZQStreamInfo *m_cutVideo = nullptr;
    // What a smart cut does with the sound: none in the output, copied through the pipe with the
    // picture, or cut from the source by the worker and encoded.
    enum class CutSound { None, Copied, Encoded };
    CutSound m_cutSound = CutSound::Encoded;
    const ZQStreamInfo *m_cutAudio = nullptr; // the sound the feeder cuts (smart cut, m_feedSound)
    // The encoded picture's sound is copied, cut and laid by the smart cut's feeder (see decideTrimSoundCopy).
    bool m_feedSound = false;
    int m_smartCutInputIndex = -1;
    int m_chapterInputIndex = -1; // the disc title's chapters (see addDVDChapterInput)
    bool m_stereo = false; // the record asks for 3D (see checkStereo)
    bool m_absoluteTimes = false; // the inputs keep their own clocks (see decideTimes)
    bool m_subtitlesCut = false; // a trim keeps the source's subtitle tracks, cut (see addSubtitleCutInputs)
    struct CutSubtitle
    {
        int input = -1;
        const ZQStreamInfo *stream = nullptr;
    };
    QList<CutSubtitle> m_cutSubtitles;
    int m_stereoInputIndex = -1;

    // The chosen subtitle burnt into the picture.
    enum class Burn { None, Text, Overlay };
    Burn m_burn = Burn::None;
    QString m_burnSource; // the file the subtitles filter reads (the source or an external file)
    QString m_burnEncoding; // its text encoding (iconv name), empty to let the reader guess
    int m_burnStreamPosition = -1; // an embedded stream's place among the file's subtitle streams
    QString m_burnStyle; // an external subtitle's style overrides
    int m_burnStreamIndex = -1; // the source's picture subtitle stream laid over the video (see burnStreamOf)
    bool m_burnExternal = false; // the picture subtitles are a file beside the source
    int m_burnInputFirst = -1; // the input of the first piece's picture subtitles (see addBurnInputs)
    int m_burnTitleStream = -1; // the disc title's subpicture stream laid over the picture (its id), or -1
    QList<int> m_replacementInputs; // per piece: the input its replacement sound is read from, -1 none

    const VideoCodecSpec *m_videoSpec = nullptr;
    const AudioCodecSpec *m_audioSpec = nullptr;
    QString m_videoEncoder;
    QString m_audioEncoder;
    QString m_pixelFormat;
};

} // namespace

namespace {

// The container of a conversion that keeps the item's subtitle tracks although the user chose none
// of them: a format that keeps the source as it is, for a single source with a picture. Null when
// the conversion keeps no track unasked.
const ContainerSpec *containerKeepingUnasked(const IM_MediaItem &item)
{
    const bool chosen = item.value(QStringLiteral("isNoSubtitleKey")).toBool() || item.indexOfSelectedSubtitle() >= 0
        || item.useExternalSubtitle() || item.isKeepAllSubtitle();
    // A joined output is not one source, nor is a disc chapter cut in several pieces (see
    // addSubtitles). A trimmed file or disc title keeps its tracks, cut like its picture (see
    // addSubtitleCutInputs).
    if (chosen || (item.isDVDChapter() && item.trimSections().size() > 1) || joinsChildren(item) || !item.hasVideo())
        return nullptr;
    const EncFormatMgr *catalogue = EncFormatMgr::sharedManager();
    const FormatItemPtr format = catalogue ? catalogue->formatItemForID(item.formatId()) : nullptr;
    if (!format || !format->isSameAsSource())
        return nullptr;
    return CodecTable::container(ConvertArgumentBuilder::effectiveParam(item).FourCC);
}

} // namespace

bool ConvertArgumentBuilder::keepsSourceSubtitles(const IM_MediaItem &item)
{
    const ContainerSpec *container = containerKeepingUnasked(item);
    const ZQProgramInfo *program = item.programInfo();
    if (!container || !program)
        return false;
    const bool disc = item.ifoFileInfo() != nullptr;
    return std::any_of(program->subPicStreamInfos.cbegin(), program->subPicStreamInfos.cend(),
                       [container, disc](const ZQStreamInfo &sub) { return carriesSubtitle(*container, sub, disc); });
}

QString ConvertArgumentBuilder::subtitlesLeftOutNote(const IM_MediaItem &item)
{
    const ZQProgramInfo *program = item.programInfo();
    if (!program || program->subPicStreamInfos.isEmpty() || joinsChildren(item) || !item.hasVideo())
        return {};
    const tagEncodeParamEx effective = effectiveParam(item);
    const ContainerSpec *container
        = item.isKeepAllSubtitle() ? CodecTable::container(effective.FourCC) : containerKeepingUnasked(item);
    if (!container || container->isAudioOnly() || effective.VideoDisable)
        return {};
    const bool disc = item.ifoFileInfo() != nullptr;
    const bool leftOut
        = std::any_of(program->subPicStreamInfos.cbegin(), program->subPicStreamInfos.cend(),
                      [container, disc](const ZQStreamInfo &sub) { return !carriesSubtitle(*container, sub, disc); });
    if (!leftOut)
        return {};
    return container->textSubtitleEncoder.isEmpty()
        ? QStringLiteral("Converted; the subtitle tracks were left out: this format holds none")
        : QStringLiteral("Converted; the picture subtitles were left out: only MKV keeps them");
}

bool ConvertArgumentBuilder::copiesPicture(const IM_MediaItem &item)
{
    return JobAssembly(item, QString(), ConvertOptions()).copiesPicture();
}

QList<SourceSeek::Request> ConvertArgumentBuilder::seekRequests(const IM_MediaItem &item)
{
    QList<Segment> pieces;
    if (joinsChildren(item)) {
        for (const auto &child : item.children()) {
            if (child)
                pieces << segmentsOf(*child);
        }
    } else {
        pieces = segmentsOf(item);
    }
    QList<SourceSeek::Request> requests;
    for (const Segment &s : std::as_const(pieces)) {
        const double lead = seekLeadOf(*s.item);
        // Sound alone is found wherever the seek lands: each of its packets starts anew.
        if (s.whole || s.item->ifoFileInfo() || lead <= 0 || s.start <= lead || !itemHasVideo(*s.item))
            continue;
        const ZQStreamInfo *video = LosslessDecision::selectedVideoStream(*s.item);
        requests.append({inputPathOf(*s.item), video ? video->index : -1, s.start, lead});
    }
    return requests;
}

QList<SubpictureTally::Request> ConvertArgumentBuilder::subpictureRequests(const IM_MediaItem &item)
{
    return JobAssembly(item, QString(), ConvertOptions()).subpictureRequests();
}

ConvertJob ConvertArgumentBuilder::build(const IM_MediaItem &item, const QString &outputFile,
                                         const ConvertOptions &options)
{
    return JobAssembly(item, outputFile, options).run();
}
