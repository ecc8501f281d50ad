#pragma once

#include <QImage>
#include <QRectF>

namespace Crop {

// A new image of rect's size holding that rectangle of the image (rect in points, y up), copied at full
// opacity; parts outside the image stay clear.
QImage imageFromRect(const QImage &image, const QRectF &rect);

} // namespace Crop
