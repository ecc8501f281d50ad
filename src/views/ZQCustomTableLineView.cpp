/*
 * Underlines odd zero-based rows over their cells; rowHasValue, which reads the model, is asked
 * last.
 */
#include "ZQCustomTableLineView.h"

#include "ThemeColor.h"

#include <QPainter>

void ZQCustomTableLineView::drawRowOverlay(QPainter &p, int row, const QRect &rect)
{
    if (row % 2 == 1 && drawLine_ && rowHasValue(row))
        p.fillRect(QRectF(rect.x(), rect.y() + rect.height() - 1, rect.width(), 1),
                   ThemeColor::rowUnderlineColor().resolvedThemeColor());
}
