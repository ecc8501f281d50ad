/*
 * Places the background tiles, the inserted picture and the camera pop-up, and builds camera
 * titles. The picture and the pop-up derive from the same centred, raised position, so their
 * offsets must change together.
 */
#include "PopupBackgroundLayout.h"

#include <cmath>

namespace PopupBackgroundLayout {

QList<QRectF> tiles(const QRectF &b, const QSizeF &tile)
{
    QList<QRectF> out;
    const float w = float(tile.width()), h = float(tile.height());
    // Without this check a zero step would keep the loops below from ever ending.
    if (w <= 0 || h <= 0)
        return out;
    // Bounds 100 wide with 40-wide tiles give columns at 0, 40 and 80, the last reaching 120.
    for (qreal y = b.y(); y < b.bottom(); y += h)
        for (qreal x = b.x(); x < b.right(); x += w)
            out.append(QRectF(std::floor(x), std::floor(y), std::ceil(w), std::ceil(h)));
    return out;
}

QRectF insertedImageFrame(const QRectF &b, const QSizeF &image)
{
    const float x = float(b.x() + (b.width() - image.width()) / 2);
    const float y = float(b.y() + (b.height() - image.height()) / 2 + 25);
    const qreal x0 = std::floor(x), y0 = std::floor(y);
    return QRectF(x0, y0, std::ceil(x + image.width()) - x0, std::ceil(y + image.height()) - y0);
}

QPointF buttonOrigin(const QRectF &b, const QSizeF &image, qreal buttonWidth)
{
    // The same bottom edge as in insertedImageFrame, but before its rounding down.
    const float y = float(b.y() + (b.height() - image.height()) / 2 + 25);
    return QPointF(b.x() + (b.width() - buttonWidth) / 2, y + 25);
}

QString cameraTitle(const QString &vendorName, const QString &productName)
{
    if (!vendorName.isEmpty())
        return vendorName + QLatin1Char(' ') + productName;
    return productName;
}

} // namespace PopupBackgroundLayout
