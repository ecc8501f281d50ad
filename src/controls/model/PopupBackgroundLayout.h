#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The pop-up background view's layout, y up (the view is unflipped).
namespace PopupBackgroundLayout {

// Tiles of an image from the bottom-left corner, rows upward, tiles rightward, each at full size (the
// last ones may reach past the bounds). Nothing for an image with no width or height.
QList<QRectF> tiles(const QRectF &bounds, const QSizeF &tile);

// The inserted picture: centred, 25 points above the centre (integral).
QRectF insertedImageFrame(const QRectF &bounds, const QSizeF &image);
// The camera pop-up: centred across, its bottom 25 points above the picture's bottom.
QPointF buttonOrigin(const QRectF &bounds, const QSizeF &image, qreal buttonWidth);

// A camera's menu title: vendor, a blank and product; the product alone without a vendor.
QString cameraTitle(const QString &vendorName, const QString &productName);

} // namespace PopupBackgroundLayout
