/*
 * Draws each header section through a cell description, handing it the model's title, the pressed
 * state and the sort order. The mouse handlers record the pressed section and repaint, and
 * paintSection reads that record.
 */
#include "TableViewHeaderCellView.h"

#include "IM_Logger.h"

#include <QMouseEvent>
#include <QPainter>

TableViewHeaderCellView::TableViewHeaderCellView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
}

void TableViewHeaderCellView::setHeaderCell(const ZQTableViewHeaderCell &cell)
{
    cell_ = cell;
    viewport()->update();
}

void TableViewHeaderCellView::setHeaderCellForSection(int logicalIndex, const ZQTableViewHeaderCell &cell)
{
    sectionCells_.insert(logicalIndex, cell);
    viewport()->update();
}

// The reference points into the hash or at the shared cell, so it must not be kept across a later
// setHeaderCellForSection, which may move the entries.
const ZQTableViewHeaderCell &TableViewHeaderCellView::headerCellForSection(int logicalIndex) const
{
    const auto it = sectionCells_.constFind(logicalIndex);
    return it != sectionCells_.cend() ? *it : cell_;
}

void TableViewHeaderCellView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const QString title
        = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    std::optional<Qt::SortOrder> sort;
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        sort = sortIndicatorOrder();
    headerCellForSection(logicalIndex).drawWithFrame(*painter, rect, title, pressed_ == logicalIndex, sort);
}

void TableViewHeaderCellView::mousePressEvent(QMouseEvent *event)
{
    IM_Logger::info(QStringLiteral("track mouse"));
    // Past the last section this is -1, the same value that means no section is pressed.
    pressed_ = logicalIndexAt(event->position().toPoint());
    QHeaderView::mousePressEvent(event);
    viewport()->update();
}

void TableViewHeaderCellView::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before the base class emits its click signal, so a slot that repaints sees no
    // pressed section.
    pressed_ = -1;
    QHeaderView::mouseReleaseEvent(event);
    viewport()->update();
}
