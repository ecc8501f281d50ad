#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

class ClipView;
#include "DragFlagView.h"
class MarkDstView;
#include "SeekTimePositionView.h"
class TimelineViewController;
class TrackView;
class QScrollBar;

// The track area of the timeline (inside a scroll area): the track views with their clip views and
// the play-head line. A press on the background clears the selection and a drag there draws a
// rubber band that selects the clips it touches; Delete deletes the focused clips.
//
// While focused clips are dragged, one move flag per clip follows the pointer as a block (its edges
// snap to the edges of the other clips); half a second after the pointer stops, the other clips slide
// apart where the block would land. Near the left or right edge of the visible part the canvas
// scrolls by itself.
class TimelineView : public QWidget
{
    Q_OBJECT
public:
    // A press becomes a drag once the pointer has moved this far on either axis.
    static constexpr int kDragThreshold = 10;
    static constexpr int kMarkerDelayMs = 500;
    static constexpr int kGapAnimationMs = 100;
    static constexpr int kScrollTickMs = 50;
    static constexpr int kScrollZone = 30;

    explicit TimelineView(QWidget *parent = nullptr);
    ~TimelineView() override;

    void setDelegate(TimelineViewController *delegate) { m_delegate = delegate; }

    const QList<QPointer<TrackView>> &arrTrackViews() const { return m_trackViews; }
    QList<ClipView *> arrClipViews() const;
    // Replaces the track views (the old ones and their clip views go once the current event is done).
    void setTrackViews(const QList<TrackView *> &tracks);
    void setClipViews(const QList<ClipView *> &clips);
    void clearClipViews() { m_clipViews.clear(); }
    // Lays the track views out at the view's width, one under the other.
    void flushViews();
    void sortTrackViewsFrameWithTimelineViewSize();
    int caluTimelineHeightWithTrackViews() const;
    SeekTimePositionView *seekView() const { return m_seekView; }

    // Drag moves of clips, driven by the controller. pressX and mouseX: the pointer's x in this view
    // at the press and now.
    void clipViewMovingDidStarted(int pressX);
    void clipViewsMoving(int mouseX);
    void clipViewsMovingDidEnded();
    // The offset (ms) from the first dragged clip's old position to where the block's left edge stands.
    qint64 dragViewMoveOffsetDistanceTime() const { return m_dragOffsetTime; }
    // The move flags, one per dragged clip, in order (empty when no move is under way).
    QList<DragFlagView *> dragFlagViews() const;
    // Places the drop markers and opens the gap now (normally half a second after the last movement).
    void flushClipViewsToMarkDstStatus();
    bool isMarkerPending() const { return m_markerTimer.isActive(); }
    // Auto-scroll: -1 none, 0 left, 1 right.
    int scrollDirection() const { return m_scrollDirection; }
    void timerToAutoScrollTimelineView();

    // The rubber band in view coordinates (empty when none).
    QRect draggingRect() const { return m_draggingRect; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void flushDraggingMovingClipViews();
    // The drop place hidden and the other clips back at their places.
    void closeGap();
    void timelineViewScroll();
    void stopAutoScroll();
    QScrollBar *horizontalScroller() const;
    QList<ClipView *> remainingClipViews() const;

    TimelineViewController *m_delegate = nullptr;
    QList<QPointer<TrackView>> m_trackViews;
    QList<QPointer<ClipView>> m_clipViews;
    QPointer<SeekTimePositionView> m_seekView;
    QPointer<QWidget> m_rubberBand;

    // The move under way.
    QList<QPointer<DragFlagView>> m_dragFlags;
    QList<int> m_flagOffsets; // each flag's x from the block's left edge
    int m_blockWidth = 0;
    int m_blockStartX = 0; // where the block began
    int m_pressX = 0;
    int m_curMouseX = 0;
    qint64 m_dragOffsetTime = 0;
    QTimer m_markerTimer;
    QTimer m_scrollTimer;
    int m_scrollDirection = -1;
    int m_scrollSpeed = 0;

    // The rubber band.
    bool m_pressed = false;
    bool m_dragStarted = false;
    QPoint m_mouseDownPoint;
    QRect m_draggingRect;
};
