#pragma once

#include "CommonTimeline.h"
#include "CommonTimelineDelegate.h"
#include "DropLanding.h"
#include "ObserverToken.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class ClipView;
#include "PlayerViewController.h"
class QPainter;
class QScrollArea;
class ScaleAndVernierView;
class TimelineView;
class TimelineViewControllerDelegate;
class TrackView;

// Puts the timeline model on the screen of the trim window: one track view and one clip view per clip,
// the time scale with its zoom limits, Cut and Delete, and the play head kept in step with the preview
// both ways. It is the delegate of the model, of the clip views, of the timeline view and of the time
// scale; their gestures (trims, moves, focus clicks, the knob) end here and change the model.
//
// Main thread only. After a split or a delete it posts "TimelineViewDidChangedNotification"
// ({"NeedPlay": bool}) on the main thread; the trim window rebuilds on it.
class TimelineViewController : public QWidget, private CommonTimelineDelegate
{
    Q_OBJECT
public:
    static constexpr double kZoomRange = 780;
    static constexpr int kTrackHeight = 87;

    explicit TimelineViewController(CommonTimeline &timeline = CommonTimeline::defaultCommonTimeline(),
                                    QWidget *parent = nullptr);
    ~TimelineViewController() override;

    void setDelegate(TimelineViewControllerDelegate *delegate) { m_delegate = delegate; }
    void setPlayerCtrl(PlayerViewController *player);
    PlayerViewController *playerCtrl() const { return m_playerCtrl; }
    CommonTimeline &timelineObj() const { return m_timeline; }
    bool isChanged() const { return m_bChanged; }
    qint64 curVernierTime() const { return m_curVernierTime; }
    ScaleAndVernierView *scaleAndVernierView() const { return m_scaleAndVernierView; }
    TimelineView *timelineView() const { return m_timelineView; }
    QScrollArea *scrollView() const { return m_scrollView; }

    void resetMediaItem(const IM_MediaItemPtr &item);
    void clearOnExit();

    // Zoom. The zoom value is 780 - the ruler's zoom, so a larger value is a more detailed view.
    void fitTimeline();
    void resetMaxZoomValue();
    void setTimelineScaleValue(double value);
    double timelineScaleValue() const;
    void calcAndChangeTimelineViewWidth();
    int timelineLengthToPixel() const;
    void windowFrameChanged();

    // Editing.
    void splitFocusClips();
    void deleteFocusClips();
    ClipView *reloadDataFromTimeline();
    void enterTimelineMode();
    void reloadOnlyClipsFromTimeline();

    QRect clipViewFrameByClip(const CommonClip &clip, qint64 trackType) const;

    // Play head and player.
    void playerChangedProgressTime(double seconds);
    void flushSeekPositionViewPositionWithTime(qint64 ms, int pixel);
    void seekPlayerToPosition(qint64 ms, bool play);
    void updatePlayerTrims();

    // Time and focus.
    qint64 pixelToModeTime(int pixel) const;
    qint64 findTimeByPositionPixel(int pixel, int allowMinDist, const QList<ClipView *> &ignore) const;
    void setFocusFromClipView(ClipView &from, ClipView &to);
    QRect focusRectByClipView(const ClipView *view) const;
    QVariantMap focusClipStartTimePositionAndDurationByClipView(const ClipView *view) const;
    ClipView *MinPositionfocusClipRect() const;

    // What the clip views, the timeline view and the time scale ask.
    int minTrimmingOffsetDistance() const;
    int minMovingOffsetDistance() const;
    QList<ClipView *> allClipViews() const;
    int timeToPixel(qint64 ms) const;
    qint64 timeOfClipViewAtPositionPixel(const ClipView *view, int pixel, const QList<ClipView *> &ignore) const;
    void clipViewTrimmingToSeekPlayer(int pixel);
    void clipViewTrimmingDidEnded(ClipView &view);
    // pressX and mouseX: where the drag began and where the pointer is, in the timeline view.
    void clipViewsMoving(int pressX, int mouseX);
    void clipViewsMovingDidEnded();
    void setFocusView(ClipView &view);
    void setViewNotResetPreFocusViews(ClipView &view, bool focus);
    void resetAllFocusClipViews();
    void clipViewsFocused(ClipView &view);
    QSize drawVideoClipView(ClipView &view, QPainter &painter, const QRect &rect, const QSize &thumbSize);
    void drawAudioClipView(ClipView &view, QPainter &painter, const QRect &rect);
    void focusChangedToTimelineView();
    qint64 maxVernierPosition() const;
    void vernierCurrrentTime(qint64 ms, int pixel);
    // A drag of the knob was let go: the play head takes the time of the picture the preview shows.
    void vernierDragEnded();
    // The zoom changed: the timeline is laid out again and scrolled so that the play head keeps its
    // place on the screen, or, with leftEdgeTime, so that this time stays at the left edge.
    void scaleZoomIsChange(std::optional<qint64> leftEdgeTime = std::nullopt);
    QList<CommonClipPtr> movedClips() const { return m_timeline.movedClips(); }
    DropLanding landingForDropTime(qint64 ms) const;
    bool isClipMoving() const { return m_clipIsStartMoving; }

    // Clip views whose waveform data was not ready, redrawn by a timer until it is.
    void addNeedDisplayLaterView(ClipView *view);
    void removeDisplayedView(ClipView *view);
    void invalidateTimer();
    int needDisplayLaterCount() const { return int(m_arrNeedDisplayLaterViews.size()); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void commonTimelineDataChanged(bool isPlaying) override;
    ClipView *createClipView(const CommonClipPtr &clip, int index, qint64 trackType, int trackIndex, TrackView *track);
    void needToFlushClipThumb();
    void timerToDisplayView();
    void setSplitEnabledFor(qint64 ms);

    CommonTimeline &m_timeline;
    TimelineViewControllerDelegate *m_delegate = nullptr;
    ScaleAndVernierView *m_scaleAndVernierView = nullptr;
    QScrollArea *m_scrollView = nullptr;
    TimelineView *m_timelineView = nullptr;
    QPointer<ClipView> m_shiftStartClipView;
    bool m_clipIsStartMoving = false;
    QPointer<PlayerViewController> m_playerCtrl;
    qint64 m_curVernierTime = 0;
    // Where the preview landed for the knob's latest place while the knob is held: the play head
    // stays under the pointer until it is let go.
    std::optional<qint64> m_landedDuringKnobDrag;
    bool m_disableScroll = false;
    QTimer m_timer;
    QList<QPointer<ClipView>> m_arrNeedDisplayLaterViews;
    QPointer<ClipView> m_curGetThumbClipView;
    bool m_bChanged = false;
    ObserverToken m_thumbObserver;
};
