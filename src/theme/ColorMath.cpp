#include "ColorMath.h"

#include <algorithm>
#include <cmath>

namespace ColorMath {

namespace {

QColor blend(const QColor &c, const QColor &towards, qreal level)
{
    level = std::clamp<qreal>(level, 0, 1);
    const QColor a = c.toRgb();
    const QColor b = towards.toRgb();
    QColor out = QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * level),
                                  float(a.greenF() + (b.greenF() - a.greenF()) * level),
                                  float(a.blueF() + (b.blueF() - a.blueF()) * level));
    out.setAlphaF(a.alphaF());
    return out;
}

qreal linear(qreal channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

QColor highlightWithLevel(const QColor &color, qreal level)
{
    return blend(color, Qt::white, level);
}

QColor shadowWithLevel(const QColor &color, qreal level)
{
    return blend(color, Qt::black, level);
}

QColor withAlphaComponent(const QColor &color, qreal alpha)
{
    QColor c = color;
    c.setAlphaF(float(std::clamp<qreal>(alpha, 0, 1)));
    return c;
}

qreal relativeLuminance(const QColor &color)
{
    const QColor c = color.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

qreal contrastRatio(const QColor &a, const QColor &b)
{
    const qreal la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace ColorMath
