/*
 * Brings an encode record within what its codecs and container accept, editing it in place, and
 * reports which halves can be encoded. The public check turns the container code into text and
 * hands each enabled half to its own routine, which looks up the codec's limits in CodecTable and
 * asks FFmpegCapabilities for an encoder. Out-of-range numbers are corrected silently; a missing
 * codec, encoder or container match makes a half unusable. The automatic variant first applies the
 * source's values, then runs the same check over the result.
 */
#include "IM_CheckEncodeParam.h"

#include "CodecTable.h"
#include "FFmpegCapabilities.h"
#include "FourCC.h"
#include "IM_Logger.h"
#include "LosslessDecision.h"
#include "tagEncodeParamEx.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kMaxFrameRate = 240.0;

// Expects a value of 0 or more. With an alignment of 16, 1080 becomes 1088; an alignment of 1 or
// less changes nothing.
int roundUpTo(int value, int align)
{
    return align > 1 ? (value + align - 1) / align * align : value;
}

int roundDownTo(int value, int align)
{
    return align > 1 ? value / align * align : value;
}

// Negative sizes become 0, and 0 stays as "not set" except for DV with a known frame rate, which
// gets its size whatever was asked.
void fitSize(const VideoCodecSpec &spec, std::int32_t &w, std::int32_t &h, double frameRate)
{
    if (w < 0)
        w = 0;
    if (h < 0)
        h = 0;
    if (!spec.fixedSizes.empty()) {
        if (spec.fourCC == QLatin1String("DVSD") && frameRate > 0) {
            // DV's size follows its television system: 25 fps is 576 lines, 29.97 is 480.
            w = 720;
            h = std::fabs(frameRate - 25.0) < 0.5 ? 576 : 480;
            return;
        }
        // With one axis unset there is no point to measure a distance from, so both stay as given.
        if (w == 0 || h == 0)
            return;
        auto best = spec.fixedSizes.front();
        double bestDistance = std::numeric_limits<double>::max();
        for (const auto &size : spec.fixedSizes) {
            const double d = std::hypot(double(size.first - w), double(size.second - h));
            // The strict comparison keeps the earlier entry of the table when two sizes are
            // equally far away.
            if (d < bestDistance) {
                bestDistance = d;
                best = size;
            }
        }
        w = best.first;
        h = best.second;
        return;
    }
    if (w > 0) {
        // The upper limit is rounded down so that clamping cannot undo the alignment: with 16 and
        // a limit of 1080, a request of 1080 rounds up to 1088 and ends at 1072. The minimum is
        // used as it stands, so the table has to give one that is aligned and no greater than the
        // rounded limit.
        w = std::clamp(roundUpTo(w, spec.sizeAlign), spec.minWidth, roundDownTo(spec.maxWidth, spec.sizeAlign));
    }
    if (h > 0) {
        h = std::clamp(roundUpTo(h, spec.sizeAlign), spec.minHeight, roundDownTo(spec.maxHeight, spec.sizeAlign));
    }
}

// Sample rates and channel counts some containers insist on, whatever the codec takes.
std::vector<int> containerSampleRates(const QString &container, const QString &codec)
{
    if (container == QLatin1String("MDV") || container == QLatin1String("MMXF"))
        return {48000};
    if (container == QLatin1String("MFLV") && codec == QLatin1String("MP3"))
        return {11025, 22050, 44100};
    if (container == QLatin1String("MFLV") && codec == QLatin1String("AAC"))
        return {11025, 22050, 44100, 48000};
    // Empty means the container adds no demand and the codec's own rates decide.
    return {};
}

int containerMaxChannels(const QString &container)
{
    if (container == QLatin1String("MDV") || container == QLatin1String("MFLV"))
        return 2;
    return 8;
}

bool checkVideo(tagEncodeParamEx &p, const QString &container)
{
    auto &v = p.VideoParam;
    const QString code = FourCCToString(v.VideoFourCC);
    const VideoCodecSpec *spec = CodecTable::video(code);
    if (!spec) {
        // A codec this engine only copies (a stream-copy candidate) is usable where the container
        // holds it; its values are the source's and stay as they are.
        if (CodecTable::containerHoldsVideo(p.FourCC, v.VideoFourCC))
            return true;
        IM_Logger::error(QStringLiteral("IM_CheckEncodeParam: unknown video codec \"%1\"").arg(code));
        return false;
    }
    // A failure from here on only clears this flag, so the remaining values are still corrected
    // for a half reported as unusable.
    bool usable = true;
    if (FFmpegCapabilities::firstAvailable(spec->encoders).isEmpty()) {
        IM_Logger::error(QStringLiteral("IM_CheckEncodeParam: no encoder for video codec %1").arg(code));
        usable = false;
    }
    // A container without a table entry passes this test.
    if (const auto *c = CodecTable::container(container); c && !c->videoCodecs.contains(code)) {
        IM_Logger::error(QStringLiteral("IM_CheckEncodeParam: container %1 cannot hold %2").arg(container, code));
        usable = false;
    }

    // NaN fails every comparison, so a test for negative numbers alone would let it through to the
    // clamp.
    if (!std::isfinite(v.VideoFramerate) || v.VideoFramerate < 0)
        v.VideoFramerate = 0;
    if (v.VideoFramerate > 0) {
        v.VideoFramerate = std::clamp(v.VideoFramerate, 1.0, kMaxFrameRate);
        v.VideoFramerate = CodecTable::nearest(spec->frameRates, v.VideoFramerate);
    }
    // Runs after the frame rate is settled, because DV picks its height from it, and before the
    // bit rate, which is estimated from the final size.
    fitSize(*spec, v.VideoWidth, v.VideoHeight, v.VideoFramerate);

    if (spec->maxBitrate > 0) {
        if (v.VideoBitrate <= 0 && v.VideoWidth > 0 && v.VideoHeight > 0) {
            // A tenth of a bit per pixel: what H.264 needs for a clean picture at ordinary motion.
            const double fps = v.VideoFramerate > 0 ? v.VideoFramerate : 25.0;
            // 1920 by 1080 at 25 fps gives about 5,184,000 bits per second. The limit is applied
            // while the number is still a double, so a huge picture cannot overflow the int.
            v.VideoBitrate = int(std::min(double(spec->maxBitrate), v.VideoWidth * double(v.VideoHeight) * fps * 0.1));
        }
        // A rate still at 0, because the size is unknown, must skip the clamp or it would turn
        // into the codec's minimum.
        if (v.VideoBitrate > 0)
            v.VideoBitrate = std::clamp(v.VideoBitrate, spec->minBitrate, spec->maxBitrate);
        if (v.VideoRateMode && v.VideoRateBound < v.VideoBitrate)
            v.VideoRateBound = v.VideoBitrate;
    }
    if (code == QLatin1String("H264") || code == QLatin1String("HEVC")) {
        static const int profiles[] = {0, 66, 77, 100};
        static const int levels[] = {0, 30, 31, 40, 41, 42, 50, 51};
        // An unlisted profile or level falls back to 0, not to its nearest neighbour: level 52
        // becomes 0, not 51.
        if (std::find(std::begin(profiles), std::end(profiles), v.CodecParam.Profile) == std::end(profiles))
            v.CodecParam.Profile = 0;
        if (std::find(std::begin(levels), std::end(levels), v.CodecParam.Level) == std::end(levels))
            v.CodecParam.Level = 0;
    }
    if (v.VideoQuality < 0 || v.VideoQuality > 63)
        v.VideoQuality = 0;
    if (v.VideoKeyInterval < 0)
        v.VideoKeyInterval = 0;
    return usable;
}

bool checkAudio(tagEncodeParamEx &p, const QString &container)
{
    auto &a = p.AudioParam;
    const QString code = FourCCToString(a.AudioFourCC);
    const AudioCodecSpec *spec = CodecTable::audio(code);
    if (!spec) {
        // As for video, a codec that can only be copied returns before any of its values are
        // touched.
        if (CodecTable::containerHoldsAudio(p.FourCC, a.AudioFourCC))
            return true;
        IM_Logger::error(QStringLiteral("IM_CheckEncodeParam: unknown audio codec \"%1\"").arg(code));
        return false;
    }
    bool usable = true;
    if (FFmpegCapabilities::firstAvailable(spec->encoders).isEmpty()) {
        IM_Logger::error(QStringLiteral("IM_CheckEncodeParam: no encoder for audio codec %1").arg(code));
        usable = false;
    }
    if (const auto *c = CodecTable::container(container); c && !c->audioCodecs.contains(code)) {
        IM_Logger::error(QStringLiteral("IM_CheckEncodeParam: container %1 cannot hold %2").arg(container, code));
        usable = false;
    }

    if (a.AudioSampleRate < 0)
        a.AudioSampleRate = 0;
    if (a.AudioSampleRate > 0) {
        // The container's list replaces the codec's: MP3 at 48000 in MFLV is matched against
        // 11025, 22050 and 44100 only.
        const auto forced = containerSampleRates(container, code);
        if (!forced.empty())
            a.AudioSampleRate = CodecTable::nearest(forced, a.AudioSampleRate);
        else if (!spec->sampleRates.empty())
            a.AudioSampleRate = CodecTable::nearest(spec->sampleRates, a.AudioSampleRate);
        else
            a.AudioSampleRate = std::clamp(a.AudioSampleRate, 8000, 192000);
    }
    if (a.AudioChnanel < 0)
        a.AudioChnanel = 0;
    if (a.AudioChnanel > 0) {
        // Counts too high for the container are dropped before matching, so six channels asked for
        // in MDV can only land on one or two.
        std::vector<int> counts;
        for (int n : spec->channelCounts) {
            if (n <= containerMaxChannels(container))
                counts.push_back(n);
        }
        a.AudioChnanel = CodecTable::nearest(counts, a.AudioChnanel);
    }
    if (spec->maxBitrate > 0) {
        // Unlike video, a missing rate is always filled in, since the default depends on no other
        // field.
        if (a.AudioBitrate <= 0)
            a.AudioBitrate = spec->defaultBitrate;
        a.AudioBitrate = std::clamp(a.AudioBitrate, spec->minBitrate, spec->maxBitrate);
        a.AudioBitrate = CodecTable::nearest(spec->bitrates, a.AudioBitrate);
        // Compared last, because matching to the codec's list may have raised the rate above its
        // bound.
        if (a.AudioRateMode && a.AudioRateBound < a.AudioBitrate)
            a.AudioRateBound = a.AudioBitrate;
    }
    // 0, 16 and 24 are kept; anything else, such as 32, becomes 16.
    if (a.AudioBitsPerSample != 0 && a.AudioBitsPerSample != 16 && a.AudioBitsPerSample != 24)
        a.AudioBitsPerSample = 16;
    return usable;
}

} // namespace

IM_CheckEncodeParam &IM_CheckEncodeParam::defaultCheckEncodeParam()
{
    static IM_CheckEncodeParam checker;
    return checker;
}

// A disabled half is left untouched and counts as usable, so a record with both disabled returns
// both bits. Null returns 0, the same as a record with neither half usable.
int IM_CheckEncodeParam::checkInputParamforUserInputParamEX(tagEncodeParamEx *param) const
{
    if (!param)
        return 0;
    const QString container = FourCCToString(param->FourCC);
    const bool video = param->VideoDisable != 0 || checkVideo(*param, container);
    const bool audio = param->AudioDisable != 0 || checkAudio(*param, container);
    // Set whatever the outcome: it tells that the check ran, not that it passed.
    param->bChecked = 1;
    return (video ? VideoUsable : 0) | (audio ? AudioUsable : 0);
}

int IM_CheckEncodeParam::autoAdjustEncodeParam(tagEncodeParamEx *param, const IM_MediaItem &source,
                                               std::uint32_t mask) const
{
    if (!param)
        return 0;
    // Has to come before the check, since the source may carry sizes or rates the target codec
    // does not take.
    LosslessDecision::applySourceValues(*param, source, mask, false);
    return checkInputParamforUserInputParamEX(param);
}
