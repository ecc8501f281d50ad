/*
 * Decides for one item which streams are copied and leaves its encoding record fitted to that
 * decision. A candidate record is first filled with source values and tested, and only a half that
 * passes is moved into the item's own record. What is left to encode is then fitted: automatic
 * fields are refreshed, and the format's fixed size and bit rates are adapted to the source. The
 * copy flags in the item's media info connect these steps, because fitFormatLimits reads them to
 * leave a copied half alone, so they must be up to date before it runs. The query for trimmed
 * items uses the same candidate test but stores no result in the item.
 */
#include "LosslessDecision.h"

#include "CodecTable.h"
#include "EditFilterBuilder.h"
#include "EncFormatMgr.h"
#include "FourCC.h"
#include "IM_CheckEncodeParam.h"
#include "IM_Logger.h"
#include "IM_MediaItem.h"
#include "IM_ReadLossParams.h"

#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Negative values become 0 and values above 2147483647 are capped, so the narrowing cannot wrap.
int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

// Rounds down to an even number, with 2 as the smallest result: 607.5 gives 606 and 1.3 gives 2.
int evenBelow(double value)
{
    return std::max(2, int(std::floor(value / 2.0)) * 2);
}

// The size inside the box (in either orientation) with the source's shape, never larger than the
// source; even dimensions.
QSize fitWithin(const QSize &source, const QSize &box)
{
    // Long side is compared with long side and short with short, so orientation does not matter. A
    // 1080x1920 source in a 1280x720 box gets the scale min(1, 1280/1920, 720/1080) = 0.667 and
    // becomes 720x1280. Both source sides must be positive, since they are divisors.
    const double longSide = std::max(box.width(), box.height());
    const double shortSide = std::min(box.width(), box.height());
    const double sourceLong = std::max(source.width(), source.height());
    const double sourceShort = std::min(source.width(), source.height());
    const double scale = std::min({1.0, longSide / sourceLong, shortSide / sourceShort});
    // The added 0.5 absorbs floating-point error: a product of 719.9999 becomes 720 instead of
    // dropping to 718.
    return QSize(evenBelow(source.width() * scale + 0.5), evenBelow(source.height() * scale + 0.5));
}

// Copies the same fixed number of raw bytes for either half, so both pointers must refer to a
// whole half of a record.
void copyHalf(void *destination, const void *source)
{
    std::memcpy(destination, source, kEncodeParamHalfSize);
}

} // namespace

const ZQStreamInfo *LosslessDecision::selectedVideoStream(const IM_MediaItem &item)
{
    return item.selectedVideoStreamInfo();
}

// The current stream id is looked up first. When it matches nothing, a negative selection index
// gives null, and otherwise the program's first audio stream stands in. The result points into the
// program's own list, so it must not be kept beyond that list.
const ZQStreamInfo *LosslessDecision::selectedAudioStream(const IM_MediaItem &item)
{
    const ZQProgramInfo *program = item.programInfo();
    if (!program || program->audioStreamInfos.isEmpty())
        return nullptr;
    if (const auto *s = program->audioStreamWithID(item.mediaInfo().currentAudioStreamId))
        return s;
    if (item.indexOfSelectedAudioStream() < 0)
        return nullptr;
    return &program->audioStreamInfos.first();
}

void LosslessDecision::applySourceValues(tagEncodeParamEx &param, const IM_MediaItem &item, std::uint32_t mask,
                                         bool lossLess)
{
    const MediaInfo &info = item.mediaInfo();
    auto &v = param.VideoParam;
    auto &a = param.AudioParam;
    if (IsAutomaticOfMask(mask, EncAutoBit::FrameRate))
        v.VideoFramerate = lossLess && info.copyFrameRate > 0 ? info.copyFrameRate : info.frameRate;
    if (IsAutomaticOfMask(mask, EncAutoBit::Resolution)) {
        // Both stored sides must be known before either is used, so a stored width is not paired
        // with an edited height.
        const bool stored = lossLess && info.copyWidth > 0 && info.copyHeight > 0;
        // An encoded picture is the one the editor leaves: the crop, turned as the rotation says.
        const QSize edited = EditFilterBuilder::automaticOutputSize(item);
        v.VideoWidth = stored ? info.copyWidth : edited.width();
        v.VideoHeight = stored ? info.copyHeight : edited.height();
    }
    if (IsAutomaticOfMask(mask, EncAutoBit::VideoBitrate)) {
        const auto *stream = selectedVideoStream(item);
        // A missing stream gives 0, which the loss check reads as no bit rate asked for.
        v.VideoBitrate = stream ? clampToInt(stream->bitRate) : 0;
    }
    if (IsAutomaticOfMask(mask, EncAutoBit::SampleRate))
        a.AudioSampleRate = info.sampleRate;
    if (IsAutomaticOfMask(mask, EncAutoBit::Channels))
        a.AudioChnanel = info.channels;
    if (IsAutomaticOfMask(mask, EncAutoBit::AudioBitrate)) {
        const auto *stream = selectedAudioStream(item);
        a.AudioBitrate = stream ? clampToInt(stream->bitRate) : 0;
    }
}

tagEncodeParamEx LosslessDecision::encParamByHandledAutoMask(const IM_MediaItem &item, std::uint32_t mask,
                                                             bool lossLess)
{
    tagEncodeParamEx param;
    // Works on a byte copy, so trying out source values leaves the item's own record untouched.
    std::memcpy(&param, item.encodeParam(), sizeof param);
    applySourceValues(param, item, mask, lossLess);
    return param;
}

void LosslessDecision::engineAutoAdjust(IM_MediaItem &item, std::uint32_t mask)
{
    IM_CheckEncodeParam::defaultCheckEncodeParam().autoAdjustEncodeParam(item.encodeParam(), item, mask);
}

double LosslessDecision::bitrateScale(double pixels, double basePixels, double frameRate, double baseFrameRate)
{
    // The test is written as a negation so that NaN is caught too. A factor of 1 leaves the budget
    // unscaled.
    if (!(pixels > 0 && basePixels > 0 && frameRate > 0 && baseFrameRate > 0))
        return 1.0;
    // Both exponents are below 1, so the budget grows more slowly than the picture: 3840x2160
    // against 1920x1080 at the same frame rate gives 4^0.75 = 2.83, not 4.
    return std::pow(pixels / basePixels, 0.75) * std::pow(frameRate / baseFrameRate, 0.6);
}

void LosslessDecision::fitFormatLimits(tagEncodeParamEx &p, const IM_MediaItem &item, const FormatItem &format)
{
    if (format.isCustomFormat() || format.isVR())
        return;
    const MediaInfo &info = item.mediaInfo();
    auto &v = p.VideoParam;
    const int boxWidth = format.width();
    const int boxHeight = format.height();
    if (!p.VideoDisable && !info.videoCopied && boxWidth > 0 && boxHeight > 0) {
        const bool userSize = info.editedOutputWidth > 0 || info.editedOutputHeight > 0;
        // A value equal to the format's own is taken as not chosen by the user. In a 1920x1080
        // format, a record that holds 1280x720 therefore keeps it.
        const bool formatSize = !IsAutomaticOfEncParam(&p, EncAutoBit::Resolution) && v.VideoWidth == boxWidth
            && v.VideoHeight == boxHeight;
        if (formatSize && !userSize && info.width > 0 && info.height > 0) {
            // The box is applied to the picture after the editor's crop and turn: an 800x600 crop
            // in a 1920x1080 format stays 800x600.
            const QSize fitted = fitWithin(EditFilterBuilder::automaticOutputSize(item), QSize(boxWidth, boxHeight));
            v.VideoWidth = fitted.width();
            v.VideoHeight = fitted.height();
        }
        // Comes after the size step because the budget depends on the final width and height.
        const bool formatRate
            = !IsAutomaticOfEncParam(&p, EncAutoBit::VideoBitrate) && v.VideoBitrate == format.videoBitrate();
        if (formatRate && v.VideoBitrate > 0 && v.VideoWidth > 0 && v.VideoHeight > 0) {
            // Falls back from the record's rate to the source's and then to 30, which is also the
            // base rate, so an unknown rate does not change the budget.
            const double rate = v.VideoFramerate > 0 ? v.VideoFramerate : info.frameRate > 0 ? info.frameRate : 30.0;
            double budget = v.VideoBitrate
                * bitrateScale(double(v.VideoWidth) * v.VideoHeight, double(boxWidth) * boxHeight, rate, 30.0);
            // More bits than the source stream carries buy no picture it does not have; but a rate
            // that suits the source's codec may starve the output's (a frugal HEVC stream encoded
            // as H.264), so the output's codec keeps the least rate that holds its picture.
            const ZQStreamInfo *stream = selectedVideoStream(item);
            // With a budget of 5400000, a source at 2000000 and a least rate of 3000000, the
            // result is 3000000. A least rate above the budget does not raise it, since the outer
            // minimum still holds.
            if (stream && stream->bitRate > 0)
                budget = std::min(budget, std::max(double(stream->bitRate), leastVideoBitrate(p)));
            // Taken before VideoBitrate is overwritten, so the bound keeps its proportion to the
            // target: when 8000000 falls to 4000000, a bound of 12000000 becomes 6000000.
            const double factor = budget / v.VideoBitrate;
            v.VideoBitrate = clampToInt(qint64(budget));
            if (v.VideoRateMode && v.VideoRateBound > 0)
                v.VideoRateBound = clampToInt(qint64(v.VideoRateBound * factor));
        }
    }
    auto &a = p.AudioParam;
    const int formatChannels = format.channel() > 0 ? format.channel() : 2;
    // A stereo rate of 160000 becomes 80000 per channel, so 480000 for 6 channels. The raised rate
    // no longer equals the format's, so a second pass leaves it alone.
    if (!p.AudioDisable && !info.audioCopied && !IsAutomaticOfEncParam(&p, EncAutoBit::AudioBitrate)
        && a.AudioBitrate > 0 && a.AudioBitrate == format.audioBitrate() && a.AudioChnanel > formatChannels)
        a.AudioBitrate = clampToInt(qint64(a.AudioBitrate) / formatChannels * a.AudioChnanel);
}

double LosslessDecision::leastVideoBitrate(const tagEncodeParamEx &p)
{
    const auto &v = p.VideoParam;
    const VideoCodecSpec *spec = CodecTable::video(v.VideoFourCC);
    // A result of 0 sets no lower limit: the maximum in fitFormatLimits then simply yields the
    // source's rate.
    if (!spec || spec->maxBitrate <= 0 || v.VideoWidth <= 0 || v.VideoHeight <= 0)
        return 0;
    const double rate = v.VideoFramerate > 0 ? v.VideoFramerate : 30.0;
    // 1920x1080 at 30 fps is 62208000 pixels a second, so a codec needing 0.05 bits per pixel
    // would get 3110400, unless its own maximum is lower.
    return std::min(double(spec->maxBitrate), double(v.VideoWidth) * v.VideoHeight * rate * spec->leastBitsPerPixel);
}

double LosslessDecision::snapFrameRate(double rate)
{
    // The bounds are exclusive and too narrow to reach whole rates: 23.976 moves to 23.97602397,
    // while 24 stays as it is.
    if (rate > 23.969 && rate < 23.98)
        return 23.97602397;
    if (rate > 29.969 && rate < 29.98)
        return 29.97002997;
    if (rate > 14.979 && rate < 14.99)
        return 14.98501498;
    if (rate > 59.9 && rate < 59.99)
        return 59.94005994;
    return rate;
}

bool LosslessDecision::isAffectLossless(const IM_MediaItem &item)
{
    if (isAffectLosslessApartFromTrim(item))
        return true;
    const auto &sections = item.trimSections();
    // A single section as long as the item cuts nothing and does not count as a trim; the
    // tolerance absorbs rounding in the lengths. Two or more sections count even if together they
    // cover the whole item.
    return sections.size() > 1
        || (sections.size() == 1 && std::fabs(sections.first()->length() - item.length()) > 1e-6);
}

bool LosslessDecision::isAffectLosslessApartFromTrim(const IM_MediaItem &item)
{
    const MediaInfo &info = item.mediaInfo();
    if (!info.canTryLossless || info.rotation != 0 || info.editCounter > 0)
        return true;
    if (item.useExternalSubtitle() || item.indexOfSelectedSubtitle() >= 0)
        return true;
    // An edited size equal to the source's does not count as a change, so choosing 1920x1080 for a
    // 1920x1080 source still allows a copy.
    if ((info.editedOutputWidth > 0 && info.editedOutputWidth != info.width)
        || (info.editedOutputHeight > 0 && info.editedOutputHeight != info.height))
        return true;
    if (item.hasEffect() || item.hasEnhance() || item.hasAudioChange() || item.isCropped())
        return true;
    if (info.rotationData.rotateAngle != 0 || info.rotationData.flipFlags != 0)
        return true;
    if (!info.keepOriginalAudio || item.enableWatermark())
        return true;
    return item.encodeParam()->bUse2Vov3E != 0;
}

int LosslessDecision::copyCheck(const IM_MediaItem &item, const FormatItemPtr &format, bool useAutoMatchFourCC,
                                tagEncodeParamEx &candidate)
{
    // Automatic fields take the stored source values, so a copy is not refused over a size or rate
    // that nobody asked for.
    candidate = encParamByHandledAutoMask(item, item.encodeParam()->EncAutoFlag & EncAutoBit::AllFields, true);
    // A preset whose limits leave the source as it is (a small clip into an HD format) copies it.
    // Only the picture: a surround budget must not let a copy pass over the format's channel rules.
    if (format) {
        // With 160000 for stereo and a 6-channel source, the raise to 480000 would let a 448000
        // stream pass the bit rate test. With 160000 put back, that stream is refused.
        const std::int32_t audioBitrate = candidate.AudioParam.AudioBitrate;
        fitFormatLimits(candidate, item, *format);
        candidate.AudioParam.AudioBitrate = audioBitrate;
    }
    const QStringList audioList = format ? format->getAudioEncList() : QStringList();
    const QStringList videoList = format ? format->getVideoEncList() : QStringList();
    const QString device = format ? format->deviceId().toLower() : QString();
    // Without a format the encoder lists are empty, so matching finds nothing and the record's own
    // codec decides.
    const bool matchByList = useAutoMatchFourCC && (!format || format->isSameAsSource());
    const int loss = IM_ReadLossParams::defaultReadLossParams().checkLossLessOutPutParams(
        &candidate, audioList, videoList, device, item, matchByList);
    // Placed after the loss check, which compares the rate with the source's, and before the
    // parameter check, which should see the exact value, such as 29.97002997 for 29.97.
    candidate.VideoParam.VideoFramerate = snapFrameRate(candidate.VideoParam.VideoFramerate);
    const int check = IM_CheckEncodeParam::defaultCheckEncodeParam().checkInputParamforUserInputParamEX(&candidate);
    // Each stream is decided by the same test on its own: one stream's codec never makes the
    // other one be encoded again (H.264 with AC-3 into MP4 copies both).
    int copies = 0;
    // Both results carry the picture in the low byte and the sound above it. A VR format bars only
    // the picture's copy; its sound may still be copied.
    if ((loss & 0xff) != 0 && (check & 0xff) != 0 && !(format && format->isVR()))
        copies |= IM_ReadLossParams::VideoCopy;
    if ((loss & 0xff00) != 0 && check >= 256)
        copies |= IM_ReadLossParams::AudioCopy;
    return copies;
}

bool LosslessDecision::surroundForAppleTV(const IM_MediaItem &item, const FormatItemPtr &format)
{
    const QString device = format ? format->deviceId().toLower() : QString();
    const bool appleTV = device == QLatin1String("appletv") || device == QLatin1String("appletv2")
        || device == QLatin1String("thenewappletv");
    return appleTV && item.mediaInfo().channels >= 6;
}

LosslessDecision::TrimCopies LosslessDecision::copiesApartFromTrim(const IM_MediaItem &item,
                                                                   const FormatItemPtr &format, bool useAutoMatchFourCC)
{
    // As the decision for the whole item: an Apple TV format with a surround source copies nothing.
    if (isAffectLosslessApartFromTrim(item) || surroundForAppleTV(item, format))
        return {};
    tagEncodeParamEx candidate;
    const int copies = copyCheck(item, format, useAutoMatchFourCC, candidate);
    TrimCopies result;
    result.video = (copies & IM_ReadLossParams::VideoCopy) != 0;
    result.audio = (copies & IM_ReadLossParams::AudioCopy) != 0;
    return result;
}

bool LosslessDecision::isMediaItemLossless(IM_MediaItem &item, bool useAutoMatchFourCC, const Hooks &hooks)
{
    // Without a catalogue the format is null, and the decision goes on with no format limits.
    const auto *catalogue = EncFormatMgr::sharedManager();
    return isMediaItemLossless(item, catalogue ? catalogue->formatItemForID(item.formatId()) : nullptr,
                               useAutoMatchFourCC, hooks);
}

bool LosslessDecision::isMediaItemLossless(IM_MediaItem &item, const FormatItemPtr &format, bool useAutoMatchFourCC,
                                           const Hooks &hooks)
{
    const auto adjust = hooks.autoAdjust ? hooks.autoAdjust : &LosslessDecision::engineAutoAdjust;
    const bool affected = hooks.isAffectLossless ? hooks.isAffectLossless(item) : isAffectLossless(item);
    auto &checker = IM_CheckEncodeParam::defaultCheckEncodeParam();
    MediaInfo &info = item.mediaInfo();
    tagEncodeParamEx *record = item.encodeParam();
    // Kept from the start, so the masks given to adjust do not depend on what the steps below do
    // to the record.
    const std::uint32_t autoFlag = record->EncAutoFlag;

    // Cleared before copyCheck, because fitFormatLimits skips the picture's limits while
    // videoCopied is set; a flag left by an earlier decision would change the outcome of this one.
    info.videoCopied = false;
    info.audioCopied = false;
    bool verdict = false;

    if (!affected) {
        tagEncodeParamEx candidate;
        const int copies = copyCheck(item, format, useAutoMatchFourCC, candidate);
        if (copies & IM_ReadLossParams::VideoCopy) {
            // Only the video half moves. The candidate's audio half may hold trial values that
            // must not reach the record when the sound is encoded.
            copyHalf(&record->VideoParam, &candidate.VideoParam);
            info.videoCopied = true;
            verdict = true;
        } else {
            IM_Logger::info(QStringLiteral("checkInputParamforUserInputParamEX bDecVideoStreamLossless: NO"));
        }
        // Copied sound alone does not make the verdict true: the return value speaks for the
        // picture, and audioCopied carries this answer.
        if (copies & IM_ReadLossParams::AudioCopy) {
            copyHalf(&record->AudioParam, &candidate.AudioParam);
            info.audioCopied = true;
        }
    }

    const bool appleTVSurround = surroundForAppleTV(item, format);
    if (appleTVSurround) {
        // Both flags go, not just the sound's, so the item takes the full encoding path below and
        // fitFormatLimits handles both halves.
        info.videoCopied = false;
        info.audioCopied = false;
        IM_Logger::info(QStringLiteral("appletv change audio fourcc"));
        verdict = false;
    }

    if (verdict) {
        if (!info.audioCopied) {
            // Only the sound's fields are refitted, since the video half now describes the copied
            // stream. The fitFormatLimits call respects that because videoCopied is already set.
            adjust(item, autoFlag & EncAutoBit::AudioFields);
            if (format)
                fitFormatLimits(*item.encodeParam(), item, *format);
            checker.checkInputParamforUserInputParamEX(item.encodeParam());
        }
        // With several tracks the answer is false although videoCopied stays true, so a caller
        // that needs to know what is copied must read the flags.
        return !info.multiTrack;
    }

    adjust(item, autoFlag & EncAutoBit::AllFields);
    // Fetched again because adjust may be a caller's function that works on the whole item.
    record = item.encodeParam();
    if (format)
        fitFormatLimits(*record, item, *format);
    // A record above any of these limits, such as 3840x2160 or 120 fps, skips the check and keeps
    // the values the fitting gave it.
    if (record->VideoParam.VideoFramerate <= 60.0 && record->VideoParam.VideoWidth <= 1920
        && record->VideoParam.VideoHeight <= 1088)
        checker.checkInputParamforUserInputParamEX(record);
    // Set last, so that neither the fitting nor the check can replace the code.
    if (appleTVSurround)
        record->AudioParam.AudioFourCC = StringToFourCC(QStringLiteral("EAAC"));
    return false;
}
