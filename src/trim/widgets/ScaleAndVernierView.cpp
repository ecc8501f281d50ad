#include "ScaleAndVernierView.h"

#include "TimelineViewController.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

ScaleAndVernierView::ScaleAndVernierView(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(28);
    setAccessibleName(QStringLiteral("Time scale"));
}

bool ScaleAndVernierView::changeZoom(double zoom)
{
    if (!(zoom >= m_minZoom && zoom <= m_maxZoom) || zoom < 0 || zoom > TimelineRuler::kMaxZoom)
        return false;
    m_ruler.setZoom(zoom);
    if (m_delegate)
        m_delegate->scaleZoomIsChange();
    update();
    return true;
}

void ScaleAndVernierView::setCurrentTime(qint64 ms)
{
    m_currentTime = ms;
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

void ScaleAndVernierView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(40, 40, 42));
    const qint64 unit = m_ruler.timeUnit();
    const double unitWidth = m_ruler.rulerUnit();
    if (unit > 0 && unitWidth > 0) {
        painter.setPen(QColor(150, 150, 150));
        QFont small = painter.font();
        small.setPixelSize(10);
        painter.setFont(small);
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
    // The knob: a small triangle over the play-head pixel.
    const int x = m_ruler.timeToPixel(m_currentTime) - m_scrollOffset + leftOrRightMargin();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 80, 60));
    const QPointF knob[3] = {QPointF(x - 6, height() - 10), QPointF(x + 6, height() - 10), QPointF(x, height())};
    painter.drawPolygon(knob, 3);
}

void ScaleAndVernierView::moveVernierTo(int viewX)
{
    // A click left of the start seeks to 0; past the end, to the last millisecond.
    qint64 time = std::max<qint64>(0, timeAtViewX(viewX));
    if (m_delegate)
        time = std::min(time, std::max<qint64>(0, m_delegate->maxVernierPosition()));
    m_currentTime = time;
    update();
    if (m_delegate)
        m_delegate->vernierCurrrentTime(time, m_ruler.timeToPixel(time));
}

void ScaleAndVernierView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    moveVernierTo(int(event->position().x()));
}

void ScaleAndVernierView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        moveVernierTo(int(event->position().x()));
}

void ScaleAndVernierView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging)
        moveVernierTo(int(event->position().x()));
    m_dragging = false;
}

void ScaleAndVernierView::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        changeZoom(std::clamp(m_ruler.zoom() - steps * 10.0, m_minZoom, m_maxZoom));
}
