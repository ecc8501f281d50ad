#pragma once

#include <QColor>

// Colour blends of the platform colour class, on plain colours.
namespace ColorMath {

// The colour moved toward white (highlight) or black (shadow) by level (0..1), alpha kept.
QColor highlightWithLevel(const QColor &color, qreal level);
QColor shadowWithLevel(const QColor &color, qreal level);
// The colour with another alpha.
QColor withAlphaComponent(const QColor &color, qreal alpha);

} // namespace ColorMath
