/*
 * Builds the labels, event lists and fact records that describe a conversion, and leaves sending
 * them to the caller. Durations are sorted into bands by classOf, sizes by MediaLoadResults, and
 * formatInfoLabel joins both to the formats. usageEvents and convertFacts read a media item
 * through a const reference and return plain data.
 */
#include "ConvertAnalytics.h"

#include "FourCC.h"
#include "IM_MediaItem.h"
#include "MediaLoadResults.h"
#include "OutputTitle.h"
#include "ZQMediaFileInfo.h"
#include "tagEncodeParamEx.h"

#include <QFileInfo>

#include <cmath>

namespace ConvertAnalytics {

namespace {

struct Band
{
    double low;
    double high; // < 0: no upper bound
    const char *text;
};

// The first matching band wins. Both comparisons are strict, so a shared bound belongs to neither
// neighbour: 120 seconds fails "< 120" as well as "> 120" and ends as "_0". Zero, negative numbers
// and NaN end there too.
QString classOf(double value, const std::initializer_list<Band> &bands)
{
    for (const Band &band : bands) {
        if (value > band.low && (band.high < 0 || value < band.high))
            return QString::fromLatin1(band.text);
    }
    return QStringLiteral("_0");
}

} // namespace

QString sizeClass(double mebibytes)
{
    // The importer reports failed loads in the same classes.
    return MediaLoadResults::sizeClass(mebibytes);
}

QString durationClass(double seconds)
{
    return classOf(seconds,
                   {{0, 120, "_0-2m"},
                    {120, 300, "_2-5m"},
                    {300, 600, "_5-10m"},
                    {600, 1800, "_10-30m"},
                    {1800, 3600, "_30-60m"},
                    {3600, 7200, "_60-120m"},
                    {7200, -1, "_120m+"}});
}

QString formatInfoLabel(const QString &sourceKind, const QString &outputExt, double sourceMiB, double seconds)
{
    // The two classes bring their own leading underscore, so no separator is added: 90 seconds
    // appends "_0-2m".
    return sourceKind + QLatin1Char('-') + outputExt + sizeClass(sourceMiB) + durationClass(seconds);
}

// The checks are independent of each other, so an item can yield anything from no event to ten.
// The order of the checks is the order of the result.
QList<QPair<QString, QString>> usageEvents(const IM_MediaItem &item, bool accelerated)
{
    const QString tools = QStringLiteral("Convert_Tools");
    const QString edit = QStringLiteral("Convert_Edit");
    QList<QPair<QString, QString>> events;
    if (accelerated)
        events.append({tools, QStringLiteral("GPUAcceleration")});
    if (item.mediaInfo().videoCopied)
        events.append({tools, QStringLiteral("LosslessConversion")});
    // Either tag alone is enough for the event.
    if (!item.id3Info().artist.isEmpty() || !item.id3Info().title.isEmpty())
        events.append({tools, QStringLiteral("Metadata")});
    if (item.hasEnhance())
        events.append({edit, QStringLiteral("Convert_Effect_EnhanceVideo")});
    if (item.hasEffect())
        events.append({edit, QStringLiteral("Convert_Effect")});
    if (item.isCropped())
        events.append({edit, QStringLiteral("Convert_Crop")});
    if (item.enableWatermark())
        events.append({edit, QStringLiteral("Convert_Watermark")});
    if (item.hasAudioChange())
        events.append({edit, QStringLiteral("Convert_Audio")});
    if (item.useExternalSubtitle() || item.indexOfSelectedSubtitle() >= 0)
        events.append({edit, QStringLiteral("Convert_Subtitle")});
    // A single section counts as a trim only if its length differs from the item's; the small
    // tolerance absorbs floating-point rounding. Two or more sections always count, even if they
    // add up to the full length.
    const auto &sections = item.trimSections();
    if (sections.size() > 1 || (sections.size() == 1 && std::abs(item.trimLength() - item.length()) > 0.000001))
        events.append({edit, QStringLiteral("Convert_Trim")});
    return events;
}

// A null item is accepted and gets "Convert_State".
QString resultAction(const IM_MediaItem *item)
{
    return item && (item->isDVDTitle() || item->isDVDChapter()) ? QStringLiteral("DVDRipState")
                                                                : QStringLiteral("Convert_State");
}

KPXGaCollectManager::ConvertFacts convertFacts(const IM_MediaItem &item)
{
    KPXGaCollectManager::ConvertFacts facts;
    const MediaInfo &info = item.mediaInfo();
    // Upper case here and for the target makes "mkv" and "MKV" one format. suffix() takes what
    // follows the last dot of the file name.
    facts.sourceFormat = QFileInfo(item.mediaPath()).suffix().toUpper();
    if (item.hasVideo())
        facts.sourceVideo = KPXGaCollectManager::VideoFacts {QSize(item.width(), item.height()), {}, 0};
    if (item.hasAudio()) {
        // The overall rate covers all streams, so it can stand for the audio only when there is no
        // video. Without file information it is 0, the same as unknown.
        const qint64 overall = item.mediaFileInfo() ? item.mediaFileInfo()->bitrate : 0;
        facts.sourceAudio
            = KPXGaCollectManager::AudioFacts {info.channels, info.sampleRate, item.hasVideo() ? 0 : overall};
    }
    facts.targetFormat = OutputTitle::extensionOf(item.dstName()).toUpper();
    // Without an encoding record only the target format is filled in. A disabled stream likewise
    // leaves its target facts at their defaults, so they must not be read as a stream of size or
    // rate 0.
    if (const tagEncodeParamEx *out = item.encodeParam()) {
        if (!out->VideoDisable) {
            const tagVideoParam &video = out->VideoParam;
            facts.targetVideo = KPXGaCollectManager::VideoFacts {QSize(video.VideoWidth, video.VideoHeight),
                                                                 FourCCToString(video.VideoFourCC), video.VideoBitrate};
        }
        if (!out->AudioDisable) {
            const tagAudioParam &audio = out->AudioParam;
            facts.targetAudio
                = KPXGaCollectManager::AudioFacts {audio.AudioChnanel, audio.AudioSampleRate, audio.AudioBitrate};
        }
    }
    return facts;
}

int sceneOfList(int listType)
{
    return listType == 2 ? 1 : 0;
}

} // namespace ConvertAnalytics
