#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>

// Pictures for the image converter's tests, made in the test.
namespace ImageFixtures {

// An upright picture in four coloured quarters: red top left, green top right, blue bottom left,
// white bottom right.
QImage quarters(int width, int height);
// The pixels a file stores for an upright picture under an orientation tag (1 to 8), built from the
// tag's definition (which edge the first stored row and column are).
QImage storedForOrientation(const QImage &upright, int orientation);
// Writes a JPEG of the stored pixels with an orientation tag. False on failure.
bool writeJpegWithOrientation(const QImage &upright, int orientation, const QString &path);
// The colour at (x, y) is within tolerance of expected on each channel.
bool near(QColor actual, QColor expected, int tolerance = 60);
// Runs the event loop until done() or the time is up; answers done().
bool waitFor(const std::function<bool()> &done, int milliseconds = 20000);

} // namespace ImageFixtures
