#pragma once

#include "ComObject.h"
#include "CommonClip.h"

#include <QList>

#include <memory>
#include <mutex>

class IM_WaveformPlot;

// The one track of the timeline: the clips of one media item laid end to end, in the order of the
// item's trim sections. A video item gives a video track (thumbnail clips), any other an audio track
// (waveform clips over one plot of the item).
class CommonTrack : public ComObject
{
public:
    enum Type : qint64 { VideoTrack = 0, AudioTrack = 1 };

    explicit CommonTrack(IM_MediaItemPtr item); // initTrackWithMediaItem:
    ~CommonTrack() override;

    // Makes one clip per trim section (one section over the whole item when it has none).
    void initClipsFormMediaItemTrimSections();
    // A clip of this track's kind over the section, not yet in the list; null without item or section.
    CommonClipPtr createClipWithMediaItem(const IM_MediaItemPtr &item, const TrimSectionPtr &section) const;

    const QList<CommonClipPtr> &getAllClips() const { return m_arrClips; }
    // The focused clips in track order (empty when none is focused).
    QList<CommonClipPtr> focusClips() const;
    // Takes the clip and its section out (nothing when the clip is not in the track).
    void removeClip(const CommonClipPtr &clip);
    void addOrMoveClip(const CommonClipPtr &clip, qint64 position, qsizetype index, bool isAddClip);
    // Inserts the clip and its section at index (clamped to the list), focused alone.
    void addClipEx(const CommonClipPtr &clip, qint64 position, qsizetype index);
    void setClipExPosition(const CommonClipPtr &clip, qint64 position);
    void setClipStartTime(const CommonClipPtr &clip, qint64 ms);
    void setClipEndTime(const CommonClipPtr &clip, qint64 ms);
    // The clip's left edge moves by d (its start and its position); its end stays.
    void leftTrimClip(const CommonClipPtr &clip, qint64 d);
    // The clip's right edge moves by d.
    void rightTrimClip(const CommonClipPtr &clip, qint64 d);
    void resetAllFocusClips();

    qint64 trackType() const { return m_trackType; }
    IM_WaveformPlot *waveformPlot() const { return m_waveformPlot.get(); }

private:
    qint64 m_trackType;
    QList<CommonClipPtr> m_arrClips;
    std::mutex m_arrClipCondition; // around insertions and removals
    std::unique_ptr<IM_WaveformPlot> m_waveformPlot;
};
