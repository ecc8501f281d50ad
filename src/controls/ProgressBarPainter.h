#pragma once

#include <QImage>
#include <QPainter>
#include <QSizeF>

// Paints the three-part progress bar of ProgressGeometry::threePartBar with a track and a fill image.
namespace ProgressBarPainter {

void draw(QPainter &painter, const QSizeF &bounds, const QImage &track, const QImage &fill, qreal cap, qreal fillWidth);

// A rectangle of an image given in points, y up, as the source rectangle of QPainter::drawImage.
QRectF sourceRect(const QImage &image, const QRectF &yUpPoints);

} // namespace ProgressBarPainter
