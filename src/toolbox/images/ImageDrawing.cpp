/*
 * Turns, mirrors, scales and crops QImage values, and works out where a size fits inside bounds.
 * The functions keep no state and leave their arguments unchanged. CGRotatedAndFlipedImage maps an
 * orientation to the turn and mirror codes that rotatedAndFlipedImage carries out; the other
 * functions stand alone. Unusable input gives a null image or a zero rectangle rather than an
 * error, so a caller has to test the result.
 */
#include "ImageDrawing.h"

#include <QTransform>

#include <cmath>

QImage rotatedAndFlipedImage(const QImage &image, int rotation, int flip)
{
    if (image.isNull())
        return {};
    QImage out = image;
    // Quarter and half turns take Qt's exact pixel-moving path; positive angles turn clockwise on screen.
    switch (rotation) {
    case 1:
        out = out.transformed(QTransform().rotate(-90));
        break;
    case 2:
        out = out.transformed(QTransform().rotate(180));
        break;
    case 3:
        out = out.transformed(QTransform().rotate(90));
        break;
    default:
        break;
    }
    // The mirror must follow the turn, as the two do not commute for quarter turns: orientation 5
    // done the other way round would come out as 7.
    if (flip & 3)
        out = out.mirrored((flip & 1) != 0, (flip & 2) != 0);
    return out;
}

QImage CGRotatedAndFlipedImage(const QImage &image, int orientation)
{
    // Orientation 5 (transpose) is an anticlockwise quarter turn then a vertical mirror; 7 (transverse)
    // a clockwise one then a vertical mirror.
    switch (orientation) {
    case 2:
        return rotatedAndFlipedImage(image, 0, 1);
    case 3:
        return rotatedAndFlipedImage(image, 2, 0);
    case 4:
        return rotatedAndFlipedImage(image, 0, 2);
    case 5:
        return rotatedAndFlipedImage(image, 1, 2);
    case 6:
        return rotatedAndFlipedImage(image, 3, 0);
    case 7:
        return rotatedAndFlipedImage(image, 3, 2);
    case 8:
        return rotatedAndFlipedImage(image, 1, 0);
    default:
        return image;
    }
}

QImage CGResizeImage(const QImage &image, int width, int height)
{
    // The limit is tested before the same-size shortcut, so an image wider than kMaxImageSide
    // gives a null image even at its own width.
    if (image.isNull() || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return {};
    if (image.width() == width && image.height() == height)
        return image;
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QRectF fittingSizeToBounds(const QRectF &bounds, const QSizeF &size)
{
    if (bounds.width() <= 0 || bounds.height() <= 0 || size.width() <= 0 || size.height() <= 0)
        return {};
    QSizeF fitted;
    // The side that runs out first decides the scale. Bounds 200 x 100 with size 400 x 100: 2 <=
    // 4, so the width fills and the result is 200 x 50 at (0, 25).
    if (bounds.width() / bounds.height() <= size.width() / size.height())
        fitted = QSizeF(bounds.width(), bounds.width() * size.height() / size.width());
    else
        fitted = QSizeF(bounds.height() * size.width() / size.height(), bounds.height());
    return QRectF(QPointF((bounds.width() - fitted.width()) / 2, (bounds.height() - fitted.height()) / 2), fitted);
}

QImage cropImage(const QImage &image, const QRectF &rect)
{
    if (image.isNull())
        return {};
    const QRectF whole(0, 0, image.width(), image.height());
    const QRectF inside = rect.intersected(whole);
    if (inside.isEmpty())
        return {};
    // Whole pixels, y turned down for QImage.
    const int x = int(std::floor(inside.x()));
    const int y = int(std::floor(inside.y()));
    // A sliver narrower than half a pixel would round to 0, so at least one pixel is kept.
    const int w = std::max(1, int(std::lround(inside.width())));
    const int h = std::max(1, int(std::lround(inside.height())));
    // The bottom-left origin is turned into QImage's top-left one: in an image 100 high, y 10 and
    // height 20 start at row 70.
    return image.copy(QRect(x, image.height() - y - h, w, h).intersected(image.rect()));
}
