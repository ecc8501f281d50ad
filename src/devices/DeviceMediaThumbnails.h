#pragma once

#include <QSize>
#include <QString>

#include <functional>

class ZQMediaNode;

// Pictures of the media on phones and cards for the lists that show them: the device's own thumbnail
// call (a frame of the file read through the device), the frame made by the probing engine. The
// picture file is the cache.
namespace DeviceMediaThumbnails {

// Gives the device layer its frame maker (once; any thread).
void installFrameMaker();
// Asks the node's device object for a picture of size written to picturePath and waits for it;
// whether the picture is there. stopped (may be empty) is asked while waiting: when it answers true the
// device's work is cancelled and the answer is false. Blocking: off the main thread.
bool fetch(const ZQMediaNode &node, const QString &picturePath, const QSize &size = QSize(200, 200),
           const std::function<bool()> &stopped = {});

} // namespace DeviceMediaThumbnails
