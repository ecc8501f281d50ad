#include "UrlLabelLayout.h"

namespace UrlLabelLayout {

QRectF normalTextFrame(const QRectF &bounds, qreal textWidth, Qt::Alignment alignment)
{
    QRectF r = bounds;
    const qreal w = textWidth + 10;
    if (alignment.testFlag(Qt::AlignLeft)) {
        r.setWidth(std::min(w, bounds.width()));
    } else if (alignment.testFlag(Qt::AlignRight)) {
        if (w > bounds.width()) {
            r.setWidth(bounds.width());
        } else {
            r.setX(bounds.x() + bounds.width() - w);
            r.setWidth(w);
        }
    }
    return r;
}

QRectF hoverTextFrame(const QRectF &bounds, qreal textWidth)
{
    QRectF r = bounds;
    r.setWidth(textWidth + 10);
    return r;
}

} // namespace UrlLabelLayout
