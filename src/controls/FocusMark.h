#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// The keyboard focus mark of the application's self-drawn controls: a ring in the theme's focus colour
// with a thin inner edge in the background colour, so it shows on any face, accent-coloured ones
// included. A control shows it while it has the focus and its window was last reached by keyboard
// (Tab, Shift+Tab, a shortcut), as the desktop's own controls do; a click alone leaves no mark.
namespace FocusMark {

// Whether the control should show the mark now.
bool shown(const QWidget &control);
// Draws the ring just inside area, whatever the painter's opacity and pen.
void draw(QPainter &painter, const QRectF &area, qreal radius = 3);
// Draws the ring inside area when the control shows the mark; area defaults to the whole control.
void paint(QPainter &painter, const QWidget &control, const QRectF &area = QRectF(), qreal radius = 3);

} // namespace FocusMark
