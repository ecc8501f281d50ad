#pragma once

#include <QPainterPath>
#include <QRectF>

// Adds a rounded rectangle whose corners are quarter ellipses of radii ovalWidth and ovalHeight (at
// most half the rectangle) to the path, starting at
// the middle of the right edge; a plain rectangle when either oval size is 0.
void addRoundedRectToPath(QPainterPath &path, const QRectF &rect, qreal ovalWidth, qreal ovalHeight);
