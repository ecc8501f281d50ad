#pragma once

class ZQCustomTableView;

// Hover reports of the themed table. Setting one turns the row hover tracking on. Not owned.
class ZQCustomTableHoverDelegate
{
public:
    virtual ~ZQCustomTableHoverDelegate() = default;
    // The pointer moved onto another row (-1: below the rows).
    virtual void tableViewMouseEnterAtRow(ZQCustomTableView *table, int row) = 0;
    // The pointer left the table.
    virtual void tableViewMouseExist(ZQCustomTableView *table) { (void)table; }
};
