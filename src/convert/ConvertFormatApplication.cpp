/*
 * Replaces an item's encoding record as a whole and puts back the few values that must outlive the
 * swap. The functions that apply a format share one sequence: fit the output name, copy the kept
 * words and VR state out of the old record, install the defaults, write both back, then ask
 * isMediaItemLossless for the copy decision. The saving has to come before setEncodeParam, and the
 * decision after the record is put together again. Compression goes another way:
 * applyCompressionInfo edits the existing record in place and clears the copy flags. Functions
 * that work on rows finish by handing the item's record to the row.
 */
#include "ConvertFormatApplication.h"

#include "EncFormatMgr.h"
#include "IM_CheckEncodeParam.h"
#include "IM_Logger.h"
#include "IM_MediaItemExtended.h"
#include "OutputTitle.h"
#include "tagEncodeParamEx.h"

#include <QFileInfo>

#include <array>
#include <cstdio>

namespace ConvertFormatApplication {

namespace {

// 2 + 4 + 8 + 16 + 32 + 64 = 126, so bit 1 and everything above 64 are masked off before the flags
// reach autoAdjustEncodeParam.
constexpr std::uint32_t kAllAutomatic = 126; // every automatic bit from 2 to 64
// applyCompressionInfo passes false for this bit when a width is given and true otherwise;
// chooseFormatLabel reads it to choose between "_Original" and a printed size.
constexpr std::uint32_t kResolutionBit = 2;

// The words of the video half that a format change keeps: the user's encoder speed, quality,
// threads and hardware choice (offsets 36, 40, 52, 56, 60, 64).
struct KeptWords
{
    // The slot order is known only to of() and writeTo(). Both must use the same order, or one
    // setting would be written back into another's field.
    std::array<std::int32_t, 6> values {};

    // Copies the values, so the snapshot stays good after the record it was taken from has been
    // overwritten.
    static KeptWords of(const tagEncodeParamEx &p)
    {
        const auto &v = p.VideoParam;
        return {
            {v.VideoEncodeSpeed, v.VideoQuality, v.VideoThreads, v.reservedKept0, v.reservedKept1, v.VideoNoHardware}};
    }
    void writeTo(tagEncodeParamEx &p) const
    {
        auto &v = p.VideoParam;
        v.VideoEncodeSpeed = values[0];
        v.VideoQuality = values[1];
        v.VideoThreads = values[2];
        v.reservedKept0 = values[3];
        v.reservedKept1 = values[4];
        v.VideoNoHardware = values[5];
    }
};

// Null when there is no catalogue, so callers test the pointer before they use it.
FormatItemPtr formatFor(int formatId)
{
    const auto *catalogue = EncFormatMgr::sharedManager();
    return catalogue ? catalogue->formatItemForID(formatId) : nullptr;
}

tagEncodeParamEx defaultsOf(const FormatItemPtr &format, const tagEncodeParamEx *formatParam = nullptr)
{
    // A passed record wins outright; the format is not even asked for its own defaults then.
    if (formatParam)
        return *formatParam;
    // The braces zero the record, so a null format yields zeros and not indeterminate values.
    tagEncodeParamEx param {};
    if (format)
        format->getDefaultSettings(&param);
    return param;
}

// Keeps the title without the extension and the name with it. The extension is appended as it
// stands, so it must bring its own dot: title "clip" and extension ".mp4" give "clip.mp4". A null
// format or an empty extension leaves both untouched.
void setOutputName(IM_MediaItem &item, const FormatItemPtr &format)
{
    if (format && !format->formatExt().isEmpty()) {
        // Another extension may be longer: the title is fitted again.
        const QString title = OutputTitle::fitted(item.dstTitle(), format->formatExt());
        item.setDstTitle(title);
        item.setDstName(title + format->formatExt());
    }
}

// Several audio tracks (or every subtitle) go into the output.
void updateMultiTrackFlag(IM_MediaItem &item)
{
    bool multi = false;
    if (item.formatSupportMultiTrack()) {
        // The number of languages serves as the number of audio streams, so the two must
        // correspond for the index below to be valid.
        const qsizetype tracks = item.audioLangs().size();
        int chosen = 0;
        for (qsizetype i = 0; i < tracks; ++i) {
            if (item.mediaInfo().audioStream(int(i)).selected)
                ++chosen;
        }
        // Two selected tracks set the flag at once; with one or none, the keep-all-subtitles
        // choice decides. A format without multi-track support never gets here and leaves the flag
        // false.
        multi = chosen > 1 ? true : item.isKeepAllSubtitle();
    }
    item.mediaInfo().multiTrack = multi;
}

bool withinCheckLimits(const tagEncodeParamEx &p)
{
    // The limits are inclusive and not symmetrical: 1920 x 1088 at 60 passes, while an upright
    // 1080 x 1920 fails on its height.
    return p.VideoParam.VideoFramerate <= 60 && p.VideoParam.VideoWidth <= 1920 && p.VideoParam.VideoHeight <= 1088;
}

} // namespace

void changeItemCtrlEncParam(MediaItemViewCtr &row, int formatId, bool useAutoMatchFourCC,
                            const tagEncodeParamEx *formatParam)
{
    const IM_MediaItemPtr item = row.mediaItem();
    const FormatItemPtr format = formatFor(formatId);
    const tagEncodeParamEx defaults = defaultsOf(format, formatParam);
    // Comes before the item check, so a row without an item loses its compression settings too.
    row.setCompressParam({});
    if (!item)
        return;

    setOutputName(*item, format);
    // A burn row counts as changed even when the id is the same, so its audio track list is set
    // again and its audio-off choice is not carried over.
    const bool changed = item->formatId() != formatId || row.isBurn();
    if (changed) {
        item->setFormatId(formatId);
        row.setAudioTrackList();
    }

    // This is a reference to the item's own record, not a copy. Whatever is needed from the old
    // settings must be taken out before setEncodeParam below.
    const tagEncodeParamEx &current = *item->encodeParam();
    const KeptWords kept = KeptWords::of(current);
    const std::int32_t savedWidth = current.VideoParam.VideoWidth;
    const std::int32_t savedAudioDisable = current.AudioDisable;
    const Extended::VRState vr = Extended::vrState(*item);

    item->setEncodeParam(&defaults);
    kept.writeTo(*item->encodeParam());
    Extended::restoreVRState(*item, vr);
    // The user's audio-off choice comes back only when the same format is applied again; a
    // non-zero value in the defaults takes precedence over it.
    if (!changed && defaults.AudioDisable == 0)
        item->encodeParam()->AudioDisable = savedAudioDisable;

    updateMultiTrackFlag(*item);
    const bool lossless = Extended::isMediaItemLossless(*item, useAutoMatchFourCC);
    // Runs after the copy decision but before the row receives the record and the widths are
    // compared, so both work with the adjusted size.
    if (format && format->isVR())
        Extended::specialAdjustVRResolution(*item);
    row.setIsSmartCovert(lossless);
    row.setEncodeParam(item->encodeParam());
    if (item->encodeParam()->VideoParam.VideoWidth != savedWidth && item->hasVideo())
        row.updateMediaItem(); // subtitle sizes follow the output size
}

void applyToAllRows(const QList<MediaItemViewCtrPtr> &rows, int formatId, bool useAutoMatchFourCC,
                    const tagEncodeParamEx *formatParam)
{
    std::fputs("********** encode param changed, neeed  refresh all view item!!!!!!\n", stderr);
    if (rows.isEmpty())
        return;
    const FormatItemPtr format = formatFor(formatId);
    // Built once for the whole list. What differs from row to row is written into that row's item,
    // never into this record.
    const tagEncodeParamEx defaults = defaultsOf(format, formatParam);
    for (const auto &row : rows) {
        // Done ahead of the status test, so the rows skipped below lose their compression settings
        // as well.
        row->setCompressParam({});
        // The continue belongs to the for loop, not to the switch: a row in one of these states
        // keeps its format, output name and record. Other states break out and go on.
        switch (row->converterStatus()) {
        case 2:
        case 4:
        case 16:
        case 64:
        case 256:
            continue;
        default:
            break;
        }
        const IM_MediaItemPtr item = row->mediaItem();
        if (!item)
            continue;
        setOutputName(*item, format);
        if (item->formatId() != formatId) {
            item->setFormatId(formatId);
            row->setAudioTrackList();
        }
        const KeptWords kept = KeptWords::of(*item->encodeParam());
        const Extended::VRState vr = Extended::vrState(*item);
        item->setEncodeParam(&defaults);
        kept.writeTo(*item->encodeParam());
        Extended::restoreVRState(*item, vr);
        updateMultiTrackFlag(*item);
        const bool lossless = Extended::isMediaItemLossless(*item, useAutoMatchFourCC);
        // Set after the copy decision, so the decision is made with the defaults' rate mode while
        // the row is given 0.
        item->encodeParam()->AudioParam.AudioRateMode = 0;
        if (format && format->isVR())
            Extended::specialAdjustVRResolution(*item);
        // Here several output tracks rule out the smart mark whatever the decision was;
        // changeItemCtrlEncParam passes the decision on as it is.
        row->setIsSmartCovert(item->mediaInfo().multiTrack ? false : lossless);
        row->setEncodeParam(item->encodeParam());
    }
}

void changeAllRemoveFormat(const QList<MediaItemViewCtrPtr> &rows, int removedId, int newId,
                           const tagEncodeParamEx *formatParam)
{
    IM_Logger::info(QStringLiteral("********** encode param changed, neeed  refresh all view item!!!!!!"));
    const FormatItemPtr format = formatFor(newId);
    const tagEncodeParamEx defaults = defaultsOf(format, formatParam);
    for (const auto &row : rows) {
        const IM_MediaItemPtr item = row->mediaItem();
        // The format id alone selects the rows; a row on another format keeps its record
        // untouched.
        if (!item || item->formatId() != removedId)
            continue;
        setOutputName(*item, format);
        item->setFormatId(newId);
        const KeptWords kept = KeptWords::of(*item->encodeParam());
        const Extended::VRState vr = Extended::vrState(*item);
        item->setEncodeParam(&defaults);
        kept.writeTo(*item->encodeParam());
        Extended::restoreVRState(*item, vr);
        // There is no parameter for FourCC matching here, so it is allowed for every row moved.
        const bool lossless = Extended::isMediaItemLossless(*item, true);
        row->setIsSmartCovert(item->mediaInfo().multiTrack ? false : lossless);
        row->setEncodeParam(item->encodeParam());
    }
}

bool applyCompressionInfo(IM_MediaItem &item, const QVariantMap &settings)
{
    tagEncodeParamEx &param = *item.encodeParam();
    // Read before any edit, since the return value compares against the width the item came in
    // with.
    const std::int32_t savedWidth = param.VideoParam.VideoWidth;
    const QString bitRateKey = QStringLiteral("kVCompressBitRateKey");
    const bool hasBitRate = settings.contains(bitRateKey);
    // The product is formed in 64 bits and then narrowed: 2500 kbit/s becomes 2,500,000, and
    // inputs up to 2,147,483 kbit/s fit the 32-bit field.
    const std::int32_t bitRate = hasBitRate ? std::int32_t(settings.value(bitRateKey).toLongLong() * 1000) : 1500000;
    // Without the key the record keeps its former rate during the adjustment below; the 1,500,000
    // goes in only afterwards.
    if (hasBitRate)
        param.VideoParam.VideoBitrate = bitRate;
    // Only the width key is tested, so it must come with the height: a missing height reads as 0.
    if (settings.contains(QStringLiteral("kVCompressWidthKey"))) {
        param.VideoParam.VideoWidth = settings.value(QStringLiteral("kVCompressWidthKey")).toInt();
        param.VideoParam.VideoHeight = settings.value(QStringLiteral("kVCompressHeightKey")).toInt();
        Extended::setEncParam(item, kResolutionBit, false);
    } else {
        Extended::setEncParam(item, kResolutionBit, true);
    }
    // The flags are read after the resolution bit was set or cleared above, so the adjustment
    // follows the new size choice.
    Extended::autoAdjustEncodeParam(item, Extended::encAutoFlag(item) & kAllAutomatic);
    // Records beyond the limits bypass the checker and keep what the adjustment gave them.
    if (withinCheckLimits(*item.encodeParam()))
        IM_CheckEncodeParam::defaultCheckEncodeParam().checkInputParamforUserInputParamEX(item.encodeParam());
    // Written after the adjustment and the check, both of which work on this record, so the
    // requested rate is the one that stands.
    item.encodeParam()->VideoParam.VideoBitrate = bitRate;
    // A compressed item is always re-encoded, at a rate: a fixed quality would ignore the rate that
    // makes the size.
    item.encodeParam()->VideoParam.VideoQuality = 0;
    item.mediaInfo().videoCopied = false;
    item.mediaInfo().audioCopied = false;
    item.mediaInfo().canTryLossless = false;
    item.encodeParam()->AudioParam.AudioRateMode = 0;
    return item.encodeParam()->VideoParam.VideoWidth != savedWidth && item.hasVideo();
}

bool applyFormatToItem(IM_MediaItem &item, int formatId, bool useAutoMatchFourCC, const tagEncodeParamEx *formatParam)
{
    const FormatItemPtr format = formatFor(formatId);
    const tagEncodeParamEx defaults = defaultsOf(format, formatParam);
    setOutputName(item, format);
    item.setFormatId(formatId);
    const KeptWords kept = KeptWords::of(*item.encodeParam());
    const Extended::VRState vr = Extended::vrState(item);
    item.setEncodeParam(&defaults);
    kept.writeTo(*item.encodeParam());
    Extended::restoreVRState(item, vr);
    updateMultiTrackFlag(item);
    // The returned decision is taken before the VR size adjustment, in the same order as for the
    // rows.
    const bool lossless = Extended::isMediaItemLossless(item, useAutoMatchFourCC);
    if (format && format->isVR())
        Extended::specialAdjustVRResolution(item);
    return lossless;
}

void setCompressionInfo(MediaItemViewCtr &row, const QVariantMap &settings)
{
    const IM_MediaItemPtr item = row.mediaItem();
    if (!item)
        return;
    // The result is kept for later because updateMediaItem has to wait until the row holds the new
    // record.
    const bool resized = applyCompressionInfo(*item, settings);
    // The settings first: every refresh below shows the Target they aim at, not the one before.
    row.setCompressParam(settings);
    row.setIsSmartCovert(false);
    row.setEncodeParam(item->encodeParam());
    if (resized)
        row.updateMediaItem();
}

// Narrows down in three steps: top category 7 (video) or 8 (audio), the child whose title equals
// the file extension, then that child's first same-as-source format. For "Clip.MOV" with video it
// looks under 7 for a child titled "mov" in any letter case.
int smartFitFormatID(const MediaItemViewCtr &row)
{
    const IM_MediaItemPtr item = row.mediaItem();
    // Logs the reason and yields -1, so each dead end below is a single return.
    const auto fail = [](const char *what) {
        IM_Logger::error(
            QStringLiteral("-[ConvertingViewCtrl(SeleteFormat) smartFitFormatID:] %1").arg(QLatin1String(what)));
        return -1;
    };
    if (!item || (!item->hasVideo() && !item->hasAudio()))
        return fail("MediaItem Type Error!");
    const int topID = item->hasVideo() ? 7 : 8;
    const auto *catalogue = EncFormatMgr::sharedManager();
    FormatCategoryPtr top;
    if (catalogue) {
        for (const auto &category : catalogue->formatCategorys()) {
            if (category->cID() == topID) {
                top = category;
                break;
            }
        }
    }
    const QString ext = QFileInfo(item->mediaPath()).suffix();
    FormatCategoryPtr child;
    if (top) {
        for (const auto &sub : top->children()) {
            if (sub->title().compare(ext, Qt::CaseInsensitive) == 0) {
                child = sub;
                break;
            }
        }
    }
    if (!child)
        return fail("Not Find childCategory");
    for (const auto &format : child->formatItems()) {
        // A match whose own id is -1 could not be told from failure by the caller, so it is logged
        // as one.
        if (format->isSameAsSource())
            return format->iD() == -1 ? fail("Not Find FormatID") : format->iD();
    }
    return fail("Not Find FormatID");
}

QString chooseFormatLabel(const QString &prefix, const FormatItem &format)
{
    const FormatCategoryPtr category = format.category();
    const FormatCategoryPtr top = category ? category->category() : nullptr;
    // Both titles go into one arg call, so a percent sign in the first is not taken for a
    // placeholder. Missing categories leave empty parts: "All" becomes "All__".
    QString label = prefix
        + QStringLiteral("_%1_%2").arg(top ? top->title() : QString(), category ? category->title() : QString());
    tagEncodeParamEx defaults {};
    format.getDefaultSettings(&defaults);
    // Audio is tested first, so an audio format never shows a size. A 1280 x 720 format without
    // the automatic bit, titled "MP4" under "Video", gives "All_Video_MP4_1280*720".
    if (top && top->cID() == 8)
        label += QStringLiteral("_%1").arg(defaults.AudioParam.AudioBitrate);
    else if (IsAutomaticOfMask(defaults.EncAutoFlag, kResolutionBit))
        label += QStringLiteral("_Original");
    else
        label += QStringLiteral("_%1*%2").arg(format.width()).arg(format.height());
    return label;
}

} // namespace ConvertFormatApplication
