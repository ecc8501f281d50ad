/*
 * Brings one row of a table into view, either at once through the table itself or by animating the
 * value of its vertical scroll bar for 250 ms.
 */
#include "TableViewAnimation.h"

#include "TableGeometry.h"

#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTableView>

namespace TableViewAnimation {

void scrollRowToVisible(QTableView *table, int row, bool animation)
{
    if (!table || !table->model() || row < 0 || row >= table->model()->rowCount(table->rootIndex()))
        return;
    const QModelIndex index = table->model()->index(row, 0, table->rootIndex());
    if (!animation) {
        table->scrollTo(index);
        return;
    }
    // Adding the bar's value to a viewport position needs both in pixels, so the table has to
    // scroll per pixel.
    QScrollBar *bar = table->verticalScrollBar();
    // The row in content coordinates: its viewport position plus the current scroll offset.
    const QRectF rowRect(0, table->rowViewportPosition(row) + bar->value(), table->viewport()->width(),
                         table->rowHeight(row));
    const int target = int(TableGeometry::centredScrollOrigin(rowRect, table->viewport()->height()));
    // The table owns the animation, and DeleteWhenStopped frees it when it ends.
    auto *scroll = new QPropertyAnimation(bar, "value", table);
    scroll->setStartValue(bar->value());
    scroll->setEndValue(target);
    scroll->setDuration(250);
    scroll->setEasingCurve(QEasingCurve::InOutQuad);
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace TableViewAnimation
