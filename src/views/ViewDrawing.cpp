/*
 * Supplies size, image and font helpers that work in points, so callers need not deal with an
 * image's pixel density. The drawing functions leave the painter as they found it and draw nothing
 * for null images.
 */
#include "ViewDrawing.h"

#include "BundleImages.h"

#include <QGuiApplication>

namespace ViewDrawing {

// An image of 40 by 40 pixels with a ratio of 2 measures 20 by 20.
QSizeF pointSize(const QImage &image)
{
    return image.isNull() ? QSizeF() : image.deviceIndependentSize();
}

void drawImageAt(QPainter &painter, const QPointF &topLeft, const QImage &image, qreal opacity)
{
    if (image.isNull())
        return;
    const qreal old = painter.opacity();
    // Multiplied, not replaced, so a half-opaque image on a painter already at 0.5 is drawn at
    // 0.25.
    painter.setOpacity(old * opacity);
    painter.drawImage(QRectF(topLeft, pointSize(image)), image);
    painter.setOpacity(old);
}

QImage namedImage(const QString &name)
{
    return BundleImages::imageNamed(name);
}

void drawThreePartImage(QPainter &painter, const QRectF &r, const QImage &start, const QImage &middle,
                        const QImage &end, bool vertical)
{
    if (start.isNull() || middle.isNull() || end.isNull())
        return;
    if (vertical) {
        const qreal top = pointSize(start).height(), bottom = pointSize(end).height();
        painter.drawImage(QRectF(r.x(), r.y(), r.width(), top), start);
        painter.drawImage(QRectF(r.x(), r.bottom() - bottom, r.width(), bottom), end);
        if (r.height() > top + bottom)
            painter.drawImage(QRectF(r.x(), r.y() + top, r.width(), r.height() - top - bottom), middle);
        return;
    }
    const qreal left = pointSize(start).width(), right = pointSize(end).width();
    painter.drawImage(QRectF(r.x(), r.y(), left, r.height()), start);
    painter.drawImage(QRectF(r.right() - right, r.y(), right, r.height()), end);
    // With ends of 8 and a width of 100 the middle covers 84; at 16 or less there is no room and
    // it is left out.
    if (r.width() > left + right)
        painter.drawImage(QRectF(r.x() + left, r.y(), r.width() - left - right, r.height()), middle);
}

QFont systemFont(qreal pixelSize, bool bold)
{
    QFont f = QGuiApplication::font();
    // setPixelSize takes whole pixels, so 12.5 becomes 13.
    f.setPixelSize(qRound(pixelSize));
    f.setBold(bold);
    return f;
}

} // namespace ViewDrawing
