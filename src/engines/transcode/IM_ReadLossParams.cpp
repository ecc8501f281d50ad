/*
 * Compares an output record with the source's selected streams and answers, as bit flags, which of
 * the two can be copied. Picture and sound are tested one after the other, and neither result
 * influences the other. A half that passes its tests is rewritten in place with the source's
 * values, while a half that fails keeps what the caller put in it. The caller therefore passes a
 * record it can afford to have changed, as LosslessDecision does with its candidate.
 */
#include "IM_ReadLossParams.h"

#include "CodecTable.h"
#include "FourCC.h"
#include "IM_MediaItem.h"
#include "LosslessDecision.h"
#include "tagEncodeParamEx.h"

#include <cmath>

namespace {

// Both sides are normalised, so the order of the arguments does not matter; codes other than these
// two must match exactly.
bool sameAudioCodec(std::uint32_t a, std::uint32_t b)
{
    // "EAAC" is AAC made for a surround source: the same stream kind.
    const auto norm = [](std::uint32_t code) {
        return code == StringToFourCC(QStringLiteral("EAAC")) ? StringToFourCC(QStringLiteral("AAC")) : code;
    };
    return norm(a) == norm(b);
}

// A bit rate asked for agrees with the source's when it is automatic or not below it (copying a
// stream never raises its rate; copying one above the asked rate would ignore the request).
bool bitrateAgrees(const tagEncodeParamEx &p, std::uint32_t bit, qint64 asked, qint64 source)
{
    // An asked rate of zero or less counts as no request, so it agrees even when the source's rate
    // is unknown.
    if (IsAutomaticOfEncParam(&p, bit) || asked <= 0)
        return true;
    // Allows 5 percent over the asked rate, in integer arithmetic: with 1000000 asked, a source of
    // up to 1050000 agrees. An unknown source rate (0) fails, since it cannot be shown to respect
    // the request.
    return source > 0 && source <= asked + asked / 20;
}

} // namespace

IM_ReadLossParams &IM_ReadLossParams::defaultReadLossParams()
{
    static IM_ReadLossParams reader;
    return reader;
}

int IM_ReadLossParams::checkLossLessOutPutParams(tagEncodeParamEx *param, const QStringList &audioEncList,
                                                 const QStringList &videoEncList, const QString &hardware,
                                                 const IM_MediaItem &source, bool useAutoMatchFourCC) const
{
    Q_UNUSED(hardware); // device formats fix their sizes; the size test below covers them
    if (!param)
        return 0;
    int result = 0;
    const MediaInfo &info = source.mediaInfo();

    if (!param->VideoDisable) {
        const ZQStreamInfo *stream = LosslessDecision::selectedVideoStream(source);
        auto &v = param->VideoParam;
        if (stream && stream->fourCC) {
            const QString code = FourCCToString(stream->fourCC);
            const bool codecAgrees
                = stream->fourCC == v.VideoFourCC || (useAutoMatchFourCC && videoEncList.contains(code));
            // Width, height and frame rate each fall back on their own when the stored value is
            // not known.
            const int copyWidth = info.copyWidth > 0 ? info.copyWidth : info.width;
            const int copyHeight = info.copyHeight > 0 ? info.copyHeight : info.height;
            const double copyRate = info.copyFrameRate > 0 ? info.copyFrameRate : info.frameRate;
            // 0 by 0 means that no size was asked for. With only one side at 0 the exact
            // comparison applies, and it fails against a known source size.
            const bool sizeAgrees = (v.VideoWidth == 0 && v.VideoHeight == 0)
                || (v.VideoWidth == copyWidth && v.VideoHeight == copyHeight);
            // The tolerance lets 29.97 match 29.97003 but keeps 29.97 and 30, which are 0.03
            // apart, as different rates.
            const bool rateAgrees = v.VideoFramerate <= 0 || std::fabs(v.VideoFramerate - copyRate) < 0.01;
            if (codecAgrees && CodecTable::containerHoldsVideo(param->FourCC, stream->fourCC) && sizeAgrees
                && rateAgrees && v.CodecParam.Profile == 0
                && bitrateAgrees(*param, EncAutoBit::VideoBitrate, v.VideoBitrate, stream->bitRate)) {
                v.VideoFourCC = stream->fourCC;
                v.VideoWidth = copyWidth;
                v.VideoHeight = copyHeight;
                v.VideoFramerate = copyRate;
                // An unknown source rate leaves the asked one in the record. A known one is capped
                // at 2147483647, so the cast cannot wrap.
                if (stream->bitRate > 0)
                    v.VideoBitrate = int(std::min<qint64>(stream->bitRate, std::numeric_limits<std::int32_t>::max()));
                result |= VideoCopy;
            }
        }
    }

    if (!param->AudioDisable) {
        const ZQStreamInfo *stream = LosslessDecision::selectedAudioStream(source);
        auto &a = param->AudioParam;
        if (stream && stream->fourCC && stream->fourCC != StringToFourCC(QStringLiteral("PCM"))) {
            const QString code = FourCCToString(stream->fourCC);
            const bool codecAgrees
                = sameAudioCodec(stream->fourCC, a.AudioFourCC) || (useAutoMatchFourCC && audioEncList.contains(code));
            // The stream's own figures come before the item's, so the test looks at the track that
            // would be copied.
            const int rate = stream->audioInfo.sampleRate > 0 ? stream->audioInfo.sampleRate : info.sampleRate;
            const int channels = stream->audioInfo.channels > 0 ? stream->audioInfo.channels : info.channels;
            const bool rateAgrees = a.AudioSampleRate <= 0 || a.AudioSampleRate == rate;
            const bool channelsAgree = a.AudioChnanel <= 0 || a.AudioChnanel == channels;
            if (codecAgrees && CodecTable::containerHoldsAudio(param->FourCC, stream->fourCC) && rateAgrees
                && channelsAgree && bitrateAgrees(*param, EncAutoBit::AudioBitrate, a.AudioBitrate, stream->bitRate)) {
                a.AudioFourCC = stream->fourCC;
                a.AudioSampleRate = rate;
                a.AudioChnanel = channels;
                if (stream->bitRate > 0)
                    a.AudioBitrate = int(std::min<qint64>(stream->bitRate, std::numeric_limits<std::int32_t>::max()));
                result |= AudioCopy;
            }
        }
    }
    return result;
}
