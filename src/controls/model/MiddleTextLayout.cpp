/*
 * Computes title, image and editing rectangles for text cells from sizes measured by the caller,
 * plus the install pie's range and sweep.
 */
#include "MiddleTextLayout.h"

#include <cmath>

namespace MiddleTextLayout {

QRectF standardTitleRect(const QRectF &b)
{
    return b.adjusted(2, 0, -2, 0);
}

QRectF indentedTitleRect(const QRectF &b)
{
    return standardTitleRect(b).adjusted(20, 0, 0, 0);
}

QRectF centredTextRect(const QRectF &T, const QSizeF &S, bool centred)
{
    QRectF r = T;
    // Text wider than T keeps T's left edge. The rectangle is only moved and keeps T's size, not
    // S's.
    if (T.width() >= S.width() && centred)
        r.moveLeft(r.x() + (T.width() - S.width()) / 2);
    r.moveTop(r.y() + (T.height() - S.height()) / 2);
    // Rounds outward so nothing is cut: edges 29.5 and 125.5 become 29 and 126, a width of 97.
    const qreal x0 = std::floor(r.left()), y0 = std::floor(r.top());
    return QRectF(x0, y0, std::ceil(r.right()) - x0, std::ceil(r.bottom()) - y0);
}

ImageLayout imageLayout(const QRectF &F, const QRectF &T, const QSizeF &S, const QSizeF &image, int direct)
{
    ImageLayout out {T.topLeft(), F};
    const qreal w = image.width(), h = image.height();
    if (direct == 1) {
        out.imageOrigin += QPointF(5, (T.height() - h) / 2);
        out.textFrame.adjust(w + 10, 0, 0, 0);
    } else if (direct == 0) {
        out.imageOrigin += QPointF(S.width() + 5, (T.height() - h) / 2);
    }
    return out;
}

bool drawsInstallOverlay(int progress)
{
    return progress >= 0 && progress <= 100;
}

qreal installSweepDegrees(int progress)
{
    // Progress 25 leaves a sweep of 270 degrees, and 100 leaves none.
    return (100 - progress) * 3.6;
}

QRectF imageCellEditingRect(const QRectF &R0, qreal naturalHeight, std::optional<qreal> imageWidth)
{
    QRectF R = R0;
    const float d = float(R.height() - naturalHeight);
    if (d > 0) {
        R.setHeight(R.height() - d);
        R.moveTop(R.y() + d / 2);
    }
    if (imageWidth) {
        // setX keeps the right edge: width 200 with an image of 16 becomes 174 here, then 154
        // below.
        R.setX(R.x() + *imageWidth + 10);
        R.setWidth(R.width() - 20); // setX took the first w + 10 off the width
    }
    return R;
}

} // namespace MiddleTextLayout
