/*
 * Shows a CommonTimeline as a ruler above a scrollable canvas of track and clip views, and turns
 * gestures on them into edits and player seeks. Edits are written to the timeline model first;
 * reloadDataFromTimeline then rebuilds the views from it, so pointers to views do not outlive a
 * rebuild. Positions are kept in milliseconds and converted to pixels through the ruler's current
 * zoom. m_curVernierTime is the play-head time that the player, the ruler, the canvas and the
 * split button are kept in step with. Thumbnails and waveforms are painted from what is decoded so
 * far and painted again when more arrives.
 */
#include "TimelineViewController.h"

#include "AudioClip.h"
#include "ClipView.h"
#include "CustomizeScroller.h"
#include "IM_Logger.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "PlayerViewController.h"
#include "ScaleAndVernierView.h"
#include "SeekTimePositionView.h"
#include "TimelineTime.h"
#include "TimelineView.h"
#include "TimelineViewControllerDelegate.h"
#include "TrackView.h"
#include "TrimTimeFields.h"
#include "VideoClip.h"
#include "WaveformSteps.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// Recursive, so a rebuild entered again on the same thread while the lock is held goes on instead
// of deadlocking.
std::recursive_mutex &reloadDataFromTimelineLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Clip views still waiting for waveform samples are repainted at this interval until the samples
// are there.
constexpr int kDisplayLaterIntervalMs = 300;

} // namespace

TimelineViewController::TimelineViewController(CommonTimeline &timeline, QWidget *parent)
    : QWidget(parent)
    , m_timeline(timeline)
{
    setObjectName(QStringLiteral("TimelineViewController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scaleAndVernierView = new ScaleAndVernierView(this);
    m_scaleAndVernierView->setDelegate(this);
    layout->addWidget(m_scaleAndVernierView);
    m_scrollView = new QScrollArea(this);
    CustomizeScroller::installOn(m_scrollView);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    // The canvas is sized by calcAndChangeTimelineViewWidth from the timeline's length; a
    // resizable scroll area would force it to the viewport's size instead.
    m_scrollView->setWidgetResizable(false);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_timelineView = new TimelineView;
    m_timelineView->setDelegate(this);
    // The canvas is created without a parent because the scroll area takes ownership of it here.
    m_scrollView->setWidget(m_timelineView);
    layout->addWidget(m_scrollView, 1);
    // The ruler lies outside the scroll area, so it has to be told each new horizontal offset to
    // stay lined up with the clips.
    connect(m_scrollView->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int x) {
        if (!m_disableScroll)
            m_scaleAndVernierView->setScrollOffset(x);
    });
    m_timeline.setDelegate(this);
    m_timer.setInterval(kDisplayLaterIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { timerToDisplayView(); });
    // The callback captures this, so the handle is kept in a member and released in clearOnExit
    // or, at the latest, in the destructor.
    m_thumbObserver = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("ThumbnailDataChanged"), nullptr, [this](const Notification &) { needToFlushClipThumb(); });
}

TimelineViewController::~TimelineViewController()
{
    // Another controller may have made itself the delegate in the meantime; only our own
    // registration is withdrawn.
    if (m_timeline.delegate() == this)
        m_timeline.setDelegate(nullptr);
    m_thumbObserver.reset();
}

void TimelineViewController::setPlayerCtrl(PlayerViewController *player)
{
    // May be null, which detaches the player; the methods here check the pointer before each use.
    m_playerCtrl = player;
}

// Loads another item and starts at time 0. The model gets the item before enterTimelineMode, which
// builds the views from the model.
void TimelineViewController::resetMediaItem(const IM_MediaItemPtr &item)
{
    m_curGetThumbClipView.clear();
    // Opens the full zoom range again, since fitTimeline and resetMaxZoomValue narrow it to the
    // length of the item shown before.
    m_scaleAndVernierView->setMaxZoom(kZoomRange);
    m_scaleAndVernierView->setMinZoom(0);
    m_timeline.setDelegate(this);
    m_timeline.resetMediaItem(item);
    enterTimelineMode();
    m_timelineView->setFocus();
    // Has to come last: reloadDataFromTimeline, run by enterTimelineMode, sets the flag, and a
    // freshly loaded item must not count as edited.
    m_bChanged = false;
}

// Ends the work done for the item: no more thumbnail notifications, player calls or timed
// repaints. The notification handle is created only in the constructor, so thumbnails do not
// refresh by notification after this.
void TimelineViewController::clearOnExit()
{
    IM_Logger::debug(QStringLiteral("%1 Enter").arg(QStringLiteral("TimelineViewController::clearOnExit")));
    m_thumbObserver.reset();
    // The thumbnails of the item are not needed once the window is done with it.
    for (ClipView *view : m_timelineView->arrClipViews()) {
        if (const CommonClipPtr clip = view->clip())
            if (auto *video = dynamic_cast<VideoClip *>(clip.get())) {
                video->UninitThumbDecode();
                // One call is enough, as the decoded pictures belong to the item and not to a
                // single clip.
                break;
            }
    }
    setPlayerCtrl(nullptr);
    invalidateTimer();
    m_arrNeedDisplayLaterViews.clear();
    m_curGetThumbClipView.clear();
    IM_Logger::debug(QStringLiteral("%1 Leave").arg(QStringLiteral("TimelineViewController::clearOnExit")));
}

// --- Zoom

void TimelineViewController::fitTimeline()
{
    const qint64 length = m_timeline.timelineLength();
    if (length == 0)
        return;
    // The zoom at which the whole length fills the visible width, but not below 0, the ruler's
    // lower limit.
    const double zoom = std::max(0.0, TimelineRuler::findZoomWithTime(length, m_scrollView->viewport()->width()));
    // The scale value runs against the ruler's zoom: value = kZoomRange - zoom. The fitted zoom is
    // therefore the lowest scale value the user can choose.
    setTimelineScaleValue(kZoomRange - zoom);
    m_scaleAndVernierView->setMaxZoom(zoom);
    m_scrollView->horizontalScrollBar()->setValue(0);
}

// Moves the zoom limit to fit the present length but leaves the current zoom alone, unlike
// fitTimeline. An empty timeline keeps the old limit. Needed after an edit that changes the
// length, such as a trim.
void TimelineViewController::resetMaxZoomValue()
{
    const qint64 length = m_timeline.timelineLength();
    if (length == 0)
        return;
    const double zoom = std::max(0.0, TimelineRuler::findZoomWithTime(length, m_scrollView->viewport()->width()));
    m_scaleAndVernierView->setMaxZoom(zoom);
    if (m_delegate)
        m_delegate->timelineScaleMinValueChanged(kZoomRange - zoom);
}

// Turns the scale value into the ruler's zoom: 0 gives kZoomRange and kZoomRange gives 0.
// timelineScaleValue is the inverse.
void TimelineViewController::setTimelineScaleValue(double value)
{
    m_scaleAndVernierView->changeZoom(kZoomRange - value);
}

double TimelineViewController::timelineScaleValue() const
{
    return kZoomRange - m_scaleAndVernierView->ruler().zoom();
}

int TimelineViewController::timelineLengthToPixel() const
{
    return timeToPixel(m_timeline.timelineLength());
}

// Makes the canvas as wide as the timeline plus a tenth of the visible width, but at least as wide
// as the viewport. With 1000 visible pixels, a timeline of 2000 px gives 2100, and one of 500 px
// gives 600, which is raised to 1000.
void TimelineViewController::calcAndChangeTimelineViewWidth()
{
    const QSize visible = m_scrollView->viewport()->size();
    const int extra = visible.width() / 10;
    int width = std::max(timelineLengthToPixel() + extra, extra);
    if (visible.width() > width)
        width = visible.width();
    const int minimumHeight = std::max(0, visible.height() - 11);
    const int height = std::max(m_timelineView->caluTimelineHeightWithTrackViews(), minimumHeight);
    m_timelineView->resize(width, height);
    m_scaleAndVernierView->update();
}

// The canvas gets its size first, because the track views are then laid out against that size.
void TimelineViewController::windowFrameChanged()
{
    calcAndChangeTimelineViewWidth();
    m_timelineView->sortTrackViewsFrameWithTimelineViewSize();
}

void TimelineViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    windowFrameChanged();
}

// Puts the existing clip views at their places for the new zoom instead of rebuilding them, so
// selection and views survive. The scroll position is anchored to leftEdgeTime if given, otherwise
// to the play head if it was visible.
void TimelineViewController::scaleZoomIsChange(std::optional<qint64> leftEdgeTime)
{
    // Read before anything is resized or moved, since both the play head's x and the scroll value
    // change below. A head at 500 with the bar at 300 stands at 200 in the viewport; if zooming
    // takes it to 1000, the bar goes to 800.
    const int headViewportX = m_timelineView->seekView()->x() + SeekTimePositionView::kHeadOffset
        - m_scrollView->horizontalScrollBar()->value();
    calcAndChangeTimelineViewWidth();
    m_timelineView->sortTrackViewsFrameWithTimelineViewSize();
    for (ClipView *view : m_timelineView->arrClipViews()) {
        const CommonClipPtr clip = view->clip();
        if (!clip)
            continue;
        const QRect frame = clipViewFrameByClip(*clip, view->trackType());
        view->setGeometry(frame);
        view->setOrignRect(frame);
        // Trim limits are times in the clip but pixels in the view, so they have to be converted
        // again at each zoom.
        view->setMinLeftTrimPixel(timeToPixel(clip->minLeftTrim()));
        view->setMaxRigthTrimPixel(timeToPixel(clip->maxRightTrim()));
    }
    const int head = timeToPixel(m_curVernierTime);
    SeekTimePositionView *seek = m_timelineView->seekView();
    seek->move(head - SeekTimePositionView::kHeadOffset, seek->y());
    if (leftEdgeTime)
        m_scrollView->horizontalScrollBar()->setValue(timeToPixel(*leftEdgeTime));
    else if (headViewportX >= 0 && headViewportX <= m_scrollView->viewport()->width())
        m_scrollView->horizontalScrollBar()->setValue(head - headViewportX); // the play head keeps its place
    // The bar signals only a real change of value, and the handler may be switched off, so the
    // ruler is given the offset explicitly.
    m_scaleAndVernierView->setScrollOffset(m_scrollView->horizontalScrollBar()->value());
    if (m_delegate)
        m_delegate->timelineScaleValueChanged();
}

// --- Editing

void TimelineViewController::splitFocusClips()
{
    // Playback is paused first, so the play head stands still while the cut time is worked out.
    if (m_playerCtrl && m_playerCtrl->isPlay())
        m_playerCtrl->playOrPause();
    // The cut falls at the start of the frame the read-out shows: a paused player often reports a
    // time a few milliseconds into that frame. A source whose frames are shorter than the read-out's
    // may have a frame of its own start between there and the play head, which a cut there would keep
    // before the picture shown: such a cut falls on the play head, where the picture shown starts.
    qint64 at = TrimTimeFields::stepFrames(m_curVernierTime, 0);
    const IM_MediaItemPtr item = m_playerCtrl ? m_playerCtrl->mediaItem() : nullptr;
    const double rate = item ? item->mediaInfo().frameRate : 0;
    // At 50 frames a second the limit is 1000 / 50 - 1 = 19 ms: a play head 20 ms past the
    // read-out's frame start is cut where it stands, one 5 ms past it is cut at the frame start.
    // The rate must be above 1, which also rules out dividing by zero.
    if (rate > 1 && m_curVernierTime - at >= qint64(1000.0 / rate) - 1)
        at = m_curVernierTime;
    const CommonClipPtr clip = m_timeline.selectedClip();
    // Rounding down to the frame start can bring the cut closer than kMinClipMs to the clip's
    // start; the unrounded play-head time is then used.
    if (!clip || at < clip->position() + TimelineTime::kMinClipMs)
        at = m_curVernierTime;
    // Stored before the split, because a rebuild places the play head and seeks the player from
    // m_curVernierTime.
    m_curVernierTime = at;
    m_timeline.splitFocusClipsAtPosition(at, false);
    m_bChanged = true;
}

void TimelineViewController::deleteFocusClips()
{
    if (m_playerCtrl && m_playerCtrl->isPlay())
        m_playerCtrl->playOrPause();
    // When the model deletes nothing, the play head, the keyboard focus and the changed flag stay
    // as they are.
    if (!m_timeline.deleteFocusClips())
        return;
    const qint64 length = m_timeline.timelineLength();
    // Deleting can leave the play head past the new end. With the head at 8000 ms and a length cut
    // to 6000 ms, it and the player go to 6000.
    if (m_curVernierTime > length) {
        m_scaleAndVernierView->setCurrentTime(length);
        vernierCurrrentTime(length, timeToPixel(length));
    }
    m_timelineView->setFocus();
    m_bChanged = true;
}

// Rebuilds nothing itself; it announces the change on the main thread and passes isPlaying on as
// NeedPlay.
void TimelineViewController::commonTimelineDataChanged(bool isPlaying)
{
    IM_Logger::debug(
        QStringLiteral("%1 Enter").arg(QStringLiteral("TimelineViewController::commonTimelineDataChanged")));
    NotificationCenter::defaultCenter().postNameOnMainThread(QStringLiteral("TimelineViewDidChangedNotification"),
                                                             nullptr, {{QStringLiteral("NeedPlay"), isPlaying}}, false);
}

void TimelineViewController::enterTimelineMode()
{
    // Set before the reload, which seeks the player to m_curVernierTime and would otherwise go to
    // the old position.
    m_curVernierTime = 0;
    m_scaleAndVernierView->setCurrentTime(0);
    m_timelineView->seekView()->move(-SeekTimePositionView::kHeadOffset, 0);
    m_scrollView->horizontalScrollBar()->setValue(0);
    m_scrollView->verticalScrollBar()->setValue(0);
    reloadDataFromTimeline();
    m_timelineView->setFocus();
}

// Builds one view with a copy of the clip's state at the current zoom. The track view is its
// parent and so deletes it along with itself. index is the clip's place in its track, trackIndex
// the track's place in a run of tracks of one type.
ClipView *TimelineViewController::createClipView(const CommonClipPtr &clip, int index, qint64 trackType, int trackIndex,
                                                 TrackView *track)
{
    auto *view = new ClipView(clipViewFrameByClip(*clip, trackType), clip, track);
    view->setDelegate(this);
    view->setFocus(clip->focus());
    view->setClipType(clip->clipType());
    view->setTrackType(trackType);
    view->setClipIndex(index);
    view->setPiptrackIndex(trackIndex);
    view->setImgThumb(clip->image());
    view->setStrName(clip->name());
    view->setPositions(clip->position(), clip->position() + clip->duration());
    view->setMinLeftTrimPixel(timeToPixel(clip->minLeftTrim()));
    view->setMaxRigthTrimPixel(timeToPixel(clip->maxRightTrim()));
    return view;
}

// Replaces all track and clip views with new ones built from the model, then restores scroll
// position, play head and selection. Returns the leftmost focused view, or the first clip's view
// if none had the focus; null when there are no clips. Views obtained earlier must not be used
// afterwards.
ClipView *TimelineViewController::reloadDataFromTimeline()
{
    std::lock_guard lock(reloadDataFromTimelineLock());
    // The vertical position is remembered as a distance from the canvas's bottom, so it holds when
    // the height changes: height 400 scrolled to 100 gives 300, and a new height of 426 is
    // scrolled to 126.
    const int fromBottom = m_timelineView->height() - m_scrollView->verticalScrollBar()->value();
    m_timelineView->clearClipViews();
    m_shiftStartClipView.clear();
    m_arrNeedDisplayLaterViews.clear();
    m_curGetThumbClipView.clear();

    QList<TrackView *> tracks;
    QList<ClipView *> clipViews;
    qint64 previousType = -1;
    int trackIndex = 0;
    int y = 0;
    for (CommonTrack *track : m_timeline.allTrack()) {
        const qint64 type = track->trackType();
        // Counts neighbouring tracks of one type: types 0, 0, 1 get the indexes 0, 1, 0.
        trackIndex = type == previousType ? trackIndex + 1 : 0;
        previousType = type;
        // clipViewFrameByClip picks the height by the same rule; the two must agree or clips will
        // not fill their track.
        const int height = type == 0 || type == 1 ? kTrackHeight : 26;
        auto *trackView = new TrackView(QRect(0, y, std::max(1, m_timelineView->width()), height), type, trackIndex);
        y += height;
        const QList<CommonClipPtr> &clips = track->getAllClips();
        for (qsizetype i = 0; i < clips.size(); ++i)
            clipViews.append(createClipView(clips.at(i), int(i), type, trackIndex, trackView));
        tracks.append(trackView);
    }
    m_timelineView->setTrackViews(tracks);
    m_timelineView->setClipViews(clipViews);
    calcAndChangeTimelineViewWidth();
    m_timelineView->flushViews();
    // The player learns the new trims before the seek below, which is given in the time of the
    // edited timeline.
    updatePlayerTrims();
    ClipView *focused = MinPositionfocusClipRect();
    m_scrollView->verticalScrollBar()->setValue(m_timelineView->height() - fromBottom);

    const qint64 length = m_timeline.timelineLength();
    // An edit may have shortened the timeline; the play head is then pulled back to its end.
    if (m_curVernierTime > length) {
        m_curVernierTime = length;
        flushSeekPositionViewPositionWithTime(length, timeToPixel(length));
        m_scaleAndVernierView->setCurrentTime(length);
    } else {
        flushSeekPositionViewPositionWithTime(m_curVernierTime, timeToPixel(m_curVernierTime));
    }
    seekPlayerToPosition(m_curVernierTime, false);
    m_bChanged = true;
    // As long as there is a clip, one is selected. Choosing the first also takes the play head to
    // its start, and a running player keeps playing.
    if (!focused && !clipViews.isEmpty()) {
        focused = clipViews.first();
        setFocusView(*focused);
        if (const CommonClipPtr clip = focused->clip())
            seekPlayerToPosition(clip->position(), m_playerCtrl && m_playerCtrl->isPlay());
    }
    return focused;
}

void TimelineViewController::reloadOnlyClipsFromTimeline()
{
    // The dragged views stay (one of them holds the mouse) but show nothing; the others close up.
    m_shiftStartClipView.clear();
    // May be null when the model has no such track; each clip then counts as missing below.
    const QList<CommonClipPtr> *clips = m_timeline.allClipByTrackType(m_timeline.mediaTrackType(), 0);
    for (ClipView *view : m_timelineView->arrClipViews()) {
        const CommonClipPtr clip = view->clip();
        // The dragged clips have already been taken out of the model, so a view whose clip is not
        // found there is one of them.
        const qsizetype index = clip && clips ? clips->indexOf(clip) : -1;
        if (index < 0) {
            view->setBeingMoved(true);
            continue;
        }
        // The places behind a removed clip move up: with A, B, C and B dragged, C goes from index
        // 1 + 1 to 1.
        view->setClipIndex(int(index));
        view->setGeometry(clipViewFrameByClip(*clip, view->trackType()));
        view->setOrignRect(view->geometry());
        view->setPositions(clip->position(), clip->position() + clip->duration());
    }
}

// Gives the clip's rectangle inside its track view, hence y is 0. The width is the difference of
// the two converted edges, so adjoining clips meet without a gap. If 40 ms made a pixel and
// fractions were dropped, a clip from 30 to 90 ms would be 2 px wide, while its 60 ms alone would
// give 1.
QRect TimelineViewController::clipViewFrameByClip(const CommonClip &clip, qint64 trackType) const
{
    const int x = timeToPixel(clip.position());
    const int width = timeToPixel(clip.position() + clip.duration()) - x;
    const int height = trackType == 0 || trackType == 1 ? kTrackHeight : 26;
    return QRect(x, 0, width, height);
}

// --- Play head and player

void TimelineViewController::playerChangedProgressTime(double seconds)
{
    if (!window() || window() == this)
        return; // not in a window yet
    const qint64 ms = TimelineTime::toMs(seconds);
    // While the knob is dragged the pointer decides where the head is, so the player's report is
    // only noted; vernierDragEnded applies it.
    if (m_scaleAndVernierView->isMouseDraggingVernier()) {
        m_landedDuringKnobDrag = ms;
    } else {
        flushSeekPositionViewPositionWithTime(ms, timeToPixel(ms));
        m_curVernierTime = ms;
    }
    const int x = m_timelineView->seekView()->x() + SeekTimePositionView::kHeadOffset;
    QScrollBar *bar = m_scrollView->horizontalScrollBar();
    const int left = bar->value();
    const int visibleWidth = m_scrollView->viewport()->width();
    // Once the head leaves the visible part it is brought to the middle: with 800 visible pixels
    // and the head at 1500, the bar goes to 1100. The bar itself limits values beyond its ends.
    if (x < left || x > left + visibleWidth)
        bar->setValue(x - visibleWidth / 2);
}

// Moves what is shown of the play head: the line, the ruler and the split state. It neither
// changes m_curVernierTime nor seeks the player; callers do that. The pixel is passed separately
// so that a caller can put the line exactly on a clip's edge.
void TimelineViewController::flushSeekPositionViewPositionWithTime(qint64 ms, int pixel)
{
    SeekTimePositionView *seek = m_timelineView->seekView();
    seek->setGeometry(pixel - SeekTimePositionView::kHeadOffset, 0, seek->width(), m_timelineView->height());
    // Track views added by a rebuild are stacked above older children and would cover the line.
    seek->raise();
    m_timelineView->update();
    m_scaleAndVernierView->setCurrentTime(ms);
    setSplitEnabledFor(ms);
}

// A split is offered only where both parts would keep at least kMinClipMs. If that were 100 ms, a
// clip from 1000 to 6000 could be split from 1100 to 5900. Without a selected clip it is disabled.
void TimelineViewController::setSplitEnabledFor(qint64 ms)
{
    const CommonClipPtr clip = m_timeline.selectedClip();
    const bool enabled = clip && clip->position() + TimelineTime::kMinClipMs <= ms
        && ms <= clip->position() + clip->duration() - TimelineTime::kMinClipMs;
    if (m_delegate)
        m_delegate->timelineUpdateSplitEnabled(enabled);
}

void TimelineViewController::seekPlayerToPosition(qint64 ms, bool play)
{
    // The play head is where the user sent it at once; the player's report follows.
    m_curVernierTime = ms;
    flushSeekPositionViewPositionWithTime(ms, timeToPixel(ms));
    if (m_playerCtrl)
        m_playerCtrl->seek(TimelineTime::toSeconds(ms), play);
}

void TimelineViewController::updatePlayerTrims()
{
    if (m_playerCtrl)
        m_playerCtrl->updateTrimsInfo();
}

// --- Time and focus

qint64 TimelineViewController::pixelToModeTime(int pixel) const
{
    const qint64 time = m_scaleAndVernierView->ruler().pixelToTime(pixel);
    // Rounds down to a whole multiple of kMinClipMs; the integer division has to come first. With
    // a step of 100, 1234 becomes 1200.
    return time / TimelineTime::kMinClipMs * TimelineTime::kMinClipMs;
}

// Snaps a pixel to the nearest clip edge no more than allowMinDist away and returns that edge's
// exact time; with no edge in reach it returns the rounded time of the pixel. With a reach of 9
// and edges at 200 and 212, pixel 205 snaps to 200. Of equally near edges the one looked at last
// wins. Ignored and dragged views offer no edges.
qint64 TimelineViewController::findTimeByPositionPixel(int pixel, int allowMinDist,
                                                       const QList<ClipView *> &ignore) const
{
    int best = allowMinDist;
    qint64 result = -1;
    for (ClipView *view : m_timelineView->arrClipViews()) {
        const CommonClipPtr clip = view->clip();
        if (ignore.contains(view) || !clip || view->isBeingMoved())
            continue;
        const int left = std::abs(pixel - view->x());
        if (left <= best) {
            result = clip->position();
            best = left;
        }
        const int right = std::abs(pixel - (view->x() + view->width()));
        if (right <= best) {
            result = clip->position() + clip->duration();
            best = right;
        }
    }
    return result >= 0 ? result : pixelToModeTime(pixel);
}

// On an edge of the given view the clip's own time is returned, because converting the pixel back
// would lose precision. Other pixels give the rounded time. Without a view, or without a clip in
// it, the pixel snaps to clip edges with a reach of at least 9 px.
qint64 TimelineViewController::timeOfClipViewAtPositionPixel(const ClipView *view, int pixel,
                                                             const QList<ClipView *> &ignore) const
{
    if (view) {
        if (const CommonClipPtr clip = view->clip()) {
            if (pixel == view->x())
                return clip->position();
            if (pixel == view->x() + view->width())
                return clip->position() + clip->duration();
            return pixelToModeTime(pixel);
        }
    }
    return findTimeByPositionPixel(pixel, std::max(minMovingOffsetDistance(), 10) - 1, ignore);
}

void TimelineViewController::setFocusFromClipView(ClipView &from, ClipView &to)
{
    // The range may be chosen in either direction, so the two ends are put in order first, by
    // track type and then by track and clip index.
    ClipView *earlier = &to;
    if (from.trackType() == to.trackType()) {
        if (from.piptrackIndex() <= to.piptrackIndex() && from.clipIndex() <= to.clipIndex())
            earlier = &from;
    } else if (from.trackType() < to.trackType()) {
        earlier = &from;
    }
    ClipView *later = earlier == &from ? &to : &from;
    const QList<ClipView *> views = m_timelineView->arrClipViews();
    const qsizetype first = views.indexOf(earlier);
    const qsizetype last = views.indexOf(later);
    for (qsizetype i = 0; i < views.size(); ++i) {
        // Views outside the range lose the focus, so the range replaces the earlier selection. The
        // flag goes to the clip as well, since a rebuild takes each view's focus from its clip.
        const bool focus = i >= first && i <= last;
        views.at(i)->setFocus(focus);
        if (const CommonClipPtr clip = views.at(i)->clip())
            clip->setFocus(focus);
    }
}

// The rectangle in canvas coordinates: a clip view's y counts from its track view, so the track's
// y is put in its place. Empty for a null or unfocused view.
QRect TimelineViewController::focusRectByClipView(const ClipView *view) const
{
    if (!view || !view->focus())
        return {};
    QRect rect = view->geometry();
    rect.moveTop(view->parentWidget() ? view->parentWidget()->y() : 0);
    return rect;
}

// A null view, as a rebuild of an empty timeline returns, gives zeros, so callers place the play
// head at 0.
QVariantMap TimelineViewController::focusClipStartTimePositionAndDurationByClipView(const ClipView *view) const
{
    const CommonClipPtr clip = view ? view->clip() : nullptr;
    return {{QStringLiteral("position"), clip ? clip->position() : qint64(0)},
            {QStringLiteral("duration"), clip ? clip->duration() : qint64(0)}};
}

// The focused view furthest left, ignoring those that begin beyond the canvas's right edge; null
// if none is focused.
ClipView *TimelineViewController::MinPositionfocusClipRect() const
{
    ClipView *leftmost = nullptr;
    for (ClipView *view : m_timelineView->arrClipViews()) {
        if (!view->focus() || view->x() >= m_timelineView->width())
            continue;
        if (!leftmost || view->x() < leftmost->x())
            leftmost = view;
    }
    return leftmost;
}

// --- What the views ask

int TimelineViewController::minTrimmingOffsetDistance() const
{
    return timeToPixel(TimelineTime::kMinClipMs);
}

// Far zoomed out, kMinClipMs can convert to 0 pixels; the result is kept at 1 or more so that a
// step always moves.
int TimelineViewController::minMovingOffsetDistance() const
{
    return std::max(1, timeToPixel(TimelineTime::kMinClipMs));
}

QList<ClipView *> TimelineViewController::allClipViews() const
{
    return m_timelineView->arrClipViews();
}

int TimelineViewController::timeToPixel(qint64 ms) const
{
    return m_scaleAndVernierView->ruler().timeToPixel(ms);
}

void TimelineViewController::clipViewTrimmingToSeekPlayer(int pixel)
{
    // A running player would carry the play head away from the edge being trimmed.
    if (m_playerCtrl && m_playerCtrl->isPlay())
        m_playerCtrl->playOrPause();
    // The pointer can be pulled past either end of the timeline, while the seek has to stay within
    // it.
    const qint64 time
        = std::clamp<qint64>(m_scaleAndVernierView->ruler().pixelToTime(pixel), 0, m_timeline.timelineLength());
    seekPlayerToPosition(time, false);
    vernierCurrrentTime(time, timeToPixel(time));
    m_scaleAndVernierView->setCurrentTime(time);
}

// Writes the finished trim to the model, rebuilds the views and puts the play head on the trimmed
// edge.
void TimelineViewController::clipViewTrimmingDidEnded(ClipView &view)
{
    const CommonClipPtr clip = view.clip();
    // The drag type and the edge time are read now, because the rebuild below replaces this view.
    const int dragType = view.dragType();
    const qint64 edge = view.curTrimmingTime();
    if (clip && dragType == ClipView::DragRightTrim) {
        // A negative offset shortens the clip, and the lower bound leaves kMinClipMs of it. A clip
        // from 1000 to 5000 with its edge at 4200 gives -800. If the minimum were 100, an edge at
        // 900 would give -3900 instead of -4100.
        const qint64 offset
            = std::max(edge - (clip->position() + clip->duration()), TimelineTime::kMinClipMs - clip->duration());
        m_timeline.rightTrimClip(clip, offset);
    } else if (clip && dragType == ClipView::DragLeftTrim) {
        // Here a positive offset shortens: a clip starting at 1000 with its edge at 1500 gives
        // 500. The upper bound again leaves kMinClipMs.
        const qint64 offset = std::min(edge - clip->position(), clip->duration() - TimelineTime::kMinClipMs);
        m_timeline.leftTrimClip(clip, offset);
    }
    ClipView *focused = reloadDataFromTimeline();
    const QVariantMap info = focusClipStartTimePositionAndDurationByClipView(focused);
    qint64 time = info.value(QStringLiteral("position")).toLongLong();
    // After a right trim the play head goes to the clip's end, otherwise to its start.
    if (dragType == ClipView::DragRightTrim)
        time += info.value(QStringLiteral("duration")).toLongLong();
    time = std::max<qint64>(0, time);
    updatePlayerTrims();
    m_curVernierTime = time;
    flushSeekPositionViewPositionWithTime(time, timeToPixel(time));
    seekPlayerToPosition(time, false);
    resetMaxZoomValue();
    if (m_delegate)
        m_delegate->timelineUpdateTrimed();
    m_timelineView->setFocus();
    m_bChanged = true;
}

void TimelineViewController::clipViewsMoving(int pressX, int mouseX)
{
    // The first movement sets the drag up, in this order: the focused clips leave the model, the
    // remaining views close up from the model, and then the move flags start. Later movements only
    // pass the pointer on.
    if (!m_clipIsStartMoving) {
        m_clipIsStartMoving = true;
        if (m_playerCtrl && m_playerCtrl->isPlay())
            m_playerCtrl->playOrPause();
        const int scrollX = m_scrollView->horizontalScrollBar()->value();
        m_shiftStartClipView.clear();
        m_timeline.removeFocusClipsFromTimeline();
        reloadOnlyClipsFromTimeline();
        m_timelineView->clipViewMovingDidStarted(pressX);
        // Closing up the remaining clips must not shift the canvas under the pointer, so the
        // scroll position is put back.
        m_scrollView->horizontalScrollBar()->setValue(scrollX);
    }
    m_timelineView->clipViewsMoving(mouseX);
}

void TimelineViewController::clipViewsMovingDidEnded()
{
    // A release that follows no movement leaves the model untouched.
    if (!m_clipIsStartMoving)
        return;
    m_clipIsStartMoving = false;
    // Read before clipViewsMovingDidEnded, which ends the move this offset belongs to.
    const qint64 offset = m_timelineView->dragViewMoveOffsetDistanceTime();
    m_timeline.moveFocusClipsOffSetTime(offset, 0);
    m_timelineView->clipViewsMovingDidEnded();
    ClipView *focused = reloadDataFromTimeline();
    const qint64 position
        = focusClipStartTimePositionAndDurationByClipView(focused).value(QStringLiteral("position")).toLongLong();
    m_curVernierTime = position;
    m_scaleAndVernierView->setCurrentTime(position);
    // The line is put at the moved clip's own x, so it meets the clip's edge; without a focused
    // view the time is converted.
    flushSeekPositionViewPositionWithTime(position, focused ? focused->x() : timeToPixel(position));
    seekPlayerToPosition(position, false);
    m_timelineView->setFocus();
    m_bChanged = true;
}

DropLanding TimelineViewController::landingForDropTime(qint64 ms) const
{
    const QList<CommonClipPtr> *clips = m_timeline.allClipByTrackType(m_timeline.mediaTrackType(), 0);
    // A missing track is treated as one without clips.
    return DropLanding::at(clips ? *clips : QList<CommonClipPtr> {}, ms);
}

// With the command key the view's selection is toggled and the others stay; with shift the range
// from m_shiftStartClipView is selected; otherwise the view becomes the only one selected. The
// play head then follows the leftmost selected view, or this view in the plain case.
void TimelineViewController::setFocusView(ClipView &view)
{
    if (view.isCommondKeyDown()) {
        m_shiftStartClipView = &view;
        setViewNotResetPreFocusViews(view, !view.focus());
        if (ClipView *leftmost = MinPositionfocusClipRect())
            clipViewsFocused(*leftmost);
    } else if (view.isShiftKeyDown()) {
        // An anchor already set is kept, so repeated shift clicks stretch or shrink the range from
        // the same clip.
        if (!m_shiftStartClipView)
            m_shiftStartClipView = &view;
        setFocusFromClipView(*m_shiftStartClipView, view);
        if (ClipView *leftmost = MinPositionfocusClipRect())
            clipViewsFocused(*leftmost);
    } else {
        m_shiftStartClipView = &view;
        resetAllFocusClipViews();
        setViewNotResetPreFocusViews(view, true);
        clipViewsFocused(view);
    }
    m_timelineView->setFocus();
}

// Sets the focus of this view and its clip together and leaves the others alone. The split state
// depends on the selected clip, so it is worked out again.
void TimelineViewController::setViewNotResetPreFocusViews(ClipView &view, bool focus)
{
    view.setFocus(focus);
    if (const CommonClipPtr clip = view.clip())
        clip->setFocus(focus);
    setSplitEnabledFor(m_curVernierTime);
    m_timelineView->setFocus();
}

void TimelineViewController::resetAllFocusClipViews()
{
    for (ClipView *view : m_timelineView->arrClipViews())
        view->setFocus(false);
    // The model's focus flags are cleared along with the views', or the next rebuild would bring
    // the old selection back.
    m_timeline.resetAllFocusClips();
    setSplitEnabledFor(m_curVernierTime);
}

// Moves the play head to the clip's start unless it already stands in the clip, so clicking the
// clip being watched does not lose the place.
void TimelineViewController::clipViewsFocused(ClipView &view)
{
    const QRect rect = focusRectByClipView(&view);
    const CommonClipPtr clip = view.clip();
    if (!clip)
        return;
    const int head = m_timelineView->seekView()->x() + SeekTimePositionView::kHeadOffset;
    const bool playing = m_playerCtrl && m_playerCtrl->isPlay();
    const QList<ClipView *> views = m_timelineView->arrClipViews();
    const bool isLast = !views.isEmpty() && views.last() == &view;
    // The end pixel belongs to the next clip: a clip at x 100 and 50 wide holds 100 to 149. After
    // the last clip nothing follows, so it holds 150 too. An unfocused view has an empty rectangle
    // and never counts as inside.
    const bool inside = rect.width() > 0 && head >= rect.x()
        && (head < rect.x() + rect.width() || (isLast && head <= rect.x() + rect.width()));
    if (!inside) {
        m_curVernierTime = clip->position();
        flushSeekPositionViewPositionWithTime(m_curVernierTime, timeToPixel(m_curVernierTime));
        seekPlayerToPosition(clip->position(), playing);
    }
}

void TimelineViewController::focusChangedToTimelineView()
{
    m_shiftStartClipView.clear();
    seekPlayerToPosition(m_curVernierTime, false);
}

qint64 TimelineViewController::maxVernierPosition() const
{
    // The last millisecond before the end: a timeline of 10000 ms gives 9999.
    return m_timeline.timelineLength() - 1;
}

void TimelineViewController::vernierCurrrentTime(qint64 ms, int pixel)
{
    // A landing noted for an earlier knob position must not be applied at release, so it is
    // dropped before the new seek.
    m_landedDuringKnobDrag.reset();
    m_curVernierTime = ms;
    flushSeekPositionViewPositionWithTime(ms, pixel);
    seekPlayerToPosition(ms, false);
}

void TimelineViewController::vernierDragEnded()
{
    // The knob's time falls anywhere inside a frame, and the preview shows the frame starting at or
    // after it; a cut, a step and the read-out count from the start of the frame shown. A landing still
    // to come after the release moves the play head there itself.
    const std::optional<qint64> landed = std::exchange(m_landedDuringKnobDrag, std::nullopt);
    if (!landed)
        return;
    // Only the play head moves; the player has already reported this time and needs no seek.
    m_curVernierTime = *landed;
    flushSeekPositionViewPositionWithTime(*landed, timeToPixel(*landed));
}

// --- Drawing of thumbnails and waveforms

QSize TimelineViewController::drawVideoClipView(ClipView &view, QPainter &painter, const QRect &rect,
                                                const QSize &thumbSize)
{
    const CommonClipPtr clip = view.clip();
    auto *video = dynamic_cast<VideoClip *>(clip.get());
    // Any other kind of clip draws nothing and gets the passed size back.
    if (!video)
        return thumbSize;
    int x0 = rect.x();
    int x1 = rect.x() + rect.width();
    // The trim handles of a focused clip stay free of pictures.
    if (view.focus()) {
        x0 = std::max(x0, ClipView::kHandleWidth);
        x1 = std::min(x1, view.width() - ClipView::kHandleWidth);
    }
    const QSize real = VideoClip::thumbnailRealSize(thumbSize);
    const int w = std::max(1, real.width());
    const int h = real.height();
    int x = x0;
    // The tiles are counted from the handle, not from the repainted area, so a partial repaint
    // puts them in the same places. With a 10 px handle, 80 px tiles and x0 at 200, the first tile
    // starts at 200 - 190 % 80 = 170.
    if (view.focus())
        x = x0 - (x0 - ClipView::kHandleWidth) % w;
    // A view replaced by a rebuild (after a cut, a trim, a move) no longer waits for its picture; the
    // pictures decoded so far and the one being decoded belong to the item and serve the new views.
    if (m_curGetThumbClipView && (!m_curGetThumbClipView->isVisible() || !m_curGetThumbClipView->parentWidget()))
        m_curGetThumbClipView.clear();
    const int bottom = rect.y() + rect.height();
    bool drewAny = false;
    while (x < x1) {
        if (x + w <= x0) {
            x += w;
            continue;
        }
        QSize size = real;
        // x counts from the clip's left edge, and the trimmed-off beginning is added to get the
        // time in the source.
        const qint64 time = video->trimBeginTime() + pixelToModeTime(x);
        QImage picture = video->thumbnailOfTime(time, &size, video->duration(), false);
        if (picture.isNull()) {
            // One view at a time asks for a missing picture. needToFlushClipThumb clears the mark
            // and repaints the views, and the next missing picture is then asked for.
            if (!m_curGetThumbClipView) {
                video->thumbnailOfTime(time, &size, video->duration(), true);
                m_curGetThumbClipView = &view;
            }
            break;
        }
        const int width = std::min(w, x1 - x);
        painter.drawImage(QRect(x, bottom - picture.height(), width, h), picture, QRect(0, 0, width, h));
        drewAny = true;
        // At least one pixel, so the loop ends.
        x += std::max(1, picture.width());
    }
    // The part without decoded pictures is filled with the clip's own image, cut from its middle:
    // of a 100 px wide image an 80 px tile shows the part from 10 to 90.
    if (!drewAny || x < x1) {
        const QImage standIn = clip->image();
        while (!standIn.isNull() && x < x1) {
            const int width = std::min(w, x1 - x);
            painter.drawImage(QRect(x, bottom - h, width, h), standIn,
                              QRect((standIn.width() - width) / 2, (standIn.height() - h) / 2, width, h));
            x += w;
        }
    }
    return real;
}

void TimelineViewController::drawAudioClipView(ClipView &view, QPainter &painter, const QRect &rect)
{
    const CommonClipPtr clip = view.clip();
    auto *audio = dynamic_cast<AudioClip *>(clip.get());
    if (!audio || rect.width() <= 0)
        return;
    const qint64 begin = audio->trimBeginTime();
    // Samples are fetched from the start of the source up to the right edge of the repainted area,
    // so a sample's index gives its source time directly.
    const qint64 end = begin + pixelToModeTime(rect.x() + rect.width());
    const QList<int> samples = audio->audioSampleDataFromStartTime(0, end);
    if (samples.isEmpty()) {
        // Nothing is drawn yet; the timer repaints the view until samples are there, and
        // removeDisplayedView then takes it off the list.
        addNeedDisplayLaterView(&view);
        return;
    }
    removeDisplayedView(&view);
    const qint64 count = samples.size();
    // The step is worked out from the time that two pixels cover, so zooming out joins more
    // samples into one peak.
    const WaveformSteps steps = WaveformSteps::compute(end, count, m_scaleAndVernierView->ruler().pixelToTime(2));
    const qint64 perSample = steps.perSample;
    const qint64 perStep = steps.perStep;
    const int bottom = rect.y() + rect.height();
    const int amplitude = std::max(0, rect.height() - 8);
    // Leaves 4 px free above and below: at a height of 48 the amplitude is 40, so 255 lies 44 px
    // above the bottom and 0 lies 4 px above it.
    auto yOf = [&](int value) { return bottom - (value * amplitude / 255 + 4); };

    QPainterPath path;
    const QPointF start(rect.x() + 0.5, bottom - 4);
    path.moveTo(start);
    const qint64 leftTime = m_scaleAndVernierView->ruler().pixelToTime(rect.x());
    double penX = start.x();
    int lastValue = 0;
    const int right = rect.x() + rect.width();
    for (qint64 i = 0; i < count && penX < right; i += perStep) {
        // Source time turned into time within the clip: with 10 ms a sample and 2000 ms trimmed
        // off, sample 250 falls at 500 ms. Samples before the repainted area are skipped.
        const qint64 time = i * perSample - begin;
        if (time < leftTime)
            continue;
        const int peak = WaveformSteps::peakOf(samples, i, perStep);
        path.lineTo(penX, yOf(peak));
        lastValue = peak;
        // Kept within the right edge, which also ends the loop.
        penX = std::min<double>(right, timeToPixel(time));
    }
    // Carries the last peak to the right edge and goes back along the base line, so the filled
    // shape is closed.
    path.lineTo(right, yOf(lastValue));
    path.lineTo(right, bottom - 4);
    path.lineTo(start);
    const QColor colour = QColor::fromRgbF(83 / 255.0, 104 / 255.0, 119 / 255.0, 0.6);
    painter.save();
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    painter.drawPath(path);
    painter.restore();
}

// --- Deferred redrawing

void TimelineViewController::addNeedDisplayLaterView(ClipView *view)
{
    m_arrNeedDisplayLaterViews.append(view);
    if (!m_timer.isActive())
        m_timer.start();
}

void TimelineViewController::removeDisplayedView(ClipView *view)
{
    // Each paint without samples queues the view again, so all its entries are removed, and the
    // timer stops once no view is waiting.
    m_arrNeedDisplayLaterViews.removeIf([view](const QPointer<ClipView> &queued) { return queued == view; });
    if (m_arrNeedDisplayLaterViews.isEmpty())
        invalidateTimer();
}

void TimelineViewController::invalidateTimer()
{
    m_timer.stop();
}

void TimelineViewController::timerToDisplayView()
{
    // Views deleted by a rebuild have become null here and are dropped.
    m_arrNeedDisplayLaterViews.removeIf([](const QPointer<ClipView> &queued) { return queued.isNull(); });
    if (m_arrNeedDisplayLaterViews.isEmpty()) {
        invalidateTimer();
        return;
    }
    // Works on a copy, because painting a view changes the list. Views stay queued until a paint
    // finds their samples.
    const QList<QPointer<ClipView>> views = m_arrNeedDisplayLaterViews;
    for (const auto &view : views)
        if (view)
            view->update();
}

// New thumbnail data has arrived: clearing the mark lets the repainted views ask for the next
// missing picture.
void TimelineViewController::needToFlushClipThumb()
{
    m_curGetThumbClipView.clear();
    for (ClipView *view : m_timelineView->arrClipViews())
        view->update();
    m_timelineView->update();
}
