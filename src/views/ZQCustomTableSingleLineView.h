#pragma once

#include "ZQCustomTableView.h"

// The themed table with every odd, unselected row that shows a value shaded light grey.
class ZQCustomTableSingleLineView : public ZQCustomTableView
{
    Q_OBJECT
public:
    using ZQCustomTableView::ZQCustomTableView;

protected:
    void drawRowBackground(QPainter &painter, int row, const QRect &rect) override;
};
