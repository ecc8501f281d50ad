#include "NSImageReflectedImage.h"

#include "CTGradient.h"

#include <QPainter>

namespace BHReflectedImage {

QImage reflectedImage(const QImage &image, float fraction)
{
    if (image.isNull())
        return {};
    const QSize size = image.size();
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // The drawing is flipped: its y runs downward from the top, so the gradient's band starts at the
    // top edge, and the source drawn into it appears upside down relative to the original.
    p.translate(0, size.height());
    p.scale(1, -1);
    QColor white(Qt::white);
    white.setAlphaF(0.5f);
    const qreal band = size.height() * fraction;
    const CTGradient g = CTGradient::gradientWithBeginningColor(white, Qt::transparent);
    // At angle 90 the gradient runs upward in the flipped drawing, i.e. from the top edge down.
    p.save();
    p.resetTransform();
    g.fillRect(p, QRectF(0, 0, size.width(), band), -90);
    p.restore();
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.drawImage(0, 0, image);
    return out;
}

} // namespace BHReflectedImage
