// The row decorations of the three themed-table variants.

#include "ZQCustomTableItemBottomLineView.h"
#include "ZQCustomTableLineView.h"
#include "ZQCustomTableSingleLineView.h"

#include <QPainter>

// Rows count from zero, so 1, 3 and 5 qualify; a 20-point row at y 40 gets its line from 59 to 60.
void ZQCustomTableLineView::drawRowOverlay(QPainter &p, int row, const QRect &rect)
{
    if (row % 2 == 1 && drawLine_ && rowHasValue(row))
        p.fillRect(QRectF(rect.x(), rect.y() + rect.height() - 1, rect.width(), 1), Qt::darkGray);
}

// Selected rows are left out because their fill is already painted and this would tint it.
void ZQCustomTableSingleLineView::drawRowBackground(QPainter &p, int row, const QRect &rect)
{
    if (row % 2 == 1 && !selectedRowList().contains(row) && rowHasValue(row))
        p.fillRect(rect, QColor::fromRgbF(236 / 255.f, 237 / 255.f, 239 / 255.f, 0.6f));
}

// The row number is ignored: blank rows get the line too.
void ZQCustomTableItemBottomLineView::drawRowOverlay(QPainter &p, int, const QRect &rect)
{
    p.fillRect(QRectF(rect.x(), rect.y() + rect.height() - 1, rect.width(), 1), QColor(221, 225, 228));
}
