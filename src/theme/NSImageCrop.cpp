#include "NSImageCrop.h"

#include "SliceGeometry.h"

#include <QPainter>

namespace Crop {

QImage imageFromRect(const QImage &image, const QRectF &rect)
{
    if (image.isNull() || rect.isEmpty())
        return {};
    const qreal dpr = image.devicePixelRatio();
    const QRectF from = SliceGeometry::toImageRect(rect, image.deviceIndependentSize().height());
    QImage out(QSize(qRound(rect.width() * dpr), qRound(rect.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    out.setDevicePixelRatio(dpr);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(QPointF(0, 0), rect.size()), image,
                QRectF(from.x() * dpr, from.y() * dpr, from.width() * dpr, from.height() * dpr));
    return out;
}

} // namespace Crop
