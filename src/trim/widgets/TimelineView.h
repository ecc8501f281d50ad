#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class ClipView;
#include "DragFlagView.h"
class MarkDstView;
#include "SeekTimePositionView.h"
class TimelineViewController;
class TrackView;

// The track area of the timeline (inside a scroll area): the track views with their clip views and
// the play-head line. A press on the background clears the selection; Delete deletes the focused
// clips. While clips are dragged it shows a move marker under the pointer and the place where they
// will land.
class TimelineView : public QWidget
{
    Q_OBJECT
public:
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

    // Drag moves of clips, driven by the controller.
    // mouseX: the pointer's x in this view.
    void clipViewMovingDidStarted(int mouseX);
    void clipViewsMoving(int mouseX);
    void clipViewsMovingDidEnded();
    // The offset (ms) from the first dragged clip's old position to where the marker stands.
    qint64 dragViewMoveOffsetDistanceTime() const { return m_dragOffsetTime; }
    DragFlagView *moveMarker() const { return m_moveMarker; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TimelineViewController *m_delegate = nullptr;
    QList<QPointer<TrackView>> m_trackViews;
    QList<QPointer<ClipView>> m_clipViews;
    QPointer<SeekTimePositionView> m_seekView;
    QPointer<DragFlagView> m_moveMarker;
    int m_dragStartMouseX = 0;
    int m_dragStartMarkerX = 0;
    qint64 m_dragOffsetTime = 0;
};
