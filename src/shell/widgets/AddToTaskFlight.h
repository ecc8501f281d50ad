#pragma once

#include <QPointF>
#include <QRectF>

// The course of one picture flown to a toolbar page: it leaves the centre of the start rectangle, bends
// over to the end rectangle's centre (a cubic curve through (end x, start y)), shrinking from 40 to 26
// points and fading from full to 0.2 opacity over 0.8 seconds. Coordinates are those of the window's
// content (y down).
class AddToTaskFlight
{
public:
    static constexpr int kDurationMs = 800;
    static constexpr qreal kStartSide = 40;
    static constexpr qreal kEndSide = 26;
    static constexpr qreal kEndOpacity = 0.2;

    struct Frame
    {
        QPointF centre;
        qreal side = kStartSide;
        qreal opacity = 1;
    };

    AddToTaskFlight(const QRectF &from, const QRectF &to);

    // The frame at a fraction of the flight's time (clamped to 0..1). The position eases in and out;
    // size and opacity change evenly.
    Frame frameAt(qreal time) const;

    QPointF startCentre() const { return start_; }
    QPointF endCentre() const { return end_; }

private:
    QPointF start_;
    QPointF end_;
};
