/*
 * Remembers where the left button went down and, on its release, reports the row at that press
 * point to the extra delegate.
 */
#include "NSTableViewExt.h"

#include "ExtendedTableViewDelegate.h"

#include <QMouseEvent>

NSTableViewExt::NSTableViewExt(QWidget *parent)
    : QTableView(parent)
{
}

void NSTableViewExt::mousePressEvent(QMouseEvent *event)
{
    leftPressed_ = event->button() == Qt::LeftButton;
    pressPoint_ = event->position().toPoint();
    QTableView::mousePressEvent(event);
}

void NSTableViewExt::mouseReleaseEvent(QMouseEvent *event)
{
    // The table finishes its own release handling first, so the delegate is called after it.
    QTableView::mouseReleaseEvent(event);
    if (leftPressed_ && event->button() == Qt::LeftButton) {
        leftPressed_ = false;
        onMouseClicked(pressPoint_);
    }
}

void NSTableViewExt::onMouseClicked(const QPoint &viewportPoint)
{
    // rowAt gives -1 where there is no row.
    const int row = rowAt(viewportPoint.y());
    if (row >= 0 && extendedDelegate_)
        extendedDelegate_->tableViewDidClickedRow(this, row);
}
