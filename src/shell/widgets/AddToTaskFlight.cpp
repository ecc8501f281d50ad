#include "AddToTaskFlight.h"

#include <QEasingCurve>

#include <algorithm>

namespace {

// The platform's standard ease-in-ease-out timing: a cubic Bézier through (0.42, 0) and (0.58, 1).
const QEasingCurve &easeInEaseOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

} // namespace

AddToTaskFlight::AddToTaskFlight(const QRectF &from, const QRectF &to)
    : start_(from.center())
    , end_(to.center())
{
}

AddToTaskFlight::Frame AddToTaskFlight::frameAt(qreal time) const
{
    const qreal t = std::clamp<qreal>(time, 0, 1);
    const qreal s = easeInEaseOut().valueForProgress(t);
    // Control points: (end x, start y), then the end itself.
    const QPointF p0 = start_, p1(end_.x(), start_.y()), p2 = end_, p3 = end_;
    const qreal u = 1 - s;
    Frame f;
    f.centre = u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
    f.side = kStartSide + (kEndSide - kStartSide) * t;
    f.opacity = 1 + (kEndOpacity - 1) * t;
    return f;
}
