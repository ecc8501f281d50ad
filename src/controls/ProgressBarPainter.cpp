/*
 * Paints the bar pieces laid out by ProgressGeometry, turning y-up points into Qt's y-down
 * coordinates on both the target and the source side.
 */
#include "ProgressBarPainter.h"

#include "ProgressGeometry.h"
#include "YUp.h"

namespace ProgressBarPainter {

// The flip uses the image's height in points; the result is then scaled to pixels, which drawImage
// expects: at ratio 2, x 3 and width 5 become 6 and 10.
QRectF sourceRect(const QImage &image, const QRectF &yUpPoints)
{
    const qreal dpr = image.devicePixelRatio();
    const QRectF r = YUp::toQt(yUpPoints, image.height() / dpr);
    return QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
}

void draw(QPainter &p, const QSizeF &B, const QImage &track, const QImage &fill, qreal cap, qreal fillWidth)
{
    // The layout needs the track's size, so without a track the fill is not drawn either.
    if (track.isNull())
        return;
    const QList<ProgressGeometry::Piece> pieces
        = ProgressGeometry::threePartBar(B, track.deviceIndependentSize(), cap, fillWidth);
    for (const ProgressGeometry::Piece &piece : pieces) {
        const QImage &img = piece.fromFill ? fill : track;
        if (img.isNull() || piece.target.width() <= 0 || piece.source.width() <= 0)
            continue;
        p.drawImage(YUp::toQt(piece.target, B.height()), img, sourceRect(img, piece.source));
    }
}

} // namespace ProgressBarPainter
