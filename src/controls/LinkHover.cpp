#include "LinkHover.h"

#include <QPainter>
#include <QPainterPath>

namespace LinkHover {

void paintUnderlay(QPainter &painter, const QList<QRectF> &textRects, const QColor &linkColour)
{
    QColor fill = linkColour;
    // Faint enough that the link keeps its contrast on the lit patch in both themes.
    fill.setAlphaF(0.12f);
    QPainterPath path, bars;
    for (const QRectF &r : textRects)
        if (!r.isEmpty()) {
            path.addRoundedRect(r.adjusted(-2, 0, 2, 0), 3, 3);
            // Three pixels thick, in the descent below the baseline: as wide as the link, whatever its
            // length, so the change keeps pace with the text.
            bars.addRect(QRectF(r.left(), r.bottom() - 3, r.width(), 3));
        }
    if (path.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path.simplified(), fill);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(bars, linkColour);
    painter.restore();
}

} // namespace LinkHover
