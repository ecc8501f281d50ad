/*
 * Keeps a gradient as colour stops sorted by position and blends between neighbours, either in RGB
 * or through hue, saturation and value. The presets and the public modifiers build new gradients
 * and leave the one they start from unchanged; addElement maintains the order that evaluate relies
 * on. To paint, qtStops turns the stops into Qt's form, sampling colorAtPosition when the blending
 * is not linear. fillRect combines those stops with the axis from axisForRect, while
 * radialFillRect spreads them out from the centre.
 */
#include "CTGradient.h"

#include "IM_Logger.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>

namespace {

CTGradientElement element(const QColor &c, float position)
{
    const QColor rgb = c.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF(), position};
}

CTGradient fromGreys(std::initializer_list<std::pair<float, float>> stops)
{
    CTGradient g;
    for (auto [grey, pos] : stops)
        g = g.addColorStop(QColor::fromRgbF(grey, grey, grey), pos);
    return g;
}

CTGradient fromRgb(std::initializer_list<std::tuple<float, float, float, float>> stops)
{
    CTGradient g;
    for (auto [r, gr, b, pos] : stops)
        g = g.addColorStop(QColor::fromRgbF(r, gr, b), pos);
    return g;
}

} // namespace

CTGradient CTGradient::gradientWithBeginningColor(const QColor &begin, const QColor &end)
{
    return CTGradient().addColorStop(begin, 0).addColorStop(end, 1);
}

CTGradient CTGradient::aquaSelectedGradient()
{
    return fromRgb(
        {{0.58f, 0.86f, 0.98f, 0}, {0.42f, 0.68f, 0.90f, 0.5f}, {0.64f, 0.80f, 0.94f, 0.5f}, {0.56f, 0.70f, 0.90f, 1}});
}

CTGradient CTGradient::aquaNormalGradient()
{
    // Two stops share position 0.5, and their order matters: evaluate returns grey 0.83 at 0.5
    // itself and blends from 0.95 to 0.92 beyond it.
    return fromGreys({{0.95f, 0}, {0.83f, 0.5f}, {0.95f, 0.5f}, {0.92f, 1}});
}

CTGradient CTGradient::aquaPressedGradient()
{
    return fromGreys({{0.80f, 0}, {0.64f, 0.5f}, {0.80f, 0.5f}, {0.77f, 1}});
}

CTGradient CTGradient::unifiedSelectedGradient()
{
    return fromGreys({{0.85f, 0}, {0.95f, 1}});
}

CTGradient CTGradient::unifiedNormalGradient()
{
    return fromGreys({{0.75f, 0}, {0.90f, 1}});
}

CTGradient CTGradient::unifiedPressedGradient()
{
    return fromGreys({{0.60f, 0}, {0.75f, 1}});
}

CTGradient CTGradient::unifiedDarkGradient()
{
    return fromGreys({{0.68f, 0}, {0.83f, 1}});
}

CTGradient CTGradient::sourceListSelectedGradient()
{
    return fromRgb({{0.06f, 0.37f, 0.85f, 0}, {0.30f, 0.60f, 0.92f, 1}});
}

CTGradient CTGradient::sourceListUnselectedGradient()
{
    return fromGreys({{0.43f, 0}, {0.60f, 1}});
}

CTGradient CTGradient::rainbowGradient()
{
    // The hues are 0 and about 272, so chromatic blending climbs from red through yellow, green
    // and blue to violet, where RGB blending would mix the two ends directly.
    return fromRgb({{1, 0, 0, 0}, {0.54f, 0, 1, 1}}).gradientWithBlendingMode(Chromatic);
}

// Builds bright lines on a near-black ground, using three stops for a line. The first has its peak
// at 0.145 with hue 22, and dark stops at 0.135 and 0.155 with hues 20.2 and 23.8.
CTGradient CTGradient::hydrogenSpectrumGradient()
{
    CTGradient g;
    g.mode_ = Chromatic;
    const float lines[][3] = {{22, 0.145f, 0.01f}, {200, 0.71f, 0.008f}, {253, 0.885f, 0.005f}, {275, 0.965f, 0.003f}};
    for (const auto &l : lines) {
        const float hue = l[0], pos = l[1], width = l[2];
        auto stop = [&](float h, float v, float p) {
            CTGradientElement e = hsvToRgb({h, 1, v, 1});
            e.position = p;
            g.addElement(e);
        };
        // The value is slightly above zero because pure black has no hue or saturation to recover
        // when evaluate converts the stop back from RGB.
        stop(hue - 180 * width, 0.001f, pos - width);
        stop(hue, 1, pos);
        stop(hue + 180 * width, 0.001f, pos + width);
    }
    return g;
}

// Inserts after any stops at the same position, so the list stays sorted and equal positions keep
// the order in which they were added.
void CTGradient::addElement(const CTGradientElement &e)
{
    auto it = elements_.begin();
    while (it != elements_.end() && it->position <= e.position)
        ++it;
    elements_.insert(it, e);
}

CTGradient CTGradient::gradientWithAlphaComponent(float alpha) const
{
    CTGradient g;
    for (CTGradientElement e : elements_) {
        e.alpha = alpha;
        g.addElement(e);
    }
    return g;
}

CTGradient CTGradient::gradientWithBlendingMode(int mode) const
{
    CTGradient g = *this;
    g.mode_ = mode;
    return g;
}

CTGradient CTGradient::addColorStop(const QColor &color, float position) const
{
    CTGradient g = *this;
    g.addElement(element(color, position));
    return g;
}

std::optional<CTGradient> CTGradient::removeColorStopAtPosition(float position) const
{
    // The comparison is exact, so the caller must pass the same float the stop was added with. Of
    // several stops at one position only the first is removed.
    for (size_t i = 0; i < elements_.size(); ++i)
        if (elements_[i].position == position) {
            CTGradient g = *this;
            g.elements_.erase(g.elements_.begin() + long(i));
            return g;
        }
    IM_Logger::error(QStringLiteral("-[CTGradient removeColorStopAtPosition:]: no such colorStop at position (%1)")
                         .arg(double(position), 0, 'f', 6));
    return std::nullopt;
}

std::optional<CTGradient> CTGradient::removeColorStopAtIndex(unsigned index) const
{
    // An index out of range is logged and yields no gradient, whereas colorStopAtIndex returns
    // nothing without logging.
    if (index >= elements_.size()) {
        IM_Logger::error(QStringLiteral("-[CTGradient removeColorStopAtIndex:]: index (%1) beyond bounds").arg(index));
        return std::nullopt;
    }
    CTGradient g = *this;
    g.elements_.erase(g.elements_.begin() + index);
    return g;
}

std::optional<QColor> CTGradient::colorStopAtIndex(unsigned index) const
{
    if (index >= elements_.size())
        return std::nullopt;
    const auto &e = elements_[index];
    return QColor::fromRgbF(e.red, e.green, e.blue, e.alpha);
}

// Hue is in degrees and stays NaN for greys, which evaluate tests for. Saturation is set to 0 for
// black to avoid dividing by zero. For (1, 0, 0.5) red is the maximum and green is below blue, so
// the hue is -30 + 360 = 330.
CTGradient::HSV CTGradient::rgbToHsv(float r, float g, float b, float a)
{
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    HSV out {std::nanf(""), mx == 0 ? 0.f : 1 - mn / mx, mx, a};
    if (mx != mn) {
        const float d = mx - mn;
        if (mx == r)
            out.hue = 60 * (g - b) / d + (g < b ? 360.f : 0.f);
        else if (mx == g)
            out.hue = 60 * (b - r) / d + 120;
        else
            out.hue = 60 * (r - g) / d + 240;
    }
    return out;
}

CTGradientElement CTGradient::hsvToRgb(const HSV &c)
{
    // The full circle is 360 degrees: a hue of 360 or more wraps to red again.
    float hue = std::fmod(c.hue, 360.f);
    // fmod keeps the sign of its argument, so negative hues still have to be moved up by a full
    // circle.
    if (hue < 0)
        hue += 360;
    const float h = hue / 60;
    // Adding 360 to a tiny negative hue can round to exactly 360; the remainder then maps sector 6
    // back to 0.
    const int i = int(std::floor(h)) % 6;
    const float f = h - std::floor(h);
    const float v = c.value, s = c.saturation;
    // These are the falling and rising channel levels within a sector. Hue 90 at full saturation
    // and value gives sector 1 and f 0.5, so q is 0.5 and the colour is (0.5, 1, 0).
    const float p = v * (1 - s), q = v * (1 - s * f), u = v * (1 - s * (1 - f));
    float r, g, b;
    switch (i) {
    case 0:
        r = v, g = u, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = u;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = u, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
    return {r, g, b, c.alpha, 0};
}

// Finds the pair of stops around p and blends them. An empty gradient is opaque white, and
// positions outside the stops take the nearest end colour.
CTGradientElement CTGradient::evaluate(float p) const
{
    if (elements_.empty())
        return {1, 1, 1, 1, 0};
    size_t ia = 0;
    while (ia + 1 < elements_.size() && p > elements_[ia + 1].position)
        ++ia;
    const CTGradientElement &a = elements_[ia];
    const CTGradientElement &b = ia + 1 < elements_.size() ? elements_[ia + 1] : a;
    // These two returns also protect the division below: when both stops share a position, one of
    // them applies.
    if (p <= a.position)
        return a;
    if (p >= b.position)
        return b;
    const float t = (p - a.position) / (b.position - a.position);
    auto lerp = [t](float x, float y) { return x + t * (y - x); };
    if (mode_ == Linear)
        return {lerp(a.red, b.red), lerp(a.green, b.green), lerp(a.blue, b.blue), lerp(a.alpha, b.alpha), p};
    HSV ha = rgbToHsv(a.red, a.green, a.blue, a.alpha);
    HSV hb = rgbToHsv(b.red, b.green, b.blue, b.alpha);
    // A grey end borrows the other end's hue, so the blend changes saturation without sweeping
    // through unrelated colours; between two greys the choice of 0 has no visible effect.
    if (std::isnan(ha.hue) && std::isnan(hb.hue))
        ha.hue = hb.hue = 0;
    else if (std::isnan(ha.hue))
        ha.hue = hb.hue;
    else if (std::isnan(hb.hue))
        hb.hue = ha.hue;
    // Chromatic blending only lets the hue rise and the inverse only lets it fall. From 300 to 60
    // the chromatic end becomes 420, so the midpoint is 360, which hsvToRgb wraps to red.
    if (mode_ == Chromatic && ha.hue > hb.hue)
        hb.hue += 360;
    else if (mode_ == InverseChromatic && hb.hue > ha.hue)
        ha.hue += 360;
    CTGradientElement out = hsvToRgb(
        {lerp(ha.hue, hb.hue), lerp(ha.saturation, hb.saturation), lerp(ha.value, hb.value), lerp(ha.alpha, hb.alpha)});
    // hsvToRgb sets the position to 0, so the requested one is filled in here.
    out.position = p;
    return out;
}

QColor CTGradient::colorAtPosition(float position) const
{
    const CTGradientElement e = evaluate(position);
    return QColor::fromRgbF(std::clamp(e.red, 0.f, 1.f), std::clamp(e.green, 0.f, 1.f), std::clamp(e.blue, 0.f, 1.f),
                            std::clamp(e.alpha, 0.f, 1.f));
}

// Returns the start and end of the colour axis, with angles anticlockwise in y-up coordinates. For
// a slanted axis the length works out to w x |cos| + h x |sin|, so the end colours fall exactly on
// two opposite corners. A 100 x 50 rectangle at 45 degrees has an axis from (12.5, -12.5) to
// (87.5, 62.5).
std::pair<QPointF, QPointF> CTGradient::axisForRect(const QRectF &rect, float angle)
{
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    if (angle == 0)
        return {QPointF(x, y), QPointF(x + w, y)};
    if (angle == 90)
        return {QPointF(x, y), QPointF(x, y + h)};
    const float r = float(angle * M_PI / 180);
    qreal dx, dy;
    if (std::fabs(std::tan(r)) <= 1) {
        const qreal L = w / std::fabs(std::cos(r)) + std::fabs(std::sin(r)) * (h - std::fabs(std::tan(r)) * w);
        dx = std::cos(r) * L / 2;
        dy = std::sin(r) * L / 2;
    } else {
        // Steep axes are measured from the vertical instead, which avoids dividing by a cosine
        // near zero; the resulting length follows the same formula.
        const qreal rp = r - M_PI / 2;
        const qreal L = h / std::fabs(std::cos(rp)) + std::fabs(std::sin(rp)) * (w - std::fabs(std::tan(rp)) * h);
        dx = -std::sin(rp) * L / 2;
        dy = std::cos(rp) * L / 2;
    }
    const QPointF c(x + w / 2, y + h / 2);
    return {c - QPointF(dx, dy), c + QPointF(dx, dy)};
}

namespace {

// The gradient as Qt stops: the stops themselves for linear blending, a fine sampling otherwise.
QGradientStops qtStops(const CTGradient &g)
{
    QGradientStops stops;
    if (g.blendingMode() == CTGradient::Linear && !g.elements().empty()) {
        const auto &e = g.elements();
        // Explicit stops at 0 and 1 repeat the outermost colours when the gradient's own stops do
        // not reach the ends.
        if (e.front().position > 0)
            stops.append({0, g.colorAtPosition(0)});
        for (const auto &s : e)
            stops.append({std::clamp<qreal>(s.position, 0, 1), QColor::fromRgbF(s.red, s.green, s.blue, s.alpha)});
        if (e.back().position < 1)
            stops.append({1, g.colorAtPosition(1)});
        return stops;
    }
    // Qt cannot blend through hue, so 65 evenly spaced samples stand for the curve. An empty
    // gradient also comes here and yields white throughout.
    for (int i = 0; i <= 64; ++i)
        stops.append({i / 64.0, g.colorAtPosition(float(i) / 64)});
    return stops;
}

} // namespace

void CTGradient::fillRect(QPainter &painter, const QRectF &rect, float angle) const
{
    // The axis is worked out with y up inside the rectangle and then turned into the painter's y down.
    const auto [a, b] = axisForRect(QRectF(0, 0, rect.width(), rect.height()), angle);
    // Height 0 maps to the bottom edge of the rectangle, so an angle of 90 runs from bottom to top
    // on screen.
    auto toPainter = [&](const QPointF &p) { return QPointF(rect.x() + p.x(), rect.y() + rect.height() - p.y()); };
    QLinearGradient g(toPainter(a), toPainter(b));
    g.setStops(qtStops(*this));
    painter.save();
    // Intersecting narrows the caller's clip rather than replacing it, and restore brings the
    // caller's clip back.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, g);
    painter.restore();
}

void CTGradient::radialFillRect(QPainter &painter, const QRectF &rect) const
{
    const QPointF c = rect.center();
    // The radius is half the longer side, and Qt continues the last colour beyond it. In a 100 x
    // 40 rectangle the radius is 50, so the corners, about 54 from the centre, have the end
    // colour.
    QRadialGradient g(c, std::max(rect.width(), rect.height()) / 2, c, 1.0);
    g.setStops(qtStops(*this));
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, g);
    painter.restore();
}
