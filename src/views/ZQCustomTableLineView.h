#pragma once

#include "ZQCustomTableView.h"

// The themed table with a dark one-point line under every odd row that shows a value, when asked to.
class ZQCustomTableLineView : public ZQCustomTableView
{
    Q_OBJECT
public:
    using ZQCustomTableView::ZQCustomTableView;

    bool drawLine() const { return drawLine_; }
    void setDrawLine(bool draw)
    {
        drawLine_ = draw;
        viewport()->update();
    }

protected:
    void drawRowOverlay(QPainter &painter, int row, const QRect &rect) override;

private:
    bool drawLine_ = false;
};
