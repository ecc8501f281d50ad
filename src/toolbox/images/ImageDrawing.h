#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

// The image operations the converter and its editor share. Every function returns a new image value
// (QImage shares pixels on copy, so "the same image" means the same pixels, no copy made).
//
// Orientations are the image files' orientation values 1 to 8: the turn and mirror that make the
// stored picture upright (6: a quarter turn clockwise, 8: anticlockwise, 2 and 4: horizontal and
// vertical mirror, 5 and 7: a mirror and a quarter turn). Rectangles in image pixels have their
// origin at the bottom left (y up), like the crop rectangle of the editor.

// Rotation codes of rotatedAndFlipedImage: 0 none, 1 a quarter turn anticlockwise, 2 a half turn,
// 3 a quarter turn clockwise. Flip bits: 1 horizontal, 2 vertical (applied after the turn).
QImage rotatedAndFlipedImage(const QImage &image, int rotation, int flip);

// The image turned upright for an orientation; 1 and any unknown value give the image itself.
QImage CGRotatedAndFlipedImage(const QImage &image, int orientation);

// The image stretched to exactly width x height (the aspect ratio is not kept); a null image when the
// size is not positive, too large, or the image is null.
QImage CGResizeImage(const QImage &image, int width, int height);

// size scaled to fit the bounds' size keeping its aspect ratio, centred; the origin is relative to the
// bounds (their own origin is not added). The zero rectangle when either has no area.
QRectF fittingSizeToBounds(const QRectF &bounds, const QSizeF &size);

// The part of the image inside rect (image pixels, y up), as a new image of rect's size. rect is first
// limited to the image; a null image when nothing of it lies inside.
QImage cropImage(const QImage &image, const QRectF &rect);

// The largest image side the converter makes, so that a typed size cannot ask for gigabytes.
inline constexpr int kMaxImageSide = 32768;
