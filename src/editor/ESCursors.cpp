#include "ESCursors.h"

#include <QPainter>
#include <QPixmap>
#include <QTransform>

#include <cmath>

namespace {
constexpr double kSqrt2 = 1.4142135623730951;
}

QPainterPath ESCursors::straightCursorBezierPathForAngle(double angle)
{
    (void)angle;
    // One half of the arrow, then the same half turned half a turn, joined into one outline.
    const QPointF upperHalf[] = {{0.475, 0.525}, {0.475, 0.18}, {-0.475, 0.18}, {-0.475, 0.525}, {-1, 0}};
    QPainterPath path;
    path.moveTo(1, 0);
    for (const QPointF &p : upperHalf)
        path.lineTo(p);
    for (const QPointF &p : upperHalf)
        path.lineTo(-p);
    path.closeSubpath();
    return path;
}

QImage ESCursors::cursorImageForBezierPath(const QPainterPath &path, double angle, double size)
{
    const double c = size * kSqrt2 / 2;
    const int side = int(std::ceil(size * kSqrt2));
    // The outline is in y-up units; the image is y down, so the turn is mirrored.
    QTransform t;
    t.translate(c + 0.65, c + 0.65);
    t.scale(size / 2, -size / 2);
    t.rotateRadians(angle);
    const QPainterPath placed = t.map(path);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(placed, Qt::black);
    painter.strokePath(placed, QPen(Qt::white, 1));
    return image;
}

QCursor ESCursors::cursorForBezierPath(const QPainterPath &path, double angle, double size)
{
    const double c = size * kSqrt2 / 2;
    return QCursor(QPixmap::fromImage(cursorImageForBezierPath(path, angle, size)), int(c), int(c));
}

QCursor ESCursors::straightCursorForAngle(double angle, double size)
{
    return cursorForBezierPath(straightCursorBezierPathForAngle(angle), angle, size);
}
