#pragma once

#include <QImage>
#include <QList>

class QWheelEvent;
class QWidget;
class ZQCustomTableView;

// What the themed table reports to its owner besides the model: clicks, double clicks, the delete
// keys, wheel events, and the pictures for dragging rows. Every method is optional. Not owned.
class CustomTableViewDelegate
{
public:
    virtual ~CustomTableViewDelegate() = default;

    // A double click on a row (-1 when on no row).
    virtual void tableViewDoubleClickRow(ZQCustomTableView *table, int row)
    {
        (void)table;
        (void)row;
    }
    // A single click on a row (never on no row).
    virtual void tableViewDidClickedRow(ZQCustomTableView *table, int row)
    {
        (void)table;
        (void)row;
    }
    // The view that pictures a row when one row is dragged; null for none.
    virtual QWidget *tableViewItemViewAtIndex(ZQCustomTableView *table, int row)
    {
        (void)table;
        (void)row;
        return nullptr;
    }
    // The picture of a drag of several rows; null for the table's own.
    virtual QImage tableViewDragImageForRowsWithIndexes(ZQCustomTableView *table, const QList<int> &rows)
    {
        (void)table;
        (void)rows;
        return {};
    }
    virtual void tableViewScrollWheel(ZQCustomTableView *table, QWheelEvent *event)
    {
        (void)table;
        (void)event;
    }
    // Delete or forward delete with the selected rows.
    virtual void tableViewWillDeleteRowsAtIndexes(ZQCustomTableView *table, const QList<int> &rows)
    {
        (void)table;
        (void)rows;
    }
};
