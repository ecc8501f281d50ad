#include "TimelineView.h"

#include "ClipView.h"
#include "DragFlagView.h"
#include "DropLanding.h"
#include "MarkDstView.h"
#include "SeekTimePositionView.h"
#include "TimelineViewController.h"
#include "TrackView.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

TimelineView::TimelineView(QWidget *parent)
    : QWidget(parent)
    , m_seekView(new SeekTimePositionView(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Timeline"));
    m_seekView->setGeometry(-SeekTimePositionView::kHeadOffset, 0, 2 * SeekTimePositionView::kHeadOffset, 100);
}

TimelineView::~TimelineView() = default;

QList<ClipView *> TimelineView::arrClipViews() const
{
    QList<ClipView *> views;
    for (const auto &view : m_clipViews)
        if (view)
            views.append(view);
    return views;
}

void TimelineView::setTrackViews(const QList<TrackView *> &tracks)
{
    // Old views may be handling the event that caused the rebuild: let them go afterwards.
    for (const auto &old : std::as_const(m_trackViews)) {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    m_trackViews.clear();
    for (TrackView *track : tracks) {
        track->setParent(this);
        track->show();
        m_trackViews.append(track);
    }
    m_seekView->raise();
}

void TimelineView::setClipViews(const QList<ClipView *> &clips)
{
    m_clipViews.clear();
    for (ClipView *clip : clips) {
        clip->show();
        m_clipViews.append(clip);
    }
}

void TimelineView::flushViews()
{
    sortTrackViewsFrameWithTimelineViewSize();
    m_seekView->setGeometry(m_seekView->x(), 0, m_seekView->width(), height());
    m_seekView->raise();
    update();
}

void TimelineView::sortTrackViewsFrameWithTimelineViewSize()
{
    int y = 0;
    for (const auto &track : std::as_const(m_trackViews)) {
        if (!track)
            continue;
        track->setGeometry(0, y, width(), track->height());
        y += track->height();
    }
    m_seekView->setGeometry(m_seekView->x(), 0, m_seekView->width(), height());
}

int TimelineView::caluTimelineHeightWithTrackViews() const
{
    int height = 0;
    for (const auto &track : m_trackViews)
        if (track)
            height += track->height();
    return height;
}

void TimelineView::clipViewMovingDidStarted(int mouseX)
{
    m_dragStartMouseX = mouseX;
    const QList<CommonClipPtr> moved = m_delegate ? m_delegate->movedClips() : QList<CommonClipPtr> {};
    if (moved.isEmpty() || m_trackViews.isEmpty() || !m_trackViews.first())
        return;
    qint64 span = 0;
    for (const auto &clip : moved)
        span += clip->duration();
    m_dragStartMarkerX = m_delegate->timeToPixel(moved.first()->position());
    m_dragOffsetTime = 0;
    TrackView *track = m_trackViews.first();
    delete m_moveMarker;
    m_moveMarker = new DragFlagView(DragFlagView::MoveFlag, track->trackType(), this);
    m_moveMarker->setGeometry(m_dragStartMarkerX, track->y(), std::max(2, m_delegate->timeToPixel(span)),
                              track->height());
    m_moveMarker->setMarkDstView(new MarkDstView(this));
    m_moveMarker->show();
    m_moveMarker->markDstView()->show();
}

void TimelineView::clipViewsMoving(int mouseX)
{
    if (!m_moveMarker || !m_delegate)
        return;
    const QList<CommonClipPtr> moved = m_delegate->movedClips();
    if (moved.isEmpty())
        return;
    const int markerX = m_dragStartMarkerX + mouseX - m_dragStartMouseX;
    // The marker's left edge snaps to clip edges near it, else to the 40 ms grid.
    const qint64 time = m_delegate->timeOfClipViewAtPositionPixel(nullptr, markerX, {});
    m_dragOffsetTime = time - moved.first()->position();
    m_moveMarker->move(m_delegate->timeToPixel(time), m_moveMarker->y());
    m_moveMarker->raise();
    // The same rule as the model's drop: the marker shows exactly where the clips will go.
    const DropLanding landing = m_delegate->landingForDropTime(time);
    if (MarkDstView *mark = m_moveMarker->markDstView()) {
        mark->setGeometry(m_delegate->timeToPixel(landing.time) - 1, m_moveMarker->y(), 3, m_moveMarker->height());
        mark->raise();
    }
}

void TimelineView::clipViewsMovingDidEnded()
{
    delete m_moveMarker;
}

void TimelineView::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    if (m_delegate) {
        m_delegate->resetAllFocusClipViews();
        m_delegate->focusChangedToTimelineView();
    }
    QWidget::mousePressEvent(event);
}

void TimelineView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_delegate) {
        m_delegate->deleteFocusClips();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TimelineView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(34, 34, 36));
}
