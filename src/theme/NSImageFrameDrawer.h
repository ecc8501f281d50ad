#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

// Framed thumbnails of an image.
namespace FrameDrawer {

// The part of a source image (y up) shown inside a rounded frame of size with a border: the whole
// source, except for a source taller than wide, where a centred horizontal band of the full width is
// taken whose height matches the frame's inner aspect.
QRectF roundRectSourceRect(const QSizeF &source, const QSizeF &size, uint borderWidth);
// A white rounded rectangle (radius 5) with a grey outline, the picture drawn inside the border.
QImage imageWithRoundRectSize(const QImage &source, const QSize &size, uint borderWidth);
// A white oval with a grey outline, the picture centre-cropped to fill it inside a white ring of the
// border's width.
QImage imageWithRoundSize(const QImage &source, const QSize &size, uint borderWidth);

} // namespace FrameDrawer
