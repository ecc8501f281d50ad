/*
 * Edits the clips of the trim timeline and keeps them end to end: the track changes its clip list,
 * and the code here shifts the positions of the clips that follow. Until resetMediaItem has built
 * a track there are no clips to work on. Split, delete and drag start pick their clips by focus,
 * while a trim is given its clip. A drag takes two calls in order, the first parking the focused
 * clips in m_arrMovedClips and the second landing them. Split and delete report to the delegate;
 * trims and drag moves do not.
 */
#include "CommonTimeline.h"

#include "CommonTimelineDelegate.h"
#include "DropLanding.h"

#include <algorithm>

CommonTimeline::CommonTimeline() = default;
CommonTimeline::~CommonTimeline() = default;

CommonTimeline &CommonTimeline::defaultCommonTimeline()
{
    static CommonTimeline *timeline = new CommonTimeline; // lives as long as the process
    return *timeline;
}

// One lock for all timelines, not one per object. It is recursive, so a thread that already holds
// it can still call timelineLength.
std::recursive_mutex &CommonTimeline::infoLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void CommonTimeline::resetMediaItem(const IM_MediaItemPtr &item)
{
    clearAllObjects();
    m_mediaTrack = std::make_unique<CommonTrack>(item);
    m_mediaTrack->initClipsFormMediaItemTrimSections();
}

qint64 CommonTimeline::mediaTrackType() const
{
    return m_mediaTrack ? m_mediaTrack->trackType() : CommonTrack::VideoTrack;
}

QList<CommonTrack *> CommonTimeline::allTrack() const
{
    QList<CommonTrack *> tracks;
    if (m_mediaTrack)
        tracks.append(m_mediaTrack.get());
    return tracks;
}

// The pointer leads into the track itself, so it follows later edits and dangles once
// resetMediaItem or clearAllObjects destroys the track.
const QList<CommonClipPtr> *CommonTimeline::allClipByTrackType(qint64 type, int trackIndex) const
{
    CommonTrack *track = CommonTrackByType(type, trackIndex);
    return track ? &track->getAllClips() : nullptr;
}

// Both known types lead to the one track, whatever its own kind, and the track index plays no
// part.
CommonTrack *CommonTimeline::CommonTrackByType(qint64 type, int) const
{
    if (type != CommonTrack::VideoTrack && type != CommonTrack::AudioTrack)
        return nullptr;
    return m_mediaTrack.get();
}

CommonClipPtr CommonTimeline::selectedClip() const
{
    CommonClipPtr selected;
    for (CommonTrack *track : allTrack()) {
        for (const CommonClipPtr &clip : track->getAllClips()) {
            if (!clip->focus())
                continue;
            if (selected)
                return nullptr;
            selected = clip;
        }
    }
    return selected;
}

qint64 CommonTimeline::timelineLength() const
{
    std::lock_guard lock(infoLock());
    qint64 length = 0;
    for (CommonTrack *track : allTrack()) {
        // Looking at the last clip is enough because list order is also time order; an edit that
        // broke this order would give a wrong length.
        const auto &clips = track->getAllClips();
        if (!clips.isEmpty())
            length = std::max(length, clips.last()->position() + clips.last()->duration());
    }
    return length;
}

void CommonTimeline::splitFocusClipsAtPosition(qint64 position, bool isPlaying)
{
    for (CommonTrack *track : allTrack()) {
        // Works on a copy of the list, since addClipEx inserts into the track's own list during
        // the loop.
        const QList<CommonClipPtr> clips = track->getAllClips();
        for (qsizetype i = 0; i < clips.size(); ++i) {
            const CommonClipPtr &clip = clips.at(i);
            if (!clip->focus() || !(clip->position() < position && position < clip->position() + clip->duration()))
                continue;
            // The copy has its own section and is made before the cut, so it still has the old
            // end. Example: a clip at 1000 with source 500 to 2500, split at 1800, has offset 800
            // and duration 2000. The left piece then ends at 1300, and the right one starts at 800
            // - 2000 + 2500 = 1300 and is placed at 1800.
            CommonClipPtr right = clip->copy();
            const qint64 offset = position - clip->position();
            const qint64 duration = clip->duration();
            clip->setClipEndTime(clip->clipStartTime() + offset);
            right->setClipStartTime(offset - duration + right->clipEndTime());
            track->addClipEx(right, position, i + 1);
            break;
        }
    }
    dataChangeNotification(isPlaying);
}

bool CommonTimeline::deleteFocusClips()
{
    {
        std::lock_guard lock(infoLock());
        qsizetype total = 0;
        qsizetype focused = 0;
        for (CommonTrack *track : allTrack()) {
            total += track->getAllClips().size();
            focused += track->focusClips().size();
        }
        if (focused == 0 || focused == total)
            return false;
        // focusClips returns a list of its own, so removing clips from the track does not disturb
        // the loop.
        for (CommonTrack *track : allTrack())
            for (const CommonClipPtr &clip : track->focusClips())
                track->removeClip(clip);
        moveForwardClipsAfterRemovedClips();
        m_arrMovedClips.clear();
    }
    // Called after the block above has released the lock, so the delegate does not run under it.
    dataChangeNotification(false);
    return true;
}

void CommonTimeline::removeFocusClipsFromTimeline()
{
    m_arrMovedClips.clear();
    for (CommonTrack *track : allTrack()) {
        for (const CommonClipPtr &clip : track->focusClips()) {
            // A parked clip keeps the position it had before the gaps closed; the landing place is
            // later reckoned from that old position plus the drag offset.
            m_arrMovedClips.append(clip);
            track->removeClip(clip);
        }
    }
    moveForwardClipsAfterRemovedClips();
}

void CommonTimeline::moveFocusClipsOffSetTime(qint64 offset, int)
{
    if (m_arrMovedClips.isEmpty())
        return;
    // The parked list is emptied before the landing, so a second drag end without a new drag start
    // does nothing.
    const QList<CommonClipPtr> moved = m_arrMovedClips;
    m_arrMovedClips.clear();
    addClipsAndMoveBackClipsInTacksIfNeed(moved, offset);
}

void CommonTimeline::addClipsAndMoveBackClipsInTacksIfNeed(const QList<CommonClipPtr> &clips, qint64 offset)
{
    if (clips.isEmpty() || !m_mediaTrack)
        return;
    CommonTrack &track = *m_mediaTrack;
    const CommonClipPtr first = clips.first();
    // Must be worked out before any clip is shifted or inserted, as its indexes refer to the
    // remaining clips alone. Example: with clips at 0 to 1000 and 1000 to 3000, a 500 ms clip
    // dropped at 1200 lands at 1000 with index 1, and the second clip moves to 1500.
    const DropLanding landing = DropLanding::at(track.getAllClips(), first->position() + offset);
    // The dropped clips are laid end to end from the landing place and the clips after it move back by
    // their total length, so the timeline shows exactly what plays (the sections one after another),
    // also when the dragged clips were not neighbours.
    qint64 span = 0;
    for (const CommonClipPtr &clip : clips)
        span += clip->duration();
    if (landing.nextIndex >= 0) {
        const auto &remaining = track.getAllClips();
        for (qsizetype i = remaining.size() - 1; i >= landing.nextIndex; --i)
            remaining.at(i)->setPosition(remaining.at(i)->position() + span);
    }
    qint64 at = landing.time;
    for (qsizetype k = 0; k < clips.size(); ++k) {
        // addClipEx focuses the clip it inserts and no other, so after several clips the last one
        // is left focused.
        track.addClipEx(clips.at(k), at, landing.index + k);
        at += clips.at(k)->duration();
    }
}

void CommonTimeline::moveForwardClipsAfterRemovedClips()
{
    for (CommonTrack *track : allTrack()) {
        // Packs the clips from 0 in list order. When the middle one of clips at 0, 1000 and 3000
        // is removed and the first lasts 1000, the third moves to 1000.
        qint64 expected = 0;
        for (const CommonClipPtr &clip : track->getAllClips()) {
            if (clip->position() != expected)
                clip->setPosition(expected);
            expected = clip->position() + clip->duration();
        }
    }
}

void CommonTimeline::leftTrimClip(const CommonClipPtr &clip, qint64 offset)
{
    if (!clip)
        return;
    CommonTrack *track = ownerOfClip(clip);
    if (!track)
        return;
    // A negative offset lengthens the clip to the left and a positive one shortens it. Should the
    // limits ever cross, the upper one wins.
    const qint64 d = std::min(std::max(offset, clip->minLeftTrim()), clip->maxLeftTrim());
    if (clip->clipType() != CommonClip::Video && clip->clipType() != CommonClip::Audio) {
        track->leftTrimClip(clip, d);
        return;
    }
    const auto &clips = track->getAllClips();
    // This is -1 when ownerOfClip fell back to the track for a clip it does not hold; the checks
    // on it below then keep the other clips in place.
    const qsizetype at = clips.indexOf(clip);
    if (d <= 0) {
        // The clip itself is shifted too, and the track's trim then takes its position back by the
        // same amount. With d = -200 a clip at 1000 goes to 1200 and back to 1000, is 200 ms
        // longer, and its followers stay 200 later. Going from the last clip down keeps neighbours
        // from overlapping on the way.
        for (qsizetype i = clips.size() - 1; at >= 0 && i >= at; --i)
            clips.at(i)->setPosition(clips.at(i)->position() - d);
        track->leftTrimClip(clip, d);
    } else {
        track->leftTrimClip(clip, d);
        // Here the trim has already moved the clip right by d, so this loop brings it back to its
        // old position and closes the gap behind it.
        for (qsizetype i = std::max<qsizetype>(at, 0); at >= 0 && i < clips.size(); ++i)
            clips.at(i)->setPosition(clips.at(i)->position() - d);
    }
}

void CommonTimeline::rightTrimClip(const CommonClipPtr &clip, qint64 offset)
{
    if (!clip)
        return;
    CommonTrack *track = ownerOfClip(clip);
    if (!track)
        return;
    const qint64 d = std::min(std::max(offset, clip->minRightTrim()), clip->maxRightTrim());
    if (clip->clipType() != CommonClip::Video && clip->clipType() != CommonClip::Audio) {
        track->rightTrimClip(clip, d);
        return;
    }
    const auto &clips = track->getAllClips();
    const qsizetype at = clips.indexOf(clip);
    if (d <= 0) {
        // A shrinking clip is cut first and its followers pulled in after; a growing one has its
        // followers pushed away first. Either way no clip overlaps the next in between. The clip's
        // own position does not change.
        track->rightTrimClip(clip, d);
        for (qsizetype i = at + 1; at >= 0 && i < clips.size(); ++i)
            clips.at(i)->setPosition(clips.at(i)->position() + d);
    } else {
        for (qsizetype i = clips.size() - 1; at >= 0 && i > at; --i)
            clips.at(i)->setPosition(clips.at(i)->position() + d);
        track->rightTrimClip(clip, d);
    }
}

void CommonTimeline::setIndexClipFocus(int index, bool focus, qint64 trackType, int trackIndex, bool resetPreFocus)
{
    const QList<CommonClipPtr> *clips = allClipByTrackType(trackType, trackIndex);
    if (!clips || index < 0 || index >= clips->size())
        return;
    // Comes after the index check, so a bad index leaves the present focus as it was.
    if (resetPreFocus)
        resetAllFocusClips();
    clips->at(index)->setFocus(focus);
}

void CommonTimeline::resetAllFocusClips()
{
    for (CommonTrack *track : allTrack())
        track->resetAllFocusClips();
}

CommonTrack *CommonTimeline::ownerOfClip(const CommonClipPtr &clip) const
{
    for (CommonTrack *track : allTrack())
        if (track->getAllClips().contains(clip))
            return track;
    // A clip in no track still gets the media track, so null means that there is no track at all.
    return m_mediaTrack.get();
}

CommonClipPtr CommonTimeline::firstClipOfArray(const QList<CommonClipPtr> &clips)
{
    return clips.isEmpty() ? nullptr : clips.first();
}

CommonClipPtr CommonTimeline::lastClipOfArray(const QList<CommonClipPtr> &clips)
{
    return clips.isEmpty() ? nullptr : clips.last();
}

void CommonTimeline::dataChangeNotification(bool isPlaying)
{
    // A change made while reports are disabled is dropped, not sent later.
    if (!m_disableNoteChanged && m_delegate)
        m_delegate->commonTimelineDataChanged(isPlaying);
}

void CommonTimeline::clearAllObjects()
{
    m_mediaTrack.reset();
    // Parked clips belong to the old item's drag and must not land in the next item's track.
    m_arrMovedClips.clear();
}
