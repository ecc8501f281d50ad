#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Small drawing conveniences shared by the views.
namespace ViewDrawing {

// An image's size in points (slices carry their scale as device pixel ratio).
QSizeF pointSize(const QImage &image);
// Draws the image at its own size with its top left at the point.
void drawImageAt(QPainter &painter, const QPointF &topLeft, const QImage &image, qreal opacity = 1.0);
// A picture of the application's resources by name ("rotation", "select_l", ...); null when unknown.
QImage namedImage(const QString &name);
// Three images over a rectangle: the first and last at their own width (height when vertical),
// stretched across the other way, the middle one stretched between them. Nothing when one is missing.
void drawThreePartImage(QPainter &painter, const QRectF &rect, const QImage &start, const QImage &middle,
                        const QImage &end, bool vertical = false);
// The application font at a pixel size (points are device-independent pixels), optionally bold.
QFont systemFont(qreal pixelSize, bool bold = false);

} // namespace ViewDrawing
