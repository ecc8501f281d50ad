/*
 * Turns view x into time and back for the ticks, the knob and the mouse drags. View x plus the
 * scroll offset is a content position, which the ruler converts to milliseconds at its current
 * zoom. A press only records state, moves then drive the knob or change the zoom, and the release
 * finishes a click and sends a zoom report still waiting. The knob is painted from m_currentTime,
 * while m_vernierPos is the pixel handed to callers.
 */
#include "ScaleAndVernierView.h"

#include "TimelineView.h"
#include "TimelineViewController.h"
#include "UIManager.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr QSize kKnobFallbackSize(12, 18);
constexpr int kZoomReportDelayMs = 2;

} // namespace

ScaleAndVernierView::ScaleAndVernierView(QWidget *parent)
    : QWidget(parent)
    , m_vernierBtn(UIManager::sliceNamedInMain(QStringLiteral("vernierBtn_new_")))
{
    setFixedHeight(28);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Time scale"));
}

bool ScaleAndVernierView::changeZoom(double zoom)
{
    // Written as a negated range so that a NaN zoom, for which both comparisons are false, is
    // refused too.
    if (!(zoom >= m_minZoom && zoom <= m_maxZoom) || zoom < 0 || zoom > TimelineRuler::kMaxZoom)
        return false;
    m_ruler.setZoom(zoom);
    m_vernierPos = sortVernierPosition(m_ruler.timeToPixel(m_currentTime));
    if (m_delegate)
        m_delegate->scaleZoomIsChange();
    update();
    return true;
}

// The delegate is not told, so a controller can push a time in here without getting it back as a
// user's move.
void ScaleAndVernierView::setCurrentTime(qint64 ms)
{
    m_currentTime = ms;
    m_vernierPos = m_ruler.timeToPixel(ms);
    update();
}

void ScaleAndVernierView::setScrollOffset(int x)
{
    m_scrollOffset = x;
    update();
}

qint64 ScaleAndVernierView::timeAtViewX(int x) const
{
    return m_ruler.pixelToTime(x + m_scrollOffset - leftOrRightMargin());
}

int ScaleAndVernierView::sortVernierPosition(int position) const
{
    const int step = m_delegate ? std::max(1, m_delegate->minMovingOffsetDistance()) : 1;
    // Integer division drops the remainder toward zero: with a step of 4, 11 becomes 8 and -11
    // becomes -8.
    return position / step * step;
}

QRect ScaleAndVernierView::knobRect() const
{
    const QSize size = m_vernierBtn.isNull() ? kKnobFallbackSize : m_vernierBtn.size();
    const int x = m_ruler.timeToPixel(m_currentTime) - int(size.width() * 0.5) + leftOrRightMargin() - m_scrollOffset;
    return QRect(QPoint(x, height() - size.height()), size);
}

std::pair<qint64, int> ScaleAndVernierView::limitedVernier(int position) const
{
    int pos = std::max(0, sortVernierPosition(position));
    qint64 time = std::max<qint64>(0, m_ruler.pixelToTime(pos));
    if (m_delegate) {
        const qint64 last = std::max<qint64>(0, m_delegate->maxVernierPosition());
        // When the time is cut to the last one, the knob goes back with it; the minimum keeps
        // pixel rounding from pushing it right of where the pointer put it.
        if (time > last) {
            time = last;
            pos = std::min(pos, m_ruler.timeToPixel(time));
        }
    }
    return {time, pos};
}

void ScaleAndVernierView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(40, 40, 42));
    const qint64 unit = m_ruler.timeUnit();
    const double unitWidth = m_ruler.rulerUnit();
    // Both must be positive: with a zero width the division below has no meaning, and x would
    // never pass the right edge to end the loop.
    if (unit > 0 && unitWidth > 0) {
        painter.setPen(QColor(150, 150, 150));
        QFont small = painter.font();
        small.setPixelSize(10);
        painter.setFont(small);
        // Starts one unit before the one the left edge cuts, so a label reaching in from further
        // left is still drawn: a scroll of 250 with units of 100 gives 2 - 1 = 1.
        const int first = std::max(0, int(m_scrollOffset / unitWidth) - 1);
        for (int i = first;; ++i) {
            const double x = i * unitWidth - m_scrollOffset + leftOrRightMargin();
            if (x > width())
                break;
            painter.drawLine(QPointF(x, height() - 12), QPointF(x, height()));
            for (int minor = 1; minor < 5; ++minor) {
                const double mx = x + minor * unitWidth / 5;
                painter.drawLine(QPointF(mx, height() - 5), QPointF(mx, height()));
            }
            // Numbered from time 0, so the labelled ticks stay put as the timeline scrolls.
            const QString label = m_ruler.tickLabel(i * unit, i);
            if (!label.isEmpty())
                painter.drawText(QPointF(x + 3, 11), label);
        }
    }
    // The knob, centred on the play head.
    const QRect knob = knobRect();
    if (!m_vernierBtn.isNull()) {
        painter.drawImage(knob.topLeft(), m_vernierBtn);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 80, 60));
        const QPointF points[3] = {QPointF(knob.left(), knob.top()), QPointF(knob.right() + 1, knob.top()),
                                   QPointF(knob.center().x() + 0.5, knob.bottom() + 1)};
        painter.drawPolygon(points, 3);
    }
}

void ScaleAndVernierView::moveVernierToViewX(int x)
{
    const auto [time, pos] = limitedVernier(x + m_scrollOffset - leftOrRightMargin());
    m_currentTime = time;
    m_vernierPos = pos;
    if (m_delegate)
        m_delegate->vernierCurrrentTime(time, pos);
    update();
}

void ScaleAndVernierView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    m_mouseDownPoint = p;
    m_ruler.setZoom(m_ruler.zoom());
    const int contentX = p.x() + m_scrollOffset;
    m_mouseDownTime = m_ruler.pixelToTime(sortVernierPosition(contentX - leftOrRightMargin()));
    // The left edge's time is fixed here for the whole drag; each move works out the zoom from it
    // and m_mouseDownTime, not from the previous zoom.
    m_startTime = m_ruler.pixelToTime(m_scrollOffset - leftOrRightMargin());
    // Where the pressed time lies at the most detailed and at the coarsest zoom: a zoom drag stays
    // between the two.
    TimelineRuler probe;
    probe.setZoom(0);
    m_maxPixel = probe.timeToPixel(m_mouseDownTime);
    probe.setZoom(TimelineRuler::kMaxZoom);
    m_minPixel = probe.timeToPixel(m_mouseDownTime);
    m_mouseMoveType = knobRect().contains(p) ? MoveKnob : MoveRuler;
    m_pressed = true;
    updateCursorAt(p);
}

void ScaleAndVernierView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        updateCursorAt(p);
        return;
    }
    if (m_mouseMoveType == MoveKnob) {
        m_dragging = true;
        moveVernierToViewX(p.x());
        return;
    }
    // A drag beside the knob zooms: the span from the left edge's time to the pressed time is made to
    // cover the pointer's distance from the left edge. A click that wobbles a little stays a click.
    const QPoint moved = p - m_mouseDownPoint;
    if (m_mouseMoveType == MoveRuler && std::abs(moved.x()) < TimelineView::kDragThreshold
        && std::abs(moved.y()) < TimelineView::kDragThreshold)
        return;
    // From here the press is a zoom for good: the threshold above tests MoveRuler and no longer
    // applies, and the release does not take it for a click.
    m_mouseMoveType = MoveNone;
    int x = p.x();
    if (m_maxPixel > 0 && m_maxPixel < x)
        x = m_maxPixel;
    if (m_minPixel > x)
        x = m_minPixel;
    // If 1000 ms lay at the left edge and 5000 ms was pressed, a pointer at x 400 asks for the
    // zoom at which 4000 ms span 400 pixels.
    double zoom = TimelineRuler::findZoomWithTime(m_mouseDownTime - m_startTime, x - leftOrRightMargin());
    const bool allowed = zoom >= 0 && zoom <= TimelineRuler::kMaxZoom && zoom >= m_minZoom && zoom <= m_maxZoom;
    // A result outside the limits keeps the current zoom, except that -1 with the pointer right of
    // the press goes to the minimum zoom.
    if (!allowed)
        zoom = zoom == -1 && p.x() > m_mouseDownPoint.x() ? m_minZoom : m_ruler.zoom();
    m_ruler.setZoom(zoom);
    m_vernierPos = sortVernierPosition(m_ruler.timeToPixel(m_currentTime));
    // Fast drags are reported once per pass of the event loop rather than once per event.
    m_zoomLeftTime = m_startTime;
    // One timer serves the moves until it fires; the report then finds the ruler at the latest
    // zoom.
    if (!m_zoomReportPending) {
        m_zoomReportPending = true;
        QTimer::singleShot(kZoomReportDelayMs, this, [this] { performTimelineScaledChanged(); });
    }
    update();
}

// Reached from the timer and from the release; the pending flag lets whichever comes first report
// and makes the other do nothing.
void ScaleAndVernierView::performTimelineScaledChanged()
{
    if (!m_zoomReportPending)
        return;
    m_zoomReportPending = false;
    if (m_delegate)
        m_delegate->scaleZoomIsChange(m_zoomLeftTime);
    update();
}

void ScaleAndVernierView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Read before the flags are cleared. m_dragging is set by a move, so a press and release on
    // the knob without one reports no drag end.
    const bool knobDragged = m_dragging && m_mouseMoveType == MoveKnob;
    m_dragging = false;
    m_pressed = false;
    const QPoint p = event->position().toPoint();
    if (knobDragged && m_delegate)
        m_delegate->vernierDragEnded();
    if (m_mouseMoveType == MoveRuler) {
        // A click beside the knob moves the play head there (the left margin counts as time 0).
        moveVernierToViewX(p.x());
    }
    // A zoom drag just ending reports at once.
    performTimelineScaledChanged();
    m_mouseMoveType = MoveNone;
    updateCursorAt(p);
}

void ScaleAndVernierView::wheelEvent(QWheelEvent *event)
{
    // Wheel scrolling over the ruler is swallowed: the zoom has its own controls.
    event->accept();
}

void ScaleAndVernierView::updateCursorAt(const QPoint &point)
{
    const QRect band = rect().adjusted(kCursorInset, 0, -kCursorInset, 0);
    // While the knob is dragged the side bands do not count, so the cursor does not turn to an
    // arrow there.
    if (!m_dragging && !band.contains(point)) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    setCursor(knobRect().contains(point) ? Qt::PointingHandCursor : Qt::SizeHorCursor);
}

void ScaleAndVernierView::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}
