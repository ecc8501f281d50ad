#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>

// Thumbnails and plain images.
namespace Extend {

// The centred part of a source that fills a target of another aspect (y up; symmetric, so the same
// rectangle in y-down terms).
QRectF squareThumbnailSourceRect(const QSizeF &source, const QSizeF &target);
// The image centre-cropped to fill the size (100 x 100 unless both sides are positive); null for a
// null image.
QImage prepareSquareThumbnail(const QImage &image, QSize size);
// The image fitted whole inside the size (default 100 x 100), centred on black.
QImage prepareThumbnail(const QImage &image, QSize size);
// The centre-cropped image with a mask image drawn over it.
QImage compositeThumbnail(const QImage &image, const QSize &size, const QImage &mask);
// A size (64 x 64 for an empty size) filled with a colour (white when invalid).
QImage generatePureColorImage(const QColor &color, QSize size);
// A rounded rectangle (radius 2) of the colour with the icon at its own size at x 8, centred vertically.
QImage generateBgImage(const QColor &color, const QImage &icon, const QSize &size);
// A line of the colour (black when invalid) one point above the bottom, across the width (110 x 35
// for an empty size).
QImage generateSingleLineImage(const QColor &color, QSize size);

} // namespace Extend
