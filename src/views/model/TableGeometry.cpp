/*
 * Holds the decisions and measurements a table needs for right-clicks, dragging, scrolling,
 * separators, header titles and a pop-up row list. Each function depends on its arguments alone.
 * For the pop-up, arrowPopRowAt maps a height to a row, and arrowPopReportedIndex then rejects
 * rows past the end and reverses the numbering.
 */
#include "TableGeometry.h"

#include <algorithm>
#include <cmath>

namespace TableGeometry {

// A click on a row within a multiple selection keeps it whole, while a click elsewhere selects
// just that row: 2 and 5 stay selected for a click on 5 but become 7 for a click on 7. A negative
// row clears the selection and counts as a change only if something was selected.
RightClickOutcome rightClickSelection(const QList<int> &selected, int row)
{
    RightClickOutcome out;
    if (row < 0) {
        out.changed = !selected.isEmpty();
        return out;
    }
    if (selected.size() != 1) {
        if (selected.contains(row)) {
            out.selection = selected;
        } else {
            out.selection = {row};
            out.changed = true;
        }
    } else if (selected.first() == row) {
        out.selection = selected;
        out.postSelectionDidChange = true;
    } else {
        out.selection = {row};
        out.changed = true;
    }
    out.showMenu = !out.selection.isEmpty();
    return out;
}

QRectF playStripRect(const QRectF &r)
{
    return QRectF(r.x(), r.y(), 10, r.height());
}

QPointF centredOrigin(const QRectF &f, const QSizeF &image)
{
    return QPointF(f.x() + (f.width() - image.width()) / 2, f.y() + (f.height() - image.height()) / 2);
}

QPointF dragBadgeOrigin(const QSizeF &image, const QSizeF &badge)
{
    return QPointF(image.width() - badge.width(), 0);
}

QList<qreal> separatorPositions(qreal pastLastRow, qreal rowHeight, qreal boundsY, qreal boundsHeight)
{
    QList<qreal> ys;
    // Without a positive step the loop below might never reach its end.
    if (rowHeight <= 0)
        return ys;
    for (qreal y = pastLastRow + rowHeight; y < boundsY + boundsHeight; y += rowHeight)
        ys << y;
    return ys;
}

qreal centredScrollOrigin(const QRectF &row, qreal clipHeight)
{
    // A row at y 200, 20 high, in a clip of 100 scrolls to 160; rows near the top stop at 0.
    return std::max<qreal>(0, row.y() + (row.height() - clipHeight) * 0.5);
}

int arrowPopRowAt(qreal y)
{
    return std::max(0, int(std::trunc((y - 11) / 25)));
}

std::optional<int> arrowPopReportedIndex(qreal y, int rowCount)
{
    const int row = arrowPopRowAt(y);
    if (row >= rowCount)
        return std::nullopt;
    // Rows are reported in reverse: of five, row 1 is reported as 3.
    return rowCount - 1 - row;
}

QRectF arrowPopRowRect(int row, qreal width)
{
    return QRectF(0, 15 + 20 * row, width, 20);
}

QRectF arrowPopTextRect(int row, qreal width)
{
    const qreal y = 15 + 20 * row;
    return QRectF(20, (row == 0 ? y - 6 : y - 5), width, 25);
}

QRectF headerTitleRect(const QRectF &remainder, qreal titleHeight, qreal marginLeft)
{
    QRectF r = remainder.adjusted(0, 1, 0, -1);
    r.moveTop((r.height() - titleHeight) / 2);
    r.moveLeft(r.x() + marginLeft);
    return r;
}

QString operationCellSlice(bool enabled, bool mouseOver, bool mouseDown, const QString &normal, const QString &hover,
                           const QString &down, const QString &disabled)
{
    // Disabled takes precedence over both mouse states and falls back to the normal slice when it
    // has none of its own.
    if (!enabled)
        return disabled.isEmpty() ? normal : disabled;
    if (mouseOver)
        return hover;
    if (mouseDown)
        return down;
    return normal;
}

} // namespace TableGeometry
