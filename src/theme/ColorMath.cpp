#include "ColorMath.h"

#include <algorithm>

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

} // namespace ColorMath
