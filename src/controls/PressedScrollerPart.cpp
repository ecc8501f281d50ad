/*
 * A left press stores whichever part the style finds at the point, arrow or not; another button
 * stores none.
 */
#include "PressedScrollerPart.h"

#include "ScrollerParts.h"

#include <QMouseEvent>
#include <QScrollBar>

void PressedScrollerPart::press(const QScrollBar &bar, const QMouseEvent &event)
{
    part_
        = event.button() == Qt::LeftButton ? ScrollerParts::hitTest(bar, event.position().toPoint()) : QStyle::SC_None;
}
