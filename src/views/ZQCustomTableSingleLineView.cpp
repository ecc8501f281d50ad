#include "ZQCustomTableSingleLineView.h"

#include <QPainter>

void ZQCustomTableSingleLineView::drawRowBackground(QPainter &p, int row, const QRect &rect)
{
    if (row % 2 == 1 && !selectedRowList().contains(row) && rowHasValue(row))
        p.fillRect(rect, QColor::fromRgbF(236 / 255.f, 237 / 255.f, 239 / 255.f, 0.6f));
}
