#include "NSImageFrameDrawer.h"

#include "SliceGeometry.h"

#include <QPainter>
#include <QPainterPath>

namespace FrameDrawer {

QRectF roundRectSourceRect(const QSizeF &source, const QSizeF &size, uint b)
{
    if (source.height() <= source.width())
        return QRectF(QPointF(0, 0), source);
    const qreal innerW = size.width() - 2.0 * b, innerH = size.height() - 2.0 * b;
    const qreal band = innerW > 0 ? source.width() / innerW * innerH : source.height();
    return QRectF(0, (source.height() - band) * 0.5, source.width(), band);
}

QImage imageWithRoundRectSize(const QImage &source, const QSize &size, uint b)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 5, 5);
    p.fillPath(path, Qt::white);
    p.strokePath(path, QPen(Qt::gray, 1));
    if (!source.isNull()) {
        const QSizeF src = source.deviceIndependentSize();
        const QRectF from = SliceGeometry::toImageRect(roundRectSourceRect(src, size, b), src.height());
        const qreal dpr = source.devicePixelRatio();
        p.drawImage(QRectF(b, b, size.width() - 2.0 * b, size.height() - 2.0 * b), source,
                    QRectF(from.x() * dpr, from.y() * dpr, from.width() * dpr, from.height() * dpr));
    }
    return out;
}

QImage imageWithRoundSize(const QImage &source, const QSize &size, uint b)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF whole(0.5, 0.5, size.width() - 1, size.height() - 1);
    p.setPen(QPen(Qt::gray, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(whole);
    if (!source.isNull()) {
        const QSizeF src = source.size();
        const qreal s = std::max(size.width() / src.width(), size.height() / src.height());
        const QSizeF cut(size.width() / s, size.height() / s);
        const QRectF from(QPointF((src.width() - cut.width()) * 0.5, (src.height() - cut.height()) * 0.5), cut);
        QPainterPath clip;
        clip.addEllipse(QRectF(b, b, size.width() - 2.0 * b, size.height() - 2.0 * b));
        p.setClipPath(clip);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), source, from);
    }
    return out;
}

} // namespace FrameDrawer
