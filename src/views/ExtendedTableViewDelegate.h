#pragma once

class QTableView;

// Told about plain clicks on a table's rows. Not owned.
class ExtendedTableViewDelegate
{
public:
    virtual ~ExtendedTableViewDelegate() = default;
    virtual void tableViewDidClickedRow(QTableView *table, int row) = 0;
};
