#pragma once

#include <QColor>

// Colour blends of the platform colour class and colour contrast, on plain colours.
namespace ColorMath {

// The colour moved toward white (highlight) or black (shadow) by level (0..1), alpha kept.
QColor highlightWithLevel(const QColor &color, qreal level);
QColor shadowWithLevel(const QColor &color, qreal level);
// The colour with another alpha.
QColor withAlphaComponent(const QColor &color, qreal alpha);

// The WCAG 2 relative luminance of a colour (alpha ignored) and the contrast ratio of two colours
// (1 to 21, the same either way round).
qreal relativeLuminance(const QColor &color);
qreal contrastRatio(const QColor &a, const QColor &b);

} // namespace ColorMath
