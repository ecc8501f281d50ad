/*
 * Gives the rectangles that pop-up buttons draw and hit-test with, each worked out from the sizes
 * passed in and with no state kept between calls. Optional image sizes choose between a layout
 * with an image and one without.
 */
#include "CustomPopUpLook.h"

#include <algorithm>

namespace CustomPopUpLook {

QRectF bezelRect(const QRectF &frame, qreal leftCapHeight)
{
    return QRectF(frame.x(), frame.y(), frame.width(), leftCapHeight);
}

QRectF titleImageRect(const QSizeF &image)
{
    return QRectF(QPointF(5, 0), image);
}

QRectF itemImageRect(const QRectF &frame, const QSizeF &image)
{
    return QRectF(QPointF(10, frame.height() > 24 ? 3 : 2), image);
}

QRectF titleRect(const QRectF &bounds, const QRectF &standard, const std::optional<QSizeF> &titleImage)
{
    if (!titleImage)
        return standard.translated(0, 1);
    return QRectF(bounds.x() + titleImage->width() + 7, standard.y(), standard.width() - 10, standard.height());
}

QRectF arrowRect(const QRectF &F, const QSizeF &arrow)
{
    // A size counts as empty when either side is zero or less, so a missing height alone also
    // selects the right third.
    if (arrow.isEmpty())
        return QRectF(F.x() + 2 * F.width() / 3, F.y(), F.width() / 3, F.height());
    return QRectF(F.x() + F.width() - arrow.width(), F.y(), arrow.width(), arrow.height());
}

QRectF iconPopUpTitleRect(const QRectF &F, qreal arrowWidth, const std::optional<QSizeF> &icon)
{
    if (icon)
        return QRectF(10 + icon->width(), F.y(), F.width() - arrowWidth - icon->width(), F.height());
    return QRectF(F.x(), F.y(), F.width() - arrowWidth - 2, F.height());
}

QRectF delegateClickRect(const QSizeF &b)
{
    return QRectF(0, 0, b.width() - 30, b.height());
}

QRectF namedTitleRect(const QSizeF &b)
{
    // The clamp stops a narrow button from producing a negative width: 100 points leave 62, while
    // 30 leave 0 instead of -8.
    return QRectF(8, 0, std::max<qreal>(0, b.width() - 8 - 30), b.height());
}

} // namespace CustomPopUpLook
