#pragma once

#include "CommonTrack.h"

#include <QList>

#include <memory>
#include <mutex>

class CommonTimelineDelegate;

// The timeline model of the trim editor: one track of clips, in milliseconds, that are the edited
// item's own trim sections. Every edit (split, delete with ripple, trims, drag moves) keeps the item's
// list of sections equal to the clips, in track order. There is one model in the process
// (defaultCommonTimeline); tests make their own.
//
// Main thread only. The delegate is not owned and must detach itself before it goes.
class CommonTimeline
{
public:
    CommonTimeline();
    ~CommonTimeline();
    CommonTimeline(const CommonTimeline &) = delete;
    CommonTimeline &operator=(const CommonTimeline &) = delete;

    static CommonTimeline &defaultCommonTimeline();

    // Replaces the track with one built from the item's sections (one whole-length section when it has
    // none).
    void resetMediaItem(const IM_MediaItemPtr &item);
    qint64 mediaTrackType() const;
    QList<CommonTrack *> allTrack() const;
    QList<CommonTrack *> allBandingAndVideoTracks() const { return allTrack(); }
    // The track's live clip list for types 0 and 1; null otherwise or without a track.
    const QList<CommonClipPtr> *allClipByTrackType(qint64 type, int trackIndex) const;
    CommonTrack *CommonTrackByType(qint64 type, int trackIndex) const;
    // The focused clip when exactly one is focused.
    CommonClipPtr selectedClip() const;
    // The end of the last clip (ms); 0 without clips.
    qint64 timelineLength() const;

    // Splits the focused clip that strictly contains position in two; the right piece is focused.
    // Tells the delegate in any case.
    void splitFocusClipsAtPosition(qint64 position, bool isPlaying);
    // Deletes the focused clips and closes the gaps. Refused (false, nothing changed, no report) when
    // nothing is focused or when every clip is: an item must keep at least one section, since an item
    // without sections converts whole.
    bool deleteFocusClips();
    // Drag start: the focused clips leave the track (kept as the moved clips) and the gaps close.
    void removeFocusClipsFromTimeline();
    // Drag end: the moved clips land where DropLanding puts their first clip's time + offset.
    void moveFocusClipsOffSetTime(qint64 offset, int offsetTrackIndex);
    const QList<CommonClipPtr> &movedClips() const { return m_arrMovedClips; }
    // Trims clamp the offset so that the clip stays inside its item and keeps at least 40 ms; the
    // following clips move with the edge.
    void leftTrimClip(const CommonClipPtr &clip, qint64 offset);
    void rightTrimClip(const CommonClipPtr &clip, qint64 offset);
    void addClipsAndMoveBackClipsInTacksIfNeed(const QList<CommonClipPtr> &clips, qint64 offset);
    void moveForwardClipsAfterRemovedClips();

    void setIndexClipFocus(int index, bool focus, qint64 trackType, int trackIndex, bool resetPreFocus);
    void resetAllFocusClips();
    CommonTrack *ownerOfClip(const CommonClipPtr &clip) const;
    static CommonClipPtr firstClipOfArray(const QList<CommonClipPtr> &clips);
    static CommonClipPtr lastClipOfArray(const QList<CommonClipPtr> &clips);

    void dataChangeNotification(bool isPlaying);
    void clearAllObjects();
    void releaseObjects() { clearAllObjects(); }

    CommonTimelineDelegate *delegate() const { return m_delegate; }
    void setDelegate(CommonTimelineDelegate *delegate) { m_delegate = delegate; }
    bool disableNoteChanged() const { return m_disableNoteChanged; }
    void setDisableNoteChanged(bool disable) { m_disableNoteChanged = disable; }

private:
    static std::recursive_mutex &infoLock(); // "GetInfoFromTimeline"

    CommonTimelineDelegate *m_delegate = nullptr;
    std::unique_ptr<CommonTrack> m_mediaTrack;
    QList<CommonClipPtr> m_arrMovedClips;
    bool m_disableNoteChanged = false;
};
