/*
 * Lays out the tracks and the play-head line, selects clips with a rubber band, and shows clips
 * being dragged. A drag runs from clipViewMovingDidStarted, which builds a flag for each moved
 * clip, through clipViewsMoving on pointer moves, to clipViewsMovingDidEnded, which removes the
 * flags. One timer opens the gap at the landing place once the pointer rests, another scrolls
 * while it is near an edge. An empty m_dragFlags means no drag. Placing and scrolling both start
 * from m_curMouseX, in this view's coordinates, and the drag's result is m_dragOffsetTime.
 */
#include "TimelineView.h"

#include "ClipView.h"
#include "DragFlagView.h"
#include "DropLanding.h"
#include "MarkDstView.h"
#include "SeekTimePositionView.h"
#include "TimelineViewController.h"
#include "TrackView.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {

// The rubber band, drawn above the tracks and clips: white, one point wide, dashed 3 on 3 off.
class RubberBandOverlay : public QWidget
{
public:
    explicit RubberBandOverlay(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setBand(const QRect &band)
    {
        m_band = band;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_band.isEmpty())
            return;
        QPainter painter(this);
        QPen pen(Qt::white, 1.0);
        pen.setDashPattern({3.0, 3.0});
        painter.setPen(pen);
        // Half a point in on each side puts the one-wide line on pixel centres inside the band: a
        // band from 10 to 30 is drawn from 10.5 to 29.5.
        painter.drawRect(QRectF(m_band).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QRect m_band;
};

} // namespace

TimelineView::TimelineView(QWidget *parent)
    : QWidget(parent)
    , m_seekView(new SeekTimePositionView(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    m_rubberBand = new RubberBandOverlay(this);
    m_rubberBand->hide();
    // Single shot and restarted by each move, so the gap opens after the pointer has stayed still
    // for the delay.
    m_markerTimer.setSingleShot(true);
    m_markerTimer.setInterval(kMarkerDelayMs);
    connect(&m_markerTimer, &QTimer::timeout, this, [this] { flushClipViewsToMarkDstStatus(); });
    m_scrollTimer.setInterval(kScrollTickMs);
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] { timerToAutoScrollTimelineView(); });
    setAccessibleName(QStringLiteral("Timeline"));
    m_seekView->setGeometry(-SeekTimePositionView::kHeadOffset, 0, 2 * SeekTimePositionView::kHeadOffset, 100);
}

TimelineView::~TimelineView()
{
    for (const auto &flag : std::as_const(m_dragFlags))
        delete flag;
}

QList<ClipView *> TimelineView::arrClipViews() const
{
    QList<ClipView *> views;
    for (const auto &view : m_clipViews)
        if (view)
            views.append(view);
    return views;
}

// Takes over the given tracks in top-to-bottom order. setParent hides a widget, hence the show,
// and a new child lies above its siblings, hence the raise of the play head at the end.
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
    // Old clip views are only forgotten here, not deleted: they are children of their track views
    // and go with them.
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

// Stacks the tracks from the top, each keeping its own height: heights of 60 and 40 give y of 0
// and 60.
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

QList<DragFlagView *> TimelineView::dragFlagViews() const
{
    QList<DragFlagView *> flags;
    for (const auto &flag : m_dragFlags)
        if (flag)
            flags.append(flag);
    return flags;
}

QList<ClipView *> TimelineView::remainingClipViews() const
{
    QList<ClipView *> views;
    for (ClipView *view : arrClipViews())
        if (!view->isBeingMoved() && view->clip())
            views.append(view);
    // Sorted by orignRect and not by the current position, which the gap animation changes. The
    // order matters: landing.nextIndex is used as an index into this list.
    std::sort(views.begin(), views.end(),
              [](const ClipView *a, const ClipView *b) { return a->orignRect().x() < b->orignRect().x(); });
    return views;
}

QScrollBar *TimelineView::horizontalScroller() const
{
    // The scroll area holds this view in its viewport.
    QWidget *viewport = parentWidget();
    auto *area = viewport ? qobject_cast<QAbstractScrollArea *>(viewport->parentWidget()) : nullptr;
    return area ? area->horizontalScrollBar() : nullptr;
}

void TimelineView::clipViewMovingDidStarted(int pressX)
{
    // Clears what an unfinished drag may have left, so its flags do not mix with the new ones.
    clipViewsMovingDidEnded();
    m_pressX = pressX;
    m_curMouseX = pressX;
    m_dragOffsetTime = 0;
    const QList<CommonClipPtr> moved = m_delegate ? m_delegate->movedClips() : QList<CommonClipPtr> {};
    if (moved.isEmpty() || m_trackViews.isEmpty() || !m_trackViews.first())
        return;
    TrackView *track = m_trackViews.first();
    // The dragged clips move as one block that starts where the first of them was, laid end to end
    // (also when they were not neighbours), which is how the model inserts them.
    m_blockStartX = m_delegate->timeToPixel(moved.first()->position());
    m_blockWidth = 0;
    for (const CommonClipPtr &clip : moved) {
        // At least 2 wide so that a very short clip still shows. Widths of 100 and 1 give offsets
        // 0 and 100 and a block 102 wide.
        const int width = std::max(2, m_delegate->timeToPixel(clip->duration()));
        auto *flag = new DragFlagView(DragFlagView::MoveFlag, track->trackType(), this);
        flag->setGeometry(m_blockStartX + m_blockWidth, track->y(), width, track->height());
        flag->setMarkDstView(new MarkDstView(this));
        flag->markDstView()->hide();
        flag->show();
        flag->raise();
        m_dragFlags.append(flag);
        m_flagOffsets.append(m_blockWidth);
        m_blockWidth += width;
    }
    m_seekView->raise();
}

// Places the block for m_curMouseX: a snap to another clip comes first, else the step grid, and
// the track's ends overrule both. Pixels place the flags, while leftTime, taken from the model on
// a snap, gives the drop time without pixel rounding.
void TimelineView::flushDraggingMovingClipViews()
{
    if (m_dragFlags.isEmpty() || !m_delegate)
        return;
    const QList<CommonClipPtr> moved = m_delegate->movedClips();
    if (moved.isEmpty())
        return;
    qint64 span = 0;
    for (const CommonClipPtr &clip : moved)
        span += clip->duration();
    const int step = std::max(1, m_delegate->minMovingOffsetDistance());
    const int snap = std::max(step, 10);
    int d = m_curMouseX - m_pressX;
    const int left = m_blockStartX + d;
    const int right = left + m_blockWidth;
    // Either edge of the block snaps to either edge of another clip.
    bool snapped = false;
    qint64 leftTime = 0;
    // The first clip from the left with an edge in reach wins. With the block at 100, 80 wide, and
    // d at 95, its left edge is at 195; a clip at 200 is 5 away, so d becomes 100.
    for (ClipView *other : remainingClipViews()) {
        const CommonClipPtr clip = other->clip();
        const int cx = other->orignRect().x();
        const int cw = other->orignRect().width();
        const qint64 start = clip->position();
        const qint64 end = clip->position() + clip->duration();
        snapped = true;
        if (std::abs(cx - left) <= snap) {
            d = cx - m_blockStartX;
            leftTime = start;
        } else if (std::abs(cx - right) <= snap) {
            d = cx - m_blockWidth - m_blockStartX;
            // The block's right edge meets the clip's start, so the block itself starts a whole
            // span earlier: 5000 - 2000 = 3000 ms.
            leftTime = start - span;
        } else if (std::abs(cx + cw - left) <= snap) {
            d = cx + cw - m_blockStartX;
            leftTime = end;
        } else if (std::abs(cx + cw - right) <= snap) {
            d = cx + cw - m_blockWidth - m_blockStartX;
            leftTime = end - span;
        } else {
            snapped = false;
        }
        if (snapped)
            break;
    }
    if (!snapped)
        d = d / step * step;
    // The block starts at 0 at the earliest and at the end of the remaining clips at the latest.
    const int trackEnd = m_delegate->timelineLengthToPixel();
    if (m_blockStartX + d <= 0) {
        d = -m_blockStartX;
        snapped = true;
        leftTime = 0;
    } else if (m_blockStartX + d >= trackEnd) {
        d = trackEnd - m_blockStartX;
        snapped = true;
        leftTime = m_delegate->timelineObj().timelineLength();
    }
    // Either no snap gave a time, or a snap of the block's right edge gave one before 0; the pixel
    // position is then converted instead.
    if (!snapped || leftTime < 0)
        leftTime = std::max<qint64>(0, m_delegate->pixelToModeTime(m_blockStartX + d));
    // Kept relative to the first moved clip; flushClipViewsToMarkDstStatus adds that clip's
    // position back to get the drop time.
    m_dragOffsetTime = leftTime - moved.first()->position();
    for (qsizetype i = 0; i < m_dragFlags.size(); ++i) {
        if (DragFlagView *flag = m_dragFlags.at(i)) {
            flag->move(m_blockStartX + d + m_flagOffsets.at(i), flag->y());
            flag->raise();
        }
    }
    setCursor(ClipView::moveCursor());
}

void TimelineView::clipViewsMoving(int mouseX)
{
    if (m_dragFlags.isEmpty())
        return;
    m_curMouseX = mouseX;
    // While the pointer moves the other clips stay where they are and no drop place shows.
    closeGap();
    flushDraggingMovingClipViews();
    m_markerTimer.start();
    timelineViewScroll();
}

void TimelineView::closeGap()
{
    for (const auto &flag : std::as_const(m_dragFlags))
        if (flag && flag->markDstView())
            flag->markDstView()->hide();
    for (ClipView *view : remainingClipViews()) {
        // A slide still running would carry the view on toward the gap after the move, so it is
        // stopped first. The slides are found here because each is created as a child of its view.
        for (auto *slide : view->findChildren<QPropertyAnimation *>(Qt::FindDirectChildrenOnly))
            slide->stop();
        view->move(view->orignRect().topLeft());
    }
}

void TimelineView::flushClipViewsToMarkDstStatus()
{
    if (m_dragFlags.isEmpty() || !m_delegate)
        return;
    const qint64 leftTime
        = m_delegate->movedClips().isEmpty() ? 0 : m_delegate->movedClips().first()->position() + m_dragOffsetTime;
    const DropLanding landing = m_delegate->landingForDropTime(leftTime);
    const int landingX = m_delegate->timeToPixel(landing.time);
    // The clips from the landing place on slide right by the block's width.
    const QList<ClipView *> remaining = remainingClipViews();
    for (qsizetype i = 0; i < remaining.size(); ++i) {
        ClipView *view = remaining.at(i);
        QPoint target = view->orignRect().topLeft();
        // A nextIndex of 2 among five clips slides 2, 3 and 4 by the block's width and sends 0 and
        // 1 to their own places; a negative one opens no gap.
        if (landing.nextIndex >= 0 && i >= landing.nextIndex)
            target.rx() += m_blockWidth;
        if (view->pos() == target)
            continue;
        auto *slide = new QPropertyAnimation(view, "pos", view);
        slide->setDuration(kGapAnimationMs);
        slide->setEndValue(target);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
    for (qsizetype i = 0; i < m_dragFlags.size(); ++i) {
        DragFlagView *flag = m_dragFlags.at(i);
        if (!flag || !flag->markDstView())
            continue;
        flag->markDstView()->setGeometry(landingX + m_flagOffsets.at(i), flag->y(), flag->width(), flag->height());
        flag->markDstView()->show();
    }
}

// Also run before each drag starts, so it must do no harm when none is under way. Deleting a flag
// deletes its drop-place view too. m_dragOffsetTime keeps its value until the next drag begins.
void TimelineView::clipViewsMovingDidEnded()
{
    m_markerTimer.stop();
    stopAutoScroll();
    for (const auto &flag : std::as_const(m_dragFlags))
        delete flag;
    m_dragFlags.clear();
    m_flagOffsets.clear();
    m_blockWidth = 0;
    unsetCursor();
}

void TimelineView::timelineViewScroll()
{
    QScrollBar *bar = horizontalScroller();
    QWidget *viewport = parentWidget();
    if (!bar || !viewport)
        return;
    // The pointer's place in the visible part; beyond its edges it is still in the zone.
    const int x = m_curMouseX - bar->value();
    const int visible = viewport->width();
    // -1 is no scrolling, 0 left and 1 right; a bar already at its limit does not scroll further
    // that way. With the bar at 500 and m_curMouseX at 1190, x above is 690.
    int direction = -1;
    if (x <= kScrollZone && bar->value() > bar->minimum())
        direction = 0;
    if (x >= visible - kScrollZone && bar->value() < bar->maximum())
        direction = 1;
    if (direction < 0) {
        stopAutoScroll();
        return;
    }
    m_scrollDirection = direction;
    m_scrollSpeed = std::max(30, visible / 20);
    if (!m_scrollTimer.isActive())
        m_scrollTimer.start();
}

// Runs on a timer because a pointer held still near the edge sends no move events, yet the block
// has to follow the scroll.
void TimelineView::timerToAutoScrollTimelineView()
{
    QScrollBar *bar = horizontalScroller();
    if (!bar || m_scrollDirection < 0 || m_dragFlags.isEmpty()) {
        stopAutoScroll();
        return;
    }
    const int before = bar->value();
    bar->setValue(before + (m_scrollDirection == 0 ? -m_scrollSpeed : m_scrollSpeed));
    // What the bar really moved, since setValue stops at its limits; 0 means the end is reached
    // and scrolling can stop.
    const int moved = bar->value() - before;
    if (moved == 0) {
        stopAutoScroll();
        return;
    }
    // The pointer stays put on the screen, so over the canvas it moved with the scroll.
    m_curMouseX = std::clamp(m_curMouseX + moved, 0, width());
    closeGap();
    flushDraggingMovingClipViews();
    m_markerTimer.start();
}

void TimelineView::stopAutoScroll()
{
    m_scrollTimer.stop();
    m_scrollDirection = -1;
}

void TimelineView::mousePressEvent(QMouseEvent *event)
{
    // Done before the button test, so a press with another button also brings the keyboard here
    // for Delete.
    setFocus();
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragStarted = false;
    m_mouseDownPoint = event->position().toPoint();
    m_draggingRect = QRect();
    if (m_delegate) {
        m_delegate->resetAllFocusClipViews();
        m_delegate->focusChangedToTimelineView();
    }
}

void TimelineView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    const QPoint delta = point - m_mouseDownPoint;
    if (!m_dragStarted && std::abs(delta.x()) < kDragThreshold && std::abs(delta.y()) < kDragThreshold)
        return;
    m_dragStarted = true;
    setCursor(Qt::ArrowCursor);
    m_draggingRect = QRect(QPoint(std::min(point.x(), m_mouseDownPoint.x()), std::min(point.y(), m_mouseDownPoint.y())),
                           QSize(std::abs(delta.x()), std::abs(delta.y())));
    // Every clip the band touches is selected, every other one not.
    for (ClipView *view : arrClipViews()) {
        const QWidget *track = view->parentWidget();
        // A clip's geometry is relative to its track, and tracks start at x 0, so adding the
        // track's y gives this view's coordinates: y 5 in a track at 60 is 65.
        const QRect frame = view->geometry().translated(0, track ? track->y() : 0);
        if (m_delegate)
            m_delegate->setViewNotResetPreFocusViews(*view, frame.intersects(m_draggingRect));
    }
    // The cast relies on the constructor having put a RubberBandOverlay in m_rubberBand. Covering
    // the whole view lets the band use this view's coordinates unchanged.
    auto *band = static_cast<RubberBandOverlay *>(m_rubberBand.data());
    band->setGeometry(rect());
    band->setBand(m_draggingRect);
    band->show();
    band->raise();
}

void TimelineView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    m_dragStarted = false;
    m_draggingRect = QRect();
    static_cast<RubberBandOverlay *>(m_rubberBand.data())->setBand({});
    m_rubberBand->hide();
    update();
}

void TimelineView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_delegate) {
        m_delegate->deleteFocusClips();
        return;
    }
    // Other keys go to QWidget, which leaves them ignored so that the parent can act on them.
    QWidget::keyPressEvent(event);
}

void TimelineView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.2f, 0.19215686f, 0.19215686f));
}
