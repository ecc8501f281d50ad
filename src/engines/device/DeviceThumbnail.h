#pragma once

#include "IAsyncTask.h"

#include <QSize>
#include <QString>

#include <functional>

class IAsyncTaskDelegate;

// Pictures of device media: a frame of the file, read through the device, fitted into a size and
// written as a picture file. The picture file is the cache: a request for a picture that exists
// already ends at once. The work runs on a thread of its own, never on the caller's.
//
// The device layer does not decode media: the layer that can installs the frame maker (and the length
// reader that media mounted as files use) once.
namespace DeviceThumbnail {

// Writes a picture of the local media file, fitted into size, to picturePath; false when none could be made.
using FrameMaker = std::function<bool(const QString &mediaFile, const QString &picturePath, const QSize &size)>;
void setFrameMaker(FrameMaker maker);
bool hasFrameMaker();

// Gives a local file with the media's content: the file itself where the device shows it as one, or a
// copy it makes in scratchFolder (a private folder removed afterwards); empty when it cannot be read.
using Fetch = std::function<QString(const QString &scratchFolder)>;

// The length in seconds of a local media file, 0 when unknown. Installed like the frame maker;
// without one every length is unknown.
using LengthReader = std::function<double(const QString &mediaFile)>;
void setLengthReader(LengthReader reader);
double lengthOf(const QString &mediaFile);

// The task: the result is empty on success, 0 when no picture could be made.
IAsyncTaskPtr start(const QString &picturePath, const QSize &size, Fetch fetch, IAsyncTaskDelegate *delegate);

} // namespace DeviceThumbnail
