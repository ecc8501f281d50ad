/*
 * Works out the picture's size, opacity, shape and place for a moment from the two rectangles
 * alone; no flight state is kept between calls, so frames can be asked for in any order. frameAt
 * picks the fade phase by time, then separately turns the time into a distance along the curve,
 * which pathPoint makes a position.
 */
#include "TransAnimationFlight.h"

#include <QEasingCurve>

#include <algorithm>

namespace TransAnimationFlight {

namespace {

constexpr double kControlY = 30;

double progress(double t, double begin, double duration)
{
    // The clamp keeps a phase at its end value once its time has passed; duration must not be
    // zero.
    return std::clamp((t - begin) / duration, 0.0, 1.0);
}

double lerp(double a, double b, double k)
{
    return a + (b - a) * k;
}

QSizeF lerp(const QSizeF &a, const QSizeF &b, double k)
{
    return QSizeF(lerp(a.width(), b.width(), k), lerp(a.height(), b.height(), k));
}

// The standard ease-out curve: control points (0, 0) and (0.58, 1).
const QEasingCurve &easeOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

} // namespace

double roundSide(const QRectF &from)
{
    return std::max(0.0, std::min(from.width(), from.height()));
}

QPointF pathPoint(const QRectF &from, const QRectF &to, double u)
{
    const QPointF p0 = from.center(), p3 = to.center();
    const QPointF control((p0.x() + p3.x()) / 2, kControlY);
    const double v = 1 - u;
    // Both inner control points are the same point, so at u = 0.5 the weights are 0.125, 0.375 +
    // 0.375 and 0.125.
    return v * v * v * p0 + 3 * v * v * u * control + 3 * v * u * u * control + u * u * u * p3;
}

Frame frameAt(const QRectF &from, const QRectF &to, double t)
{
    t = std::clamp(t, 0.0, kDuration);
    const double s = roundSide(from);
    const QSizeF square(s, s);
    Frame f;
    if (t < 0.3) {
        const double k = progress(t, 0, 0.3);
        f.size = lerp(from.size(), QSizeF(0, 0), k);
        f.opacity = 1 - k;
        f.round = false;
    } else if (t < 0.6) {
        const double k = progress(t, 0.3, 0.3);
        f.size = lerp(QSizeF(0, 0), square, k);
        f.opacity = k;
        f.round = true;
    } else {
        const double k = progress(t, 0.6, 0.5);
        f.size = lerp(square, QSizeF(0, 0), k);
        f.opacity = 1 - k;
        f.round = true;
    }
    // Until it starts to fly the picture stays where the flight begins.
    const double flown = t < 0.7 ? 0.0 : easeOut().valueForProgress(progress(t, 0.7, 0.5));
    // At t = 1.1 the easing input is (1.1 - 0.7) / 0.5 = 0.8, so the picture has faded out before
    // it reaches T's centre.
    f.position = pathPoint(from, to, flown);
    return f;
}

} // namespace TransAnimationFlight
