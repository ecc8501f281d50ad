#pragma once

#include <QCursor>
#include <QImage>
#include <QPainterPath>

// Cursors drawn from an outline at any angle and size: the double-headed arrows of the rectangle
// editor's corner handles. Needs a QGuiApplication for the cursor itself.
class ESCursors
{
public:
    // A double-headed arrow turned by angle (radians, counter-clockwise), size points long.
    static QCursor straightCursorForAngle(double angle, double size);
    // The horizontal double-headed arrow spanning -1..1 (the angle is applied by the cursor maker).
    static QPainterPath straightCursorBezierPathForAngle(double angle);
    static QCursor cursorForBezierPath(const QPainterPath &path, double angle, double size);
    // The cursor's picture: size * sqrt(2) points square, the outline filled black and stroked white,
    // centred; the hot spot is its centre.
    static QImage cursorImageForBezierPath(const QPainterPath &path, double angle, double size);
};
