/*
 * Tints odd rows beneath their cells, skipping selected ones because their fill is already painted
 * by then.
 */
#include "ZQCustomTableSingleLineView.h"

#include "ThemeColor.h"

#include <QPainter>

void ZQCustomTableSingleLineView::drawRowBackground(QPainter &p, int row, const QRect &rect)
{
    if (row % 2 == 1 && !selectedRowList().contains(row) && rowHasValue(row))
        p.fillRect(rect, ThemeColor::alternateRowTintColor().resolvedThemeColor());
}
