#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where the settings sheet's small modal windows go.
namespace SheetPlacement {

// A window hanging from its parent: centred horizontally on the parent's frame, its top 30 points
// below the parent's top edge (screen coordinates, y down).
QRect hangingBelowTop(const QRect &parentFrame, const QSize &own);
// Shows a window modal over parent, hanging from its top, and returns at once (the window's own
// signals tell when it closes). Without a parent the window keeps its place and is modal to the
// application.
void showModalOver(QWidget &window, QWidget *parent);

} // namespace SheetPlacement
