#pragma once

#include "MediaProbe.h"

#include <QImage>
#include <QSize>
#include <QString>

// Decodes one picture of a media file or a DVD title and fits it into a box of a given size (display
// shape kept, black around). Blocking: runs on the thumbnail center's thread. Internal to the probe
// engine.
namespace FrameGrabber {

// time < 0: the default moment. A file without pictures gives its cover picture, else a null image.
QImage grabFile(const QString &path, double time, const QSize &size, const MediaProbe::Limits &limits);
// A picture of a DVD title near time (seconds into the title).
QImage grabDVD(const QString &dvdPath, int title, double time, const QSize &size, const MediaProbe::Limits &limits);

// The default moment for media of this length.
double defaultTime(double length);

// Centres picture on a black canvas of size, scaled to fit with its shape kept.
QImage fitInto(const QImage &picture, const QSize &size);

} // namespace FrameGrabber
