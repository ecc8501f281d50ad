/*
 * Holds the clips of one media item and changes the item's trim sections along with them. Clips
 * are first built from the sections; after that, removeClip and addClipEx change both lists
 * together, while trims work through the clip on the section the two share. Offsets and positions
 * are taken as given: clamping a trim and shifting the neighbours is up to the caller.
 */
#include "CommonTrack.h"

#include "AudioClip.h"
#include "IM_Logger.h"
#include "IM_WaveformPlot.h"
#include "TimelineTime.h"
#include "VideoClip.h"

#include <algorithm>

// The type is read through mediaItem() because item has already been moved into the base class. A
// null item gives an audio track.
CommonTrack::CommonTrack(IM_MediaItemPtr item)
    : ComObject(std::move(item))
    , m_trackType(mediaItem() && mediaItem()->hasVideo() ? VideoTrack : AudioTrack)
{
}

CommonTrack::~CommonTrack() = default;

void CommonTrack::initClipsFormMediaItemTrimSections()
{
    const IM_MediaItemPtr &item = mediaItem();
    // Audio clips receive a bare pointer to this plot, so it has to exist before the first clip is
    // made.
    if (m_trackType == AudioTrack && !m_waveformPlot) {
        m_waveformPlot = std::make_unique<IM_WaveformPlot>(item);
        m_waveformPlot->start();
    }
    if (!item)
        return;
    if (!item->trimSections().isEmpty()) {
        double sum = 0;
        for (const TrimSectionPtr &section : item->trimSections()) {
            CommonClipPtr clip = createClipWithMediaItem(item, section);
            if (!clip) {
                IM_Logger::info(QStringLiteral("%1 TrimSection to CommonClip:trackType=%2 failed!")
                                    .arg(QStringLiteral("CommonTrack::initClipsFormMediaItemTrimSections"))
                                    .arg(m_trackType));
                continue;
            }
            // Each position is converted from the running sum in seconds, so the conversion error
            // of one section is not carried into the next. A section that gave no clip adds
            // nothing to the sum.
            clip->setPosition(TimelineTime::toMs(sum));
            sum += section->length();
            std::lock_guard lock(m_arrClipCondition);
            m_arrClips.append(clip);
        }
    } else {
        auto section = TrimSection::create(0, item->length());
        // The new section is put into the item as well, so that trimming the clip edits the item.
        item->addTrimSection(section);
        if (CommonClipPtr clip = createClipWithMediaItem(item, section)) {
            clip->setPosition(0);
            std::lock_guard lock(m_arrClipCondition);
            m_arrClips.append(clip);
        }
    }
    if (!m_arrClips.isEmpty())
        m_arrClips.first()->setFocus(true);
}

CommonClipPtr CommonTrack::createClipWithMediaItem(const IM_MediaItemPtr &item, const TrimSectionPtr &section) const
{
    if (!item || !section)
        return nullptr;
    CommonClipPtr clip;
    if (m_trackType == AudioTrack)
        clip = std::make_shared<AudioClip>(item, section, m_waveformPlot.get());
    else if (m_trackType == VideoTrack)
        clip = std::make_shared<VideoClip>(item, section);
    else
        return nullptr;
    // The track and clip types share the values 0 and 1. Without a known type the timeline's trims
    // would not move the following clips.
    clip->setClipType(m_trackType);
    return clip;
}

QList<CommonClipPtr> CommonTrack::focusClips() const
{
    QList<CommonClipPtr> focused;
    for (const CommonClipPtr &clip : m_arrClips)
        if (clip->focus())
            focused.append(clip);
    return focused;
}

void CommonTrack::removeClip(const CommonClipPtr &clip)
{
    if (!clip || !m_arrClips.contains(clip))
        return;
    // The clip still holds its section after this, which lets a dragged clip be inserted again
    // later.
    if (mediaItem())
        mediaItem()->removeTrimSection(clip->trimSection());
    std::lock_guard lock(m_arrClipCondition);
    m_arrClips.removeOne(clip);
}

// A move changes the position alone, not the order of clips or sections, so it must not carry a
// clip past a neighbour.
void CommonTrack::addOrMoveClip(const CommonClipPtr &clip, qint64 position, qsizetype index, bool isAddClip)
{
    if (isAddClip)
        addClipEx(clip, position, index);
    else
        setClipExPosition(clip, position);
}

void CommonTrack::addClipEx(const CommonClipPtr &clip, qint64 position, qsizetype index)
{
    if (!clip)
        return;
    resetAllFocusClips();
    clip->setFocus(true);
    // One clamped index serves both lists, so clip and section land at the same place. In a list
    // of 3, index 9 becomes 3 and -1 becomes 0.
    const qsizetype at = std::clamp<qsizetype>(index, 0, m_arrClips.size());
    if (mediaItem())
        mediaItem()->insertTrimSection(clip->trimSection(), int(at));
    clip->setPosition(position);
    std::lock_guard lock(m_arrClipCondition);
    m_arrClips.insert(at, clip);
}

void CommonTrack::setClipExPosition(const CommonClipPtr &clip, qint64 position)
{
    if (clip)
        clip->setPosition(position);
}

void CommonTrack::setClipStartTime(const CommonClipPtr &clip, qint64 ms)
{
    if (clip)
        clip->setClipStartTime(ms);
}

void CommonTrack::setClipEndTime(const CommonClipPtr &clip, qint64 ms)
{
    if (clip)
        clip->setClipEndTime(ms);
}

void CommonTrack::leftTrimClip(const CommonClipPtr &clip, qint64 d)
{
    if (!clip)
        return;
    // All three are read before the start changes, because the duration changes with it. With
    // source 500 to 2500 and d = 300 the new start is 2500 - 2000 + 300 = 800, and the position
    // grows by 300.
    const qint64 duration = clip->duration();
    const qint64 position = clip->position();
    const qint64 end = clip->clipEndTime();
    clip->setClipStartTime(end - duration + d);
    clip->setPosition(position + d);
}

void CommonTrack::rightTrimClip(const CommonClipPtr &clip, qint64 d)
{
    if (clip)
        clip->setClipEndTime(clip->clipStartTime() + clip->duration() + d);
}

void CommonTrack::resetAllFocusClips()
{
    for (const CommonClipPtr &clip : m_arrClips)
        clip->setFocus(false);
}
