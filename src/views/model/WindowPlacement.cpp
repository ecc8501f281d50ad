/*
 * Computes positions, sizes and a scale transform for windows, panels and buttons. The functions
 * are independent of each other and keep no state, so each result depends on its arguments alone.
 */
#include "WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

QPointF locateOrigin(const QRectF &window, const std::optional<QRectF> &parent, const QRectF &screen, qreal fx,
                     qreal fy)
{
    const QRectF r = parent.value_or(screen);
    QPointF o(r.x() + fx * r.width() - window.width() / 2, r.y() + fy * r.height() - window.height() / 2);
    // The minimum edges are checked last, so a window larger than the screen ends up aligned with
    // its left and bottom edges.
    if (!parent) {
        // Rectangles are y up here: right() and bottom() are the maximum edges.
        if (o.x() + window.width() > r.right())
            o.setX(r.right() - window.width());
        if (o.x() < r.x())
            o.setX(r.x());
        if (o.y() + window.height() > r.bottom())
            o.setY(r.bottom() - window.height());
        if (o.y() < r.y())
            o.setY(r.y());
    }
    return o;
}

// Keeps the room around the text constant: defaults of 300 and 400 with a text of 350 give 450.
qreal warningBoxWidth(qreal widest, qreal defaultTextWidth, qreal defaultWindowWidth)
{
    if (widest > defaultTextWidth)
        return widest + (defaultWindowWidth - defaultTextWidth);
    return defaultWindowWidth;
}

CoverLayout coverLayout(const QRectF &b, const QSizeF &cover, qreal rh, const QSizeF &l1, const QSizeF &l2)
{
    CoverLayout out;
    out.textColumn = std::min(std::max(l1.width(), l2.width()), 300.0);
    // Centres cover, gap of 40 and text column as one group: 900 wide with a cover of 200 and a
    // column of 300 starts at 180, the text at 420.
    const qreal x = b.x() + (b.width() - cover.width() - out.textColumn - 40) * 0.5;
    const qreal y = b.y() + (b.height() - cover.height() - rh * 0.5) * 0.5;
    out.cover = QRectF(QPointF(x, y), cover);
    out.reflection = QRectF(x, y + cover.height(), cover.width(), cover.height());
    const qreal y0 = (b.height() - l1.height() - l2.height() - 80) * 0.5;
    out.line1 = QRectF(x + cover.width() + 40, y0, out.textColumn, l1.height());
    out.line2 = QRectF(x + cover.width() + 40, y0 + l1.height() + 40, out.textColumn, l1.height());
    out.region = QRectF(x, y, cover.width() + out.textColumn + 40, 2 * cover.height());
    return out;
}

// A title narrower than the frame makes growth negative, so the frame can shrink too. A title of
// 64 with gap 0 gives width 70; from x 100 and width 50, orientations 0, 1 and 2 give x 100, 90
// and 80.
QRectF fitTitleFrame(const QRectF &frame, qreal titleWidth, int orientation, int gap)
{
    const qreal width = titleWidth + 2 * (gap == 0 ? 3 : gap);
    const qreal growth = width - frame.width();
    QRectF r = frame;
    switch (orientation) {
    case 0:
        r.setWidth(width);
        break;
    case 1:
        // setX keeps the right edge and so changes the width, which is why setWidth must follow.
        r.setX(frame.x() - growth / 2);
        r.setWidth(width);
        break;
    case 2:
        r.setX(frame.x() - growth);
        r.setWidth(width);
        break;
    default:
        break;
    }
    return r;
}

QTransform popupScaleTransform(qreal k, const QSizeF &layer)
{
    if (k == 1)
        return {};
    const QPointF c(layer.width() / 2, layer.height() / 2);
    QTransform t;
    // QTransform applies the last call to points first, so this shift acts after the scaling. With
    // k 0.5 and height 200, scaling puts the top at 50 and the shift brings it back to 0.
    t.translate(0, -(1 - k) * layer.height() / 2);
    t.translate(c.x(), c.y());
    t.scale(k, k);
    t.translate(-c.x(), -c.y());
    return t;
}

} // namespace WindowPlacement
