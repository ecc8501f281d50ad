#pragma once

#include "MGTableViewCheckCell.h"
#include "MiddleTextAndImageCell.h"
#include "ZQTableViewTokenCell.h"

#include <QHeaderView>
#include <QTableView>

// A table in the application's cell look: a check column, a token column and an image column, rows 40
// high, no headers and no grid. The look test and the gallery show the same cells this way.
inline void useCellColumns(QTableView &view)
{
    view.setItemDelegateForColumn(0, new MGTableViewCheckCell(&view));
    view.setItemDelegateForColumn(1, new ZQTableViewTokenCell(&view));
    view.setItemDelegateForColumn(2, new MiddleTextAndImageCell(&view));
    view.verticalHeader()->hide();
    view.horizontalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(40);
    view.setColumnWidth(0, 40);
    view.setColumnWidth(1, 80);
    view.setColumnWidth(2, 140);
    view.setShowGrid(false);
}
