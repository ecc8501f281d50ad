#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// Rules and geometry of the themed tables, their headers and the arrow pop view's rows.
namespace TableGeometry {

// The selection after a right press (or a context-menu request) on a row. selected: the selected
// rows, ascending. A press on no row (-1) clears the selection and shows no menu.
struct RightClickOutcome
{
    QList<int> selection;
    bool changed = false;
    bool postSelectionDidChange = false; // the single selected row was pressed again
    bool showMenu = false; // the table's menu opens only with a selection
};
RightClickOutcome rightClickSelection(const QList<int> &selected, int row);

// The playing row's strip: the row's rectangle narrowed to 10 points at its left edge.
QRectF playStripRect(const QRectF &rowRect);
// An image of that size centred in a frame, its origin.
QPointF centredOrigin(const QRectF &frame, const QSizeF &image);
// Where the count badge goes on a drag image (y down): its top right corner.
QPointF dragBadgeOrigin(const QSizeF &image, const QSizeF &badge);

// The separators drawn into the empty space below the last row (y down): from one row height below
// the rows' end, every row height, while above the bounds' bottom.
QList<qreal> separatorPositions(qreal pastLastRow, qreal rowHeight, qreal boundsY, qreal boundsHeight);
// The vertical scroll origin that centres a row in a clip view of that height, never negative.
qreal centredScrollOrigin(const QRectF &rowRect, qreal clipHeight);

// The arrow pop view's rows: the row under a point (y up, at least 0) and the index reported for it,
// counted in the order the rows were added; none below the rows.
int arrowPopRowAt(qreal localYUp);
std::optional<int> arrowPopReportedIndex(qreal localYUp, int rowCount);
// The rectangle of row i (y up) and where its text goes.
QRectF arrowPopRowRect(int row, qreal width);
QRectF arrowPopTextRect(int row, qreal width);

// The header cell's title rectangle in the cell's remainder (y down): inset by 1 at top and bottom,
// centred vertically, moved right by the margin.
QRectF headerTitleRect(const QRectF &remainder, qreal titleHeight, qreal marginLeft);

// The operation cell's slice for its state: disabled shows the disabled slice (the normal one when
// none is named); hover wins over pressed.
QString operationCellSlice(bool enabled, bool mouseOver, bool mouseDown, const QString &normal, const QString &hover,
                           const QString &down, const QString &disabled);

} // namespace TableGeometry
