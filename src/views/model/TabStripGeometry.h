#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Geometry of the tab strip and its sliding indicator. An index of "none" is an empty optional.
namespace TabStripGeometry {

// Equal tabs across the strip from x 0, full height, y 0.
QList<QRectF> tabRects(int count, const QSizeF &bounds);
// The first tab that holds the point, or -1.
int tabAt(const QList<QRectF> &rects, const QPointF &point);

// The indicator's stored index for a requested one: itself when below the option count, else the
// last option, or none when there are no options.
std::optional<int> clampedIndex(int requested, int optionsAmount);
// The moving bar's frame inside the indicator's bounds; none for no index or one out of range.
std::optional<QRectF> indicatorBarFrame(std::optional<int> index, int optionsAmount, const QRectF &bounds);
// The indicator's band across the strip's bottom edge (y down): at least 2 points high.
QRectF indicatorBand(const QRectF &stripBounds, qreal indicatorHeight);

} // namespace TabStripGeometry
