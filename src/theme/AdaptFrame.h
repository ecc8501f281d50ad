#pragma once

#include <QRectF>
#include <QSizeF>

// Fitting a view's frame to its content ("frame to fit"), as pure geometry. Alignment: 0 keeps the
// left edge, 1 keeps the right edge, 2 keeps the centre; any other value keeps the left edge. The
// vertical position never changes. Works the same in y-up and y-down coordinates.
namespace AdaptFrame {

// With noLessThanOriginalPadding set, the width stays unless padding is larger than half of
// (current width - fitting width), in which case it becomes fitting width + 2 x padding, and the height
// stays. With it clear, the size becomes the fitting size and padding is not used.
QRectF frameToFitWithAlign(const QRectF &frame, const QSizeF &fittingSize, int align, qreal padding,
                           bool noLessThanOriginalPadding = true);

// The frame moved so that its right edge is at x (width and y kept).
QRectF setMaxX(const QRectF &frame, qreal x);

// A rectangle of size centred on host: origin = host origin + half of (host size - size), each half
// truncated to a whole number (integer division of the truncated difference).
QRectF centerRect(const QSizeF &size, const QRectF &host);

} // namespace AdaptFrame
