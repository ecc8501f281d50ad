#pragma once

#include "ZQCustomTableView.h"

// The themed table with a light one-point line along the bottom of every row.
class ZQCustomTableItemBottomLineView : public ZQCustomTableView
{
    Q_OBJECT
public:
    using ZQCustomTableView::ZQCustomTableView;

protected:
    void drawRowOverlay(QPainter &painter, int row, const QRect &rect) override;
};
