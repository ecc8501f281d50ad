#pragma once

#include <QRect>
#include <QStyle>

class QScrollBar;

// The part rectangles of a scroll bar as its style lays them out.
struct ScrollerParts
{
    QRect decrement, increment, knob, slot;

    static ScrollerParts of(const QScrollBar &bar);
    // The part under a point of the bar.
    static QStyle::SubControl hitTest(const QScrollBar &bar, const QPoint &pos);
    // Paints the platform's own drawing of the given parts.
    static void drawStandard(const QScrollBar &bar, QPainter &painter, QStyle::SubControls parts);
};
