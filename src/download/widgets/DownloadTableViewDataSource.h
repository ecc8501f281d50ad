#pragma once

class QWidget;

// What a DownloadTableView shows: a number of rows, each with a height and a view that draws it.
class DownloadTableViewDataSource
{
public:
    virtual ~DownloadTableViewDataSource() = default;
    virtual int numberOfRowsInTableView() const = 0;
    virtual int heightOfRow(int row) const = 0;
    // The view of the row, made when first asked; the table places it and shows it. Not owned.
    virtual QWidget *viewForRow(int row) = 0;
};
