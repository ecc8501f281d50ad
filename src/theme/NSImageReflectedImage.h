#pragma once

#include <QImage>

namespace BHReflectedImage {

// The image upside down, visible only over the given fraction of its height where a gradient from
// white at half opacity to clear lies: the reflection under a picture.
QImage reflectedImage(const QImage &image, float fraction);

} // namespace BHReflectedImage
