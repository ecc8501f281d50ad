#include "NSImageExtend.h"

#include <QPainter>
#include <QPainterPath>

namespace Extend {

QRectF squareThumbnailSourceRect(const QSizeF &source, const QSizeF &target)
{
    const qreal rx = source.width() / target.width();
    const qreal ry = source.height() / target.height();
    QSizeF cut = source;
    if (rx > ry)
        cut = QSizeF(ry * target.width(), source.height());
    else if (rx < ry)
        cut = QSizeF(source.width(), rx * target.height());
    return QRectF(QPointF((source.width() - cut.width()) / 2, (source.height() - cut.height()) / 2), cut);
}

QImage prepareSquareThumbnail(const QImage &image, QSize size)
{
    if (image.isNull())
        return {};
    if (size.width() <= 0 || size.height() <= 0)
        size = QSize(100, 100);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image, squareThumbnailSourceRect(image.size(), size));
    return out;
}

QImage prepareThumbnail(const QImage &image, QSize size)
{
    if (image.isNull())
        return {};
    if (size.width() <= 0 || size.height() <= 0)
        size = QSize(100, 100);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    p.drawImage(QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted),
                image);
    return out;
}

QImage compositeThumbnail(const QImage &image, const QSize &size, const QImage &mask)
{
    QImage out = prepareSquareThumbnail(image, size);
    if (out.isNull() || mask.isNull())
        return out;
    QPainter p(&out);
    p.drawImage(out.rect(), mask);
    return out;
}

QImage generatePureColorImage(const QColor &color, QSize size)
{
    if (size.isEmpty())
        size = QSize(64, 64);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(color.isValid() ? color : QColor(Qt::white));
    return out;
}

QImage generateBgImage(const QColor &color, const QImage &icon, const QSize &size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 2, 2);
    p.fillPath(path, color.isValid() ? color : QColor(Qt::white));
    if (!icon.isNull()) {
        const QSizeF s = icon.deviceIndependentSize();
        p.drawImage(QRectF(QPointF(8, (size.height() - s.height()) * 0.5), s), icon);
    }
    return out;
}

QImage generateSingleLineImage(const QColor &color, QSize size)
{
    if (size.isEmpty())
        size = QSize(110, 35);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // y up: the line (0, 1, width, 1) lies one point above the bottom edge.
    p.fillRect(QRectF(0, size.height() - 2, size.width(), 1), color.isValid() ? color : QColor(Qt::black));
    return out;
}

} // namespace Extend
