#include "LinkHover.h"

#include <QPainter>
#include <QPainterPath>

namespace LinkHover {

void paintUnderlay(QPainter &painter, const QList<QRectF> &textRects, const QColor &linkColour)
{
    QColor fill = linkColour;
    // Faint enough that the link keeps its contrast on the lit patch in both themes.
    fill.setAlphaF(0.12f);
    QPainterPath path;
    for (const QRectF &r : textRects)
        if (!r.isEmpty())
            path.addRoundedRect(r.adjusted(-2, 0, 2, 0), 3, 3);
    if (path.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path.simplified(), fill);
    painter.restore();
}

} // namespace LinkHover
