/*
 * Gives a media item the operations that need more than the item itself: the format catalogue, the
 * parameter rules, stream details, preferences and image files. The functions keep no state
 * between calls; they read the item's media info and encoding record, and the setters write back
 * to these or to values kept on the item. The format is looked up again by ID through formatItem
 * wherever it is needed, and its result is tested for null. Byte sizes computed in doubles pass
 * through toBytes before they become integers.
 */
#include "IM_MediaItemExtended.h"

#include "AppPaths.h"
#include "CodecTable.h"
#include "CommonFunUI.h"
#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "FourCC.h"
#include "IM_Logger.h"
#include "IM_MediaItem.h"
#include "Localizer.h"
#include "LosslessDecision.h"
#include "OwnImage.h"
#include "ParameterRules.h"
#include "ProcessLog.h"
#include "SubtitleIndex.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPixmap>
#include <QtGlobal>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Sizes are computed in doubles; an infinite or NaN result (a zero length or rate somewhere) must
// never reach an integer conversion.
qint64 toBytes(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The bounds lie just inside the qint64 range of about 9.223e18, because converting a double
    // beyond that range is undefined behaviour. Between the bounds the fraction is cut off.
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

bool settingIsTrue(const QString &key)
{
    // The two "same as source" settings are read as text and taken by their boolean value.
    const QString text = UserDefaults::standard().stringForKey(key).trimmed();
    if (text.isEmpty())
        return false;
    // The first letter decides for words: "YES" and "true" are on, while "NO" and "false" go on to
    // the number test and fail there. "1" is on and "0" is off.
    const QChar first = text.at(0).toLower();
    if (first == QLatin1Char('y') || first == QLatin1Char('t'))
        return true;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && number != 0;
}

QString folderOf(const QString &path)
{
    // Works on the path text alone. Links are not resolved, so the same folder reached through a
    // link counts as a different one.
    return QFileInfo(path).absolutePath();
}

// Bits of video and PCM audio the format's base rate predicts for the kept length.
double estimatedBits(const IM_MediaItem &item, double base)
{
    const tagEncodeParamEx &p = *item.encodeParam();
    const double length = item.trimLength();
    double video = 0;
    if (p.VideoDisable == 0) {
        // The base rate is scaled by pixels per second. 1280*720 at 25 fps makes 23040000, so the
        // base applies unchanged; 1920*1080 at 25 fps makes 51840000, which is 2.25 times the
        // base. Width times height is taken in 64 bits so that it cannot overflow 32.
        const double pixelRate
            = double(qint64(p.VideoParam.VideoWidth) * qint64(p.VideoParam.VideoHeight)) * p.VideoParam.VideoFramerate;
        video = length * base * pixelRate / 23040000.0;
    }
    double audio = 0;
    if (p.AudioDisable == 0) {
        // Uncompressed 16-bit samples: 48000 Hz with 2 channels gives 48000 * 2 * 16 = 1536000
        // bits per second.
        const std::int32_t pcmRate
            = std::int32_t(qint64(p.AudioParam.AudioSampleRate) * p.AudioParam.AudioChnanel * 16);
        audio = double(pcmRate) * length;
    }
    return video + audio;
}

QString describeVideo(const QVariantMap &streams, const tagEncodeParamEx &p)
{
    // A stream without a description leaves that place empty. Six decimals keep 29.97 and
    // 30000/1001 (29.970030) apart in the log.
    return QStringLiteral("%1 %2*%3, %4 fps, %5 bps")
        .arg(streams.value(QStringLiteral("Video Encoder Description")).toString())
        .arg(p.VideoParam.VideoWidth)
        .arg(p.VideoParam.VideoHeight)
        .arg(p.VideoParam.VideoFramerate, 0, 'f', 6)
        .arg(p.VideoParam.VideoBitrate);
}

QString describeAudio(const QVariantMap &streams, const tagEncodeParamEx &p)
{
    return QStringLiteral("%1 %2 channels, %3 samplerate, %4 bps")
        .arg(streams.value(QStringLiteral("Audio Encoder Description")).toString())
        .arg(p.AudioParam.AudioChnanel)
        .arg(p.AudioParam.AudioSampleRate)
        .arg(p.AudioParam.AudioBitrate);
}

// The projection of a 2D 180-degree item (mode 0 otherwise means a plain video).
constexpr int kHalfSphere = 180;

} // namespace

namespace Extended {

// --- mask -----------------------------------------------------------------------------------------

std::uint32_t encAutoFlag(const IM_MediaItem &item)
{
    return item.encodeParam()->EncAutoFlag;
}

void setEncAutoFlag(IM_MediaItem &item, std::uint32_t flag)
{
    // Replaces the whole mask, so bits that should stay set must already be in flag.
    item.encodeParam()->EncAutoFlag = flag;
}

bool isAutomaticOfEncParam(const IM_MediaItem &item, std::uint32_t bit)
{
    return IsAutomaticOfEncParam(item.encodeParam(), bit);
}

void setEncParam(IM_MediaItem &item, std::uint32_t bit, bool automatic)
{
    SetAutomaticOfEncParam(item.encodeParam(), bit, automatic);
}

tagEncodeParamEx encParamByHandledAutoMask(const IM_MediaItem &item, std::uint32_t mask, bool lossLess)
{
    return LosslessDecision::encParamByHandledAutoMask(item, mask, lossLess);
}

// --- rules ----------------------------------------------------------------------------------------

QString autoFormatRuleKey(const IM_MediaItem &item)
{
    const FormatItemPtr format = formatItem(item);
    if (!format)
        return {};
    // The formal title comes first, so formats with different titles share one rule set when their
    // formal titles agree.
    return format->formalTitle().isEmpty() ? format->title() : format->formalTitle();
}

// Works on a copy: encParamByHandledAutoMask supplies the record, the rules fit it in place, and
// setEncodeParam puts it on the item as the last step. When no rules are found, the function
// returns early and the item's record stays as it was.
void autoAdjustEncodeParam(IM_MediaItem &item, std::uint32_t mask)
{
    const ParameterRules &rules = ParameterRules::shared();
    const QString ruleKey = autoFormatRuleKey(item);
    const QString setName = rules.ruleSetName(ruleKey);
    if (setName.isEmpty()) {
        IM_Logger::info(QStringLiteral("Can not find rule for format:%1").arg(ruleKey));
        return;
    }
    const auto video = rules.videoRules(setName);
    const auto audio = rules.audioRules(setName);
    // Rules for one half are enough to go on; fit receives both and must cope with one of them
    // being absent.
    if (!video && !audio) {
        IM_Logger::info(QStringLiteral("Can not find video rule and audio rule for format:%1").arg(ruleKey));
        return;
    }
    // Read for the log lines alone; the fitting itself does not use the stream descriptions.
    const QVariantMap streams = sourceMediaStreamInfo(item);
    tagEncodeParamEx record = encParamByHandledAutoMask(item, mask);
    IM_Logger::info(QStringLiteral("调整之前视频参数--%1").arg(describeVideo(streams, record)));
    IM_Logger::info(QStringLiteral("调整之前音频参数--%1").arg(describeAudio(streams, record)));
    IM_Logger::info(QStringLiteral("调整标志位:%1").arg(mask, 0, 16));
    rules.fit(record, mask, video, audio);
    IM_Logger::info(QStringLiteral("调整之后视频参数--%1").arg(describeVideo(streams, record)));
    IM_Logger::info(QStringLiteral("调整之后音频参数--%1").arg(describeAudio(streams, record)));
    item.setEncodeParam(&record);
}

// The decision is made in LosslessDecision; this function supplies the item's format and a hook
// that leads back to autoAdjustEncodeParam. The item is not const because the hook can replace its
// encoding record.
bool isMediaItemLossless(IM_MediaItem &item, bool useAutoMatchFourCC)
{
    LosslessDecision::Hooks hooks;
    // A half that is copied keeps describing the copied stream: the rules fit only what is encoded.
    hooks.autoAdjust = [](IM_MediaItem &target, std::uint32_t mask) {
        // Clearing the bits for one half leaves the other untouched: with copied video and encoded
        // audio, the audio bits in the mask still reach the rules.
        if (target.mediaInfo().videoCopied)
            mask &= ~(EncAutoBit::Resolution | EncAutoBit::FrameRate | EncAutoBit::VideoBitrate);
        if (target.mediaInfo().audioCopied)
            mask &= ~EncAutoBit::AudioFields;
        autoAdjustEncodeParam(target, mask);
    };
    return LosslessDecision::isMediaItemLossless(item, formatItem(item), useAutoMatchFourCC, hooks);
}

bool isAffectLossless(const IM_MediaItem &item)
{
    return LosslessDecision::isAffectLossless(item);
}

// --- format look-ups -------------------------------------------------------------------------------

FormatItemPtr formatItem(const IM_MediaItem &item)
{
    const EncFormatMgr *catalogue = EncFormatMgr::sharedManager();
    // Looked up on each call rather than kept, so a changed format ID on the item takes effect at
    // once. The result is null when there is no catalogue.
    return catalogue ? catalogue->formatItemForID(item.formatId()) : nullptr;
}

QString formatName(const IM_MediaItem &item)
{
    const FormatItemPtr format = formatItem(item);
    return format ? format->title() : QString();
}

QString formatExt(const IM_MediaItem &item)
{
    const FormatItemPtr format = formatItem(item);
    // Gives the extension for display, without its dot: ".mp4" becomes "MP4". Building a file name
    // needs the unchanged extension from the format instead.
    return format ? format->formatExt().toUpper().remove(QLatin1Char('.')) : QString();
}

QString currentFormatName(const IM_MediaItem &item)
{
    const FormatItemPtr format = formatItem(item);
    if (!format)
        return {};
    const int category = format->categoryid();
    // Formats outside these three categories give an empty name, the same result as an item
    // without a format.
    if (category != 1 && category != 17 && category != 2)
        return {};
    QString name = format->formalTitle().isEmpty() ? format->title() : format->formalTitle();
    // Spaces go and commas become hyphens, so "MP4, HEVC" gives "mp4-hevc".
    return name.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('-')).toLower();
}

bool supportVideoCompress(const IM_MediaItem &item)
{
    const FormatItemPtr format = formatItem(item);
    // The formal title must be present because the exclusion below is decided by it. An item needs
    // a video stream of its own as well as a format from the video category.
    if (!format || format->formalTitle().isEmpty() || !item.hasVideo() || !VideoCompress::isVideoFormat(*format))
        return false;
    static const QStringList excluded {QStringLiteral("3GP"), QStringLiteral("3G2"), QStringLiteral("DV"),
                                       QStringLiteral("MXF")};
    // The comparison is case-sensitive and uses the formal title, so a format with another display
    // title is excluded too when its formal title is in the list.
    return !excluded.contains(format->formalTitle());
}

// --- output naming -----------------------------------------------------------------------------------

QString defaultConvertedFolder()
{
    return QStringLiteral("%1/%2 %3/Converted")
        .arg(AppPaths::moviesFolder(), QStringLiteral("Pelliqo"), QStringLiteral("Vantiqa"));
}

QString defaultEditedFolder()
{
    return QStringLiteral("%1/%2 %3/Edited")
        .arg(AppPaths::moviesFolder(), QStringLiteral("Pelliqo"), QStringLiteral("Vantiqa"));
}

// Settles the folder first and the name second. Edited and converted files have separate settings:
// same-as-source takes the folder of the media file and leaves the folder preference unread,
// otherwise the preference applies, and the default folder stands in for an empty one.
QString outputFilePath(const IM_MediaItem &item, bool edited)
{
    QString folder;
    bool sameAsSource = false;
    if (edited) {
        sameAsSource = settingIsTrue(QStringLiteral("ConvertEditedSameAsSource"));
        if (!sameAsSource) {
            folder = CommonFunUI::dirForPreferencesKey(QStringLiteral("editedPath"));
            // An empty folder would put the file at the file-system root.
            if (folder.isEmpty())
                folder = defaultEditedFolder();
        }
    } else {
        sameAsSource = settingIsTrue(QStringLiteral("ConvertSameAsSource"));
        if (!sameAsSource) {
            folder = CommonFunUI::dirForPreferencesKey(QStringLiteral("convertedPath"));
            if (folder.isEmpty())
                folder = defaultConvertedFolder();
        }
    }
    if (sameAsSource)
        folder = folderOf(item.mediaPath());
    // A folder may be written with a leading tilde, which QDir would take for an ordinary folder
    // name.
    folder = AppPaths::expandTilde(folder);
    QString name = item.dstName();
    // A stored destination name is used whole, extension included. Otherwise the name is built
    // from the title and the format's extension, which must bring its own dot since none is added
    // here.
    if (name.isEmpty()) {
        const QString ext = formatItem(item) ? formatItem(item)->formatExt() : QString();
        name = item.dstTitle() + ext;
    }
    // Joins the two parts and nothing more: the folder is not created, and an existing file of
    // that name is not looked for.
    return QDir(folder).filePath(name);
}

QString dstVRTitle(const IM_MediaItem &item)
{
    const FormatItemPtr format = formatItem(item);
    const int mode = getVRMode(item);
    // Mode 3 turns the title "Clip" into "Clip_360_LR". A 2D 180 item has mode 0 and so gets no
    // suffix.
    if (format && format->shouldAddVRSuffix() && mode >= 1 && mode <= 5)
        return item.dstTitle() + vrModeInfo(mode).suffix;
    return item.dstTitle();
}

bool shouldHandleVRSuffix(const IM_MediaItem &item)
{
    const FormatItemPtr format = formatItem(item);
    return format && format->shouldAddVRSuffix();
}

// --- VR --------------------------------------------------------------------------------------------

VRModeInfo vrModeInfo(int mode)
{
    // Each row holds the projection, the stereo layout, the player's mode and the title suffix.
    // getVRMode is the inverse for the first two and must change along with them: mode 4 stores 0
    // and 2, and layout 2 without a 360 projection is read back as 4.
    switch (mode) {
    case 1:
        return {360, 0, 1, QStringLiteral("_360")};
    case 2:
        return {0, 1, 2, QStringLiteral("_LR")};
    case 3:
        return {360, 1, 2, QStringLiteral("_360_LR")};
    case 4:
        return {0, 2, 5, QStringLiteral("_TB")};
    case 5:
        return {360, 2, 5, QStringLiteral("_360_TB")};
    default:
        return {0, 0, 0, QString()};
    }
}

int getVRMode(const IM_MediaItem &item)
{
    const MediaInfo &info = item.mediaInfo();
    // Just 360 counts as projected. A 2D 180 item therefore gives mode 0 like a plain video, and
    // isVR2D180 is needed to tell them apart.
    const bool projected = info.vrProjection == 360;
    switch (info.vrStereoLayout) {
    case 0:
        return projected ? 1 : 0;
    case 1:
        return projected ? 3 : 2;
    case 2:
        return projected ? 5 : 4;
    default:
        return 0;
    }
}

// Writes the choice to the media info, the player mode and the encoding record, so that the three
// agree. A mode outside 1 to 5 clears them, because vrModeInfo then returns zeros.
void setVRMode(IM_MediaItem &item, int mode)
{
    const VRModeInfo info = vrModeInfo(mode);
    item.mediaInfo().vrProjection = info.projection;
    item.mediaInfo().vrStereoLayout = info.layout;
    item.setVrModeForPlayer(info.playerMode);
    setVRModeForConvert(item, info.projection, info.layout);
}

VRState vrState(const IM_MediaItem &item)
{
    return {getVRMode(item), isVR2D180(item)};
}

void restoreVRState(IM_MediaItem &item, const VRState &state)
{
    // Putting back mode 0 must not make a 2D 180 video plain (nor a plain one 2D 180): its label and
    // its output would then disagree.
    if (state.mode == 0 && state.halfSphere)
        chooseVRMode(item, 0);
    else
        setVRMode(item, state.mode);
}

// Here mode 0 stands for 2D 180 and not for a plain video: setVRMode first writes zeros, then the
// projection becomes 180 in the media info and is passed on to the record. To make an item plain,
// call setVRMode with 0 directly.
void chooseVRMode(IM_MediaItem &item, int mode)
{
    setVRMode(item, mode);
    if (getVRMode(item) == 0) {
        item.mediaInfo().vrProjection = kHalfSphere;
        setVRModeForConvert(item, kHalfSphere, 0);
    }
}

bool isVR2D180(const IM_MediaItem &item)
{
    return item.mediaInfo().vrProjection == kHalfSphere && item.mediaInfo().vrStereoLayout == 0;
}

void setVRModeForConvert(IM_MediaItem &item, int projection, int layout)
{
    const QString name = formatName(item);
    auto &codec = item.encodeParam()->VideoParam.CodecParam;
    const bool headset = name == QLatin1String("HTC Vive");
    // Every row of an import passes here: only the format that takes the words is worth a line.
    if (headset)
        IM_Logger::info(QStringLiteral("setVRModeForConvert format name:%1").arg(name));
    // Both fields are written whatever the format is: the zeros clear what an earlier call left in
    // the record when the item had the headset format.
    codec.VRProjection = headset ? projection : 0;
    codec.VRStereoLayout = headset ? layout : 0;
}

void specialAdjustVRResolution(IM_MediaItem &item)
{
    const float sourceWidth = float(item.mediaInfo().width);
    const float sourceHeight = float(item.mediaInfo().height);
    // Without a source size there is no ratio to keep.
    if (!(sourceWidth > 0) || !(sourceHeight > 0))
        return;
    auto &v = item.encodeParam()->VideoParam;
    // The longer output side is kept and the other follows the source's ratio. A 1920*1080 source
    // with an output width of 3840 gets 3840 / 1.7778 = 2160 as its height.
    if (v.VideoWidth >= v.VideoHeight) {
        const float h = float(v.VideoWidth) / (sourceWidth / sourceHeight);
        // An extreme source ratio could exceed the 32-bit limit of about 2.147e9, so the value is
        // capped before the conversion.
        v.VideoHeight = std::int32_t(std::min(h, 2.0e9f));
    } else {
        const float w = float(v.VideoHeight) / (sourceHeight / sourceWidth);
        v.VideoWidth = std::int32_t(std::min(w, 2.0e9f));
    }
}

// --- sizes -------------------------------------------------------------------------------------------

QString srcResolution(const IM_MediaItem &item)
{
    return QStringLiteral("%1*%2").arg(item.mediaInfo().width).arg(item.mediaInfo().height);
}

QString dstResolution(const IM_MediaItem &item)
{
    const auto &v = item.encodeParam()->VideoParam;
    return QStringLiteral("%1*%2").arg(v.VideoWidth).arg(v.VideoHeight);
}

QSizeF srcResolutionSize(const IM_MediaItem &item)
{
    return QSizeF(item.mediaInfo().width, item.mediaInfo().height);
}

QSizeF dstResolutionSize(const IM_MediaItem &item)
{
    const auto &v = item.encodeParam()->VideoParam;
    return QSizeF(v.VideoWidth, v.VideoHeight);
}

bool isFrameRateSameAsSource(const IM_MediaItem &item, const tagEncodeParamEx *param)
{
    // Rates are compared with a tolerance because they are fractions: 29.97 and 29.97003 count as
    // the same, 29.97 and 30 do not. Without a record the answer is false.
    return param && std::fabs(item.mediaInfo().frameRate - param->VideoParam.VideoFramerate) < 0.0001;
}

bool isResolutionSameAsSource(const IM_MediaItem &item, const tagEncodeParamEx *param)
{
    return param && item.mediaInfo().width == param->VideoParam.VideoWidth
        && item.mediaInfo().height == param->VideoParam.VideoHeight;
}

qint64 getFileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

qint64 getMediaSize(const IM_MediaItem &item)
{
    const QString path = item.mediaPath();
    // A disc image can hold several titles, so its file size would not tell the size of one. The
    // suffix decides for images, the media type for opened titles and chapters.
    const bool disc = QFileInfo(path).suffix().toUpper().contains(QLatin1String("ISO"))
        || item.mediaType() == IM_MediaItem::MediaTypeDVDTitle || item.mediaType() == IM_MediaItem::MediaTypeDVDChapter;
    if (disc) {
        const ZQProgramInfo *program = item.programInfo();
        if (!program || program->videoStreamInfos.isEmpty())
            return 0;
        // Bit rate times length, divided by 8 for bytes, and 70 percent of that: 8000000 bits per
        // second over 3600 seconds make 3600000000 bytes, of which 2520000000 are returned. The
        // full length counts here, not the trimmed one.
        return toBytes(double(program->videoStreamInfos.first().bitRate) * item.length() * 0.125 * 0.7);
    }
    if (item.mediaType() == IM_MediaItem::MediaTypeFile)
        return getFileSize(path);
    return 0;
}

QString getVideoTSFolder(const QString &path)
{
    const QFileInfo info(path);
    const QString parent = info.absolutePath();
    // A file directly inside a folder named exactly "VIDEO_TS" gives that folder:
    // "/disc/VIDEO_TS/VTS_01_1.VOB" becomes "/disc/VIDEO_TS". Any other path comes back unchanged.
    if (QFileInfo(parent).fileName() == QLatin1String("VIDEO_TS"))
        return parent;
    return path;
}

QDateTime fileCreateDate(const IM_MediaItem &item)
{
    const QFileInfo info(item.mediaPath());
    // birthTime is itself invalid on file systems that record no creation time, so callers must
    // expect an invalid date for existing files too.
    return info.exists() ? info.birthTime() : QDateTime();
}

// Finds one bit rate for video and one for audio, adds them and multiplies by the trimmed length.
// 5000000 and 128000 bits per second over 60 seconds give 5128000 * 60 / 8 = 38460000 bytes. A
// disabled half adds nothing.
qint64 estimatedSize(const IM_MediaItem &item)
{
    const double length = item.trimLength();
    // Written as a negated comparison so that a NaN length ends here as well.
    if (!(length > 0))
        return 0;
    // The record as the engine will encode it: the automatic values filled in and checked.
    const tagEncodeParamEx p = ConvertArgumentBuilder::effectiveParam(item);
    const MediaInfo &info = item.mediaInfo();
    const QVariantMap streams = sourceMediaStreamInfo(item);
    const FormatItemPtr format = formatItem(item);

    double video = 0;
    if (!p.VideoDisable) {
        const auto &v = p.VideoParam;
        const VideoCodecSpec *spec = CodecTable::video(v.VideoFourCC);
        // A copied stream keeps its source rate. When that rate is unknown it reads as 0, and the
        // estimate falls through to the encoder's values below.
        const double copied = info.videoCopied ? streams.value(QStringLiteral("VideoStreamBitrate")).toDouble() : 0;
        if (copied > 0) {
            video = copied;
        } else if (spec && spec->maxBitrate > 0 && v.VideoBitrate > 0) {
            video = v.VideoBitrate;
        } else {
            // A codec without a rate to aim at (ProRes, DNxHR): the format's base rate for the picture.
            const double base = format && format->baseEstimateBitrate() > 0 ? format->baseEstimateBitrate() : 2500000.0;
            video = base * double(qint64(v.VideoWidth) * v.VideoHeight) * v.VideoFramerate / 23040000.0;
        }
    }

    double audio = 0;
    if (!p.AudioDisable) {
        const auto &a = p.AudioParam;
        const AudioCodecSpec *spec = CodecTable::audio(a.AudioFourCC);
        const double copied = info.audioCopied ? streams.value(QStringLiteral("AudioStreamBitrate")).toDouble() : 0;
        // A sample depth other than 24 counts as 16. 48000 Hz, 2 channels and 24 bits give 2304000
        // bits per second, or 1382400 once the lossless factor of 0.6 is applied.
        const double pcm = double(a.AudioSampleRate) * a.AudioChnanel * (a.AudioBitsPerSample == 24 ? 24 : 16);
        if (copied > 0)
            audio = copied;
        else if (spec && spec->fourCC == QLatin1String("PCM"))
            audio = pcm;
        else if (spec && spec->maxBitrate == 0)
            audio = pcm * 0.6; // lossless compression keeps about this much of the samples
        else
            audio = a.AudioBitrate > 0 ? a.AudioBitrate : 128000;
    }
    return toBytes((video + audio) * length / 8.0);
}

// Has two ways to an estimate. A format with a base rate is judged by picture size, frame rate and
// 16-bit PCM audio, and videoBitrate then plays no part; otherwise the bit rates of the record and
// the argument are used.
qint64 estimatedFileSizeWithBitRate(const IM_MediaItem &item, qint64 videoBitrate)
{
    const FormatItemPtr format = formatItem(item);
    const double base = format ? format->baseEstimateBitrate() : 0;
    if (base > 0)
        return toBytes(estimatedBits(item, base) * 0.125);

    const tagEncodeParamEx &p = *item.encodeParam();
    qint64 audioRate = p.AudioParam.AudioBitrate != 0 ? p.AudioParam.AudioBitrate : 96000;
    // With a rate mode other than 0 the average is taken as four parts target rate and six parts
    // bound: 128000 and 192000 give 51200 + 115200 = 166400.
    if (p.AudioParam.AudioRateMode != 0)
        audioRate = 4 * audioRate / 10 + 6 * qint64(p.AudioParam.AudioRateBound) / 10;
    qint64 videoRate = videoBitrate;
    if (p.VideoParam.VideoRateMode != 0)
        videoRate = 4 * qint64(p.VideoParam.VideoBitrate) / 10 + 6 * qint64(p.VideoParam.VideoRateBound) / 10;
    // These tests come after the rates are chosen, so that a missing or disabled half ends up as 0
    // whatever was set above.
    if (item.mediaInfo().videoIndicator < 1 || p.VideoDisable != 0)
        videoRate = 0;
    if (p.AudioDisable != 0)
        audioRate = 0;
    return toBytes(double((videoRate + audioRate) / 8) * item.trimLength());
}

qint64 estimatedBitRateWithFileSize(const IM_MediaItem &item, qint64 size)
{
    const double length = item.trimLength();
    // No length, no rate: 0 rather than a division by zero.
    if (!(length > 0))
        return 0;
    // The audio rate is subtracted and the rest returned in kilobits per second: 10000000 bytes
    // over 100 seconds make 800000 bits per second, less 128000 for audio leaves 672. The result
    // is negative when the audio alone needs more than the size allows.
    // estimatedFileSizeWithBitRate, by contrast, takes bits per second.
    const qint64 bits = toBytes(double(size) / length * 8.0);
    return (bits - item.encodeParam()->AudioParam.AudioBitrate) / 1000;
}

qint64 maximumCompressionSize(const IM_MediaItem &item)
{
    qint64 size = getMediaSize(item);
    const double length = item.length();
    const double kept = item.trimLength();
    // A trimmed item gets its share of the source plus 1000 bytes: half of a 100000000-byte file
    // gives 50001000.
    if (length > kept)
        size = toBytes(kept / length * double(size) + 1000.0);
    return size;
}

qint64 minimumCompressionSize(const IM_MediaItem &item)
{
    const qint64 source = getMediaSize(item);
    // Starts from 30 percent of the source, then shrinks it to the kept share as
    // maximumCompressionSize does. The smaller of this and an estimate made from bit rates is
    // returned.
    qint64 minimum = toBytes(double(source) * 0.3);
    const double length = item.length();
    const double kept = item.trimLength();
    if (length > kept)
        minimum = toBytes(kept / length * double(minimum) + 1000.0);
    qint64 estimate = 0;
    // Tests whether the audio fits into the minimum: 1000000 bytes over 100 seconds allow 80000
    // bits per second, so audio of 128000 gives -48 and the other branch is taken.
    if (estimatedBitRateWithFileSize(item, minimum) >= 0) {
        estimate = estimatedFileSizeWithBitRate(item, 500000);
    } else {
        // Lifts this bound to ten times the source, so that it hardly limits std::min below and
        // the estimate decides.
        minimum = source * 10;
        estimate = estimatedFileSizeWithBitRate(item, qint64(item.encodeParam()->AudioParam.AudioBitrate) + 100);
    }
    processLog(QStringLiteral("miniSize  %1 ,miniBitrateSize %2 ").arg(minimum).arg(estimate));
    return std::min(minimum, estimate);
}

qint64 minimumCompressionSizeWithVideoHeight(const IM_MediaItem &item, int)
{
    return minimumCompressionSize(item);
}

qint64 estimatedFileSizeWithVideoWidth(const IM_MediaItem &, int, int)
{
    return 0;
}

double estimatedSizeForCreateDVDWithQuality(const IM_MediaItem &item, int)
{
    return item.trimLength() * 6320.0 / 8388.0;
}

// --- streams and subtitles ----------------------------------------------------------------------------

QVariantMap sourceMediaStreamInfo(const IM_MediaItem &item)
{
    QVariantMap info;
    const ZQProgramInfo *program = item.programInfo();
    if (!program)
        return info;
    if (const ZQStreamInfo *video = program->videoStreamWithID(item.mediaInfo().currentVideoStreamId)) {
        info.insert(QStringLiteral("VideoStreamBitrate"), double(video->bitRate));
        const QString text = FourCCToString(video->fourCC);
        if (!text.isEmpty())
            info.insert(QStringLiteral("Video Encoder Description"), text);
    }
    if (const ZQStreamInfo *audio = program->audioStreamWithID(item.mediaInfo().currentAudioStreamId)) {
        info.insert(QStringLiteral("AudioStreamBitrate"), double(audio->bitRate));
        const QString text = FourCCToString(audio->fourCC);
        if (!text.isEmpty())
            info.insert(QStringLiteral("Audio Encoder Description"), text);
    }
    return info;
}

bool isExternalSubtitleMode(const IM_MediaItem &item)
{
    if (item.mediaType() == IM_MediaItem::MediaTypeDVDTitle || item.mediaType() == IM_MediaItem::MediaTypeDVDChapter)
        return false;
    const ZQProgramInfo *program = item.programInfo();
    // An item without program info counts as external, since no embedded subtitle stream is known
    // for it.
    return !program || program->subPicStreamInfos.size() < 1;
}

bool needLoadExternalSubtitleAction(const IM_MediaItem &item)
{
    return isExternalSubtitleMode(item);
}

int externalSubtitleCountInTheSameDirOfMedia(const IM_MediaItem &item)
{
    if (!isExternalSubtitleMode(item) || item.mediaType() != IM_MediaItem::MediaTypeFile)
        return 0;
    const QString mediaFolder = folderOf(item.mediaPath());
    int count = 0;
    // Counts files whose folder equals the media's exactly; one in a subfolder does not count.
    for (const QString &path : item.externalSubtitlePathArray()) {
        if (folderOf(path) == mediaFolder)
            ++count;
    }
    return count;
}

QStringList generalSubtitleDescriptions(const IM_MediaItem &item)
{
    if (isExternalSubtitleMode(item)) {
        if (item.mediaType() != IM_MediaItem::MediaTypeFile)
            return {};
        return {Localizer::string(QStringLiteral("No Subtitle")), Localizer::string(QStringLiteral("Load Subtitle"))};
    }
    QStringList list = item.subtitleDescriptions();
    if (list.isEmpty())
        return {};
    // Row 0 must be the entry for no subtitle: the index functions below reserve menu index 0 for
    // it and shift embedded streams by one.
    list.prepend(Localizer::string(QStringLiteral("No Subtitle")));
    return list;
}

QString subtitleGroupSperatorName()
{
    return QStringLiteral("Group Sperator");
}

QString subtitlePathAtIndex(const IM_MediaItem &item, int menuIndex)
{
    if (menuIndex == 0 || !isExternalSubtitleMode(item) || item.mediaType() != IM_MediaItem::MediaTypeFile)
        return {};
    // Menu rows and array positions are numbered differently, so SubtitleIndex converts between
    // them. The range test below turns a position the array lacks into an empty path.
    const int data = SubtitleIndex::esMenuIndexToDataIndex(menuIndex, item);
    const QStringList &paths = item.externalSubtitlePathArray();
    return data >= 0 && data < paths.size() ? paths.at(data) : QString();
}

int indexOfSelectedGeneralSubtitle(const IM_MediaItem &item)
{
    // Embedded streams sit one row lower in the menu than in their own numbering: stream 2 is row
    // 3, and -1 for no stream becomes row 0.
    if (!isExternalSubtitleMode(item))
        return std::max(item.indexOfSelectedSubtitle() + 1, 0);
    if (item.mediaType() != IM_MediaItem::MediaTypeFile || !item.useExternalSubtitle())
        return 0;
    return std::max(SubtitleIndex::esDataIndexToMenuIndex(item.externalSubtitlePathIndexInArray(), item), 0);
}

void setIndexOfSelectedGeneralSubtitle(IM_MediaItem &item, int menuIndex)
{
    // The inverse of indexOfSelectedGeneralSubtitle: row 0 or a negative row stores -1, and for
    // embedded streams row 3 stores 2.
    const int index = menuIndex <= 0 ? -1 : menuIndex;
    if (!isExternalSubtitleMode(item)) {
        item.setIndexOfSelectedSubtitle(index < 0 ? -1 : index - 1);
        return;
    }
    if (item.mediaType() != IM_MediaItem::MediaTypeFile)
        return;
    // No selection bypasses the conversion, which is meant for real menu rows.
    item.setExternalSubtitlePathIndexInArray(index < 0 ? -1 : SubtitleIndex::esMenuIndexToDataIndex(index, item));
}

bool shouldEnableSubtitle(const IM_MediaItem &item)
{
    return item.hasVideo();
}

int indexOfSelectedGeneralAudioTrack(const IM_MediaItem &item)
{
    return item.indexOfSelectedAudioStream();
}

// --- images -------------------------------------------------------------------------------------------

QImage image(IM_MediaItem &item)
{
    // A picture that was read is stored on the item, so later calls find it there; this is why the
    // item is not const. After a failed read nothing is stored, and the next call tries again.
    if (item.image().isNull() && item.isGroup() && !item.thumbnailPath().isEmpty()) {
        // The thumbnail the app made, or the picture chosen for the item's tag: a FIFO or a link to a
        // device in its place is refused at once rather than waited for or read without end.
        QString error;
        const QImage loaded = OwnImage::readOwnOrChosen(item.thumbnailPath(), QSize(), &error);
        if (loaded.isNull())
            IM_Logger::info(QStringLiteral("image exception:cannot read %1: %2").arg(item.thumbnailPath(), error));
        else
            item.setImage(loaded);
    }
    return item.image();
}

QImage getImageWithMediaItemAndSize(IM_MediaItem &item, const QSize &size)
{
    // An item with video output shows its own picture. The rest, such as audio or a video whose
    // output drops the picture, get the desktop theme's icon for the file type.
    if (item.hasVideo() && item.encodeParam()->VideoDisable == 0)
        return image(item);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(item.mediaPath());
    // The theme may lack an icon for the exact type, so the generic one is tried next. If that
    // fails too, or size is invalid, the item's own image is returned, which may be null.
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (!icon.isNull() && size.isValid()) {
        const QImage picture = icon.pixmap(size).toImage();
        if (!picture.isNull())
            return picture;
    }
    return image(item);
}

// --- values kept on the item -------------------------------------------------------------------------------

QByteArray quickTimeProfileData(const IM_MediaItem &item)
{
    return item.value(QStringLiteral("QuickTimeProfileDataKey")).toByteArray();
}

void setQuickTimeProfileData(IM_MediaItem &item, const QByteArray &data)
{
    // A null array is stored as an invalid variant, which removes the data's meaning as a value;
    // an empty array that is not null is still stored as data.
    item.setValue(QStringLiteral("QuickTimeProfileDataKey"), data.isNull() ? QVariant() : QVariant(data));
}

bool useSourceResolution(const IM_MediaItem &item)
{
    // An invalid variant converts to false, so an item on which this was not set does not use the
    // source resolution.
    return item.value(QStringLiteral("useSourceResolutionKey")).toBool();
}

void setUseSourceResolution(IM_MediaItem &item, bool use)
{
    item.setValue(QStringLiteral("useSourceResolutionKey"), use);
}

bool useCompressorNativeResolution(const IM_MediaItem &item)
{
    return item.value(QStringLiteral("useCompressorNativeResolutionKey")).toBool();
}

void setUseCompressorNativeResolution(IM_MediaItem &item, bool use)
{
    item.setValue(QStringLiteral("useCompressorNativeResolutionKey"), use);
}

} // namespace Extended

// Goes up two levels, from the format to its sub-category to the top category, and compares that
// one's cID with 7. A format with either level missing is not a video format.
bool VideoCompress::isVideoFormat(const FormatItem &format)
{
    const FormatCategoryPtr sub = format.category();
    const FormatCategoryPtr top = sub ? sub->category() : nullptr;
    return top && top->cID() == 7;
}
