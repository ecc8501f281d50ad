/*
 * Decides whether a control shows the keyboard focus mark and draws it as two nested rings,
 * restoring the painter afterwards.
 */
#include "FocusMark.h"

#include "ThemeColor.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace FocusMark {

bool shown(const QWidget &control)
{
    const QWidget *window = control.window();
    return control.hasFocus() && window && window->testAttribute(Qt::WA_KeyboardFocusChange);
}

void draw(QPainter &painter, const QRectF &area, qreal radius)
{
    if (area.width() < 4 || area.height() < 4)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    // The 2 wide pen is centred 1 inside the area and covers 0 to 2 from its edge. The inner line,
    // 1.5 further in and 1 wide, covers 2 to 3, so the two touch without overlapping.
    const QRectF ring = area.adjusted(1, 1, -1, -1);
    painter.setPen(QPen(ThemeColor::focusColor().resolvedThemeColor(), 2));
    painter.drawRoundedRect(ring, radius, radius);
    const QRectF inner = ring.adjusted(1.5, 1.5, -1.5, -1.5);
    if (inner.width() > 2 && inner.height() > 2) {
        const qreal innerRadius = std::max<qreal>(0, radius - 1.5);
        painter.setPen(QPen(ThemeColor::backgroundColor().resolvedThemeColor(), 1));
        painter.drawRoundedRect(inner, innerRadius, innerRadius);
    }
    painter.restore();
}

void paint(QPainter &painter, const QWidget &control, const QRectF &area, qreal radius)
{
    if (shown(control))
        draw(painter, area.isNull() ? QRectF(control.rect()) : area, radius);
}

} // namespace FocusMark
