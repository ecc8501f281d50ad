#pragma once

#include <QPoint>

#include <optional>

class ConverterTableView;
class QWidget;

// What the conversion list's table asks its owner. Every message is optional. Not owned.
class ConverterTableViewDelegate
{
public:
    virtual ~ConverterTableViewDelegate() = default;

    // The widget showing a row (for the drag picture); null when it has none.
    virtual QWidget *tableViewItemViewOfIndex(ConverterTableView &table, int row)
    {
        (void)table;
        (void)row;
        return nullptr;
    }
    // A right click at a point of the table's viewport, on a row (-1: below the rows). The table has
    // already made the selection the menu acts on.
    virtual void tableViewRightClick(ConverterTableView &table, const QPoint &point, int row)
    {
        (void)table;
        (void)point;
        (void)row;
    }
    // Whether rows dragged out of the table are deleted; std::nullopt: no opinion (they are).
    virtual std::optional<bool> shouldDeleteWhenDragOutOfBounds() { return std::nullopt; }
};
