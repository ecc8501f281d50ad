/*
 * Draws a row of five stars on top of a slider and turns mouse positions into slider values. A
 * press or a left-button drag goes through valueAt into setValue, and the paint code reads value()
 * back to decide how many stars are lit. The slider's own range, keyboard steps and signal stay in
 * use.
 */
#include "CustomLevelIndicator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace {

// Ten points 36 degrees apart, starting at the top, alternate between the outer and the inner
// radius. A box 14 wide gives radii 7 and 3.15.
QPainterPath starPath(const QRectF &box)
{
    QPainterPath path;
    const QPointF centre = box.center();
    const qreal outer = box.width() / 2, inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 ? inner : outer;
        const qreal angle = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF p(centre.x() + radius * qCos(angle), centre.y() + radius * qSin(angle));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

} // namespace

CustomLevelIndicator::CustomLevelIndicator(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setRange(0, kStars);
    setPageStep(1);
    setFocusPolicy(Qt::StrongFocus);
}

int CustomLevelIndicator::valueAt(qreal x)
{
    // int() truncates toward zero, so without this test -0.5 would give star 1. Past it, 20 gives
    // int(1.25) + 1 = 2, and 100 gives 7, clamped to 5.
    if (x < 0)
        return 0;
    return std::clamp(int(x / kStarSize) + 1, 0, kStars);
}

QSize CustomLevelIndicator::sizeHint() const
{
    return {kStars * kStarSize + 2, kStarSize + 4};
}

void CustomLevelIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor on(0xF0, 0xB4, 0x3C), off = palette().color(QPalette::Mid);
    for (int i = 0; i < kStars; ++i) {
        const QRectF box(1 + i * kStarSize + 1, 3, kStarSize - 2, kStarSize - 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(i < value() ? on : off);
        painter.drawPath(starPath(box));
    }
    if (hasFocus()) {
        painter.setPen(palette().color(QPalette::Highlight));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CustomLevelIndicator::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    // The stars start one pixel in, as in paintEvent, so a press on that first pixel gives -1 and
    // clears the rating.
    setValue(valueAt(event->position().x() - 1));
    event->accept();
}

void CustomLevelIndicator::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        setValue(valueAt(event->position().x() - 1));
    event->accept();
}
