/*
 * Draws row backgrounds first, lets the base class paint the cells over them, then rules the empty
 * space below. One HoverTableRowView serves all rows, its pointer state being set anew before each
 * is painted. Mouse moves and leaving the table update the hovered row, which triggers the
 * repaint.
 */
#include "HoverTableView.h"

#include "TableGeometry.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

HoverTableView::HoverTableView(QWidget *parent)
    : NSTableViewExt(parent)
{
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    QPalette pal = palette();
    // The stock highlight is made transparent so that it does not cover the selection painted
    // beneath the cells.
    pal.setColor(QPalette::Highlight, Qt::transparent);
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::Text));
    setPalette(pal);
}

qreal HoverTableView::yPositionPastLastRow() const
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0)
        return 0;
    return rowViewportPosition(rows - 1) + rowHeight(rows - 1);
}

QList<qreal> HoverTableView::emptySpaceSeparatorPositions() const
{
    return TableGeometry::separatorPositions(yPositionPastLastRow(), verticalHeader()->defaultSectionSize(), 0,
                                             viewport()->height());
}

void HoverTableView::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before the base class paints.
        QPainter p(viewport());
        const int rows = model() ? model()->rowCount(rootIndex()) : 0;
        const bool none = selectionMode() == QAbstractItemView::NoSelection;
        // rowAt gives -1 where there is no row, so the start is raised to 0; the loop then stops
        // at the first row below the dirty area.
        for (int row = std::max(0, rowAt(event->rect().top())); row >= 0 && row < rows; ++row) {
            const QRectF r(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
            if (r.top() > event->rect().bottom())
                break;
            rowView_.setMouseInside(row == hoveredRow_);
            const bool selected = selectionModel() && selectionModel()->isRowSelected(row, rootIndex());
            rowView_.paint(p, r, selected, none);
        }
    }
    NSTableViewExt::paintEvent(event);
    QPainter p(viewport());
    for (qreal y : emptySpaceSeparatorPositions())
        DrawSeparatorInRect(p, QRectF(0, y, viewport()->width(), 1.0));
}

void HoverTableView::setHoveredRow(int row)
{
    if (row == hoveredRow_)
        return;
    hoveredRow_ = row;
    viewport()->update();
}

void HoverTableView::mouseMoveEvent(QMouseEvent *event)
{
    // Below the last row this passes -1, which clears the hover.
    setHoveredRow(rowAt(int(event->position().y())));
    NSTableViewExt::mouseMoveEvent(event);
}

void HoverTableView::leaveEvent(QEvent *event)
{
    setHoveredRow(-1);
    NSTableViewExt::leaveEvent(event);
}
