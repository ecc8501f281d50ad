/*
 * Fills a one-point strip inside the bottom edge of each painted row, over its cells.
 */
#include "ZQCustomTableItemBottomLineView.h"

#include "ThemeColor.h"

#include <QPainter>

void ZQCustomTableItemBottomLineView::drawRowOverlay(QPainter &p, int, const QRect &rect)
{
    p.fillRect(QRectF(rect.x(), rect.y() + rect.height() - 1, rect.width(), 1),
               ThemeColor::rowSeparatorColor().resolvedThemeColor());
}
