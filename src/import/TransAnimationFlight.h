#pragma once

#include <QPointF>
#include <QRectF>

// One flight of the thumbnail fly-in window as a function of time, in the window's coordinates
// (y down). Over 1.1 s the picture, framed as a rounded rectangle of the start rectangle F, shrinks
// and fades out (0 to 0.3 s); a round picture of side s = min(F's width, F's height) grows and fades in
// (0.3 to 0.6 s), then shrinks and fades out (0.6 to 1.1 s) while it flies, from 0.7 s, along one
// cubic curve from F's centre towards T's, both control points at (the mean of the centres' x, 30
// points below the window's top), with ease-out timing over 0.5 s (cut off where the flight ends).
namespace TransAnimationFlight {

constexpr double kDuration = 1.1;

struct Frame
{
    QSizeF size; // the picture's size, centred on position
    QPointF position;
    double opacity = 1;
    bool round = false; // the round picture rather than the rounded rectangle
};

// The side of the round picture.
double roundSide(const QRectF &from);
// The flight's curve at parameter u (0 at F's centre, 1 at T's).
QPointF pathPoint(const QRectF &from, const QRectF &to, double u);
// The picture at time t seconds (clamped to the flight).
Frame frameAt(const QRectF &from, const QRectF &to, double t);

} // namespace TransAnimationFlight
