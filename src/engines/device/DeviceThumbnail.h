#pragma once

#include "IAsyncTask.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class IAsyncTaskDelegate;

// Pictures of device media: a frame of the file, read through the device, fitted into a size and
// written as a picture file. The picture file is the cache: a request for a picture that exists
// already ends at once. The work runs on a thread of its own, never on the caller's.
//
// The device layer does not decode media: the layer that can installs the frame maker (and the length
// reader that media mounted as files use) once.
namespace DeviceThumbnail {

// Writes a picture of the local media file, fitted into size, to picturePath; false when none could be made.
// time: the moment of the frame in seconds, or < 0 for the usual moment.
using FrameMaker
    = std::function<bool(const QString &mediaFile, const QString &picturePath, const QSize &size, double time)>;
void setFrameMaker(FrameMaker maker);
bool hasFrameMaker();

// Whether the work was told to stop (the list went away, the program ends).
using Stopped = std::function<bool()>;

// What a fetch gives: a local file with the media's content, empty when it cannot be read. partial: only
// the start (and the end) of the file were read, so the frame is taken from the start.
struct Fetched
{
    QString file;
    bool partial = false;
};

// Gives the media's content: the file itself where the device shows it as one, or a copy it makes in
// scratchFolder (a private folder removed afterwards). A fetch watches stopped and gives up when it
// says so.
using Fetch = std::function<Fetched(const QString &scratchFolder, const Stopped &stopped)>;

// Reads length bytes at offset of the device's file (fewer at its end); nothing when it cannot.
using ReadRange = std::function<std::optional<QByteArray>(qint64 offset, qint64 length)>;
// How much of a device file a picture reads: its first bytes, where the first pictures are, and its
// last ones, where a recording that wrote its index last keeps it.
constexpr qint64 HeadBytes = 8 * 1024 * 1024;
constexpr qint64 TailBytes = 2 * 1024 * 1024;
// The reads are whole blocks of this size, from a block's start.
constexpr qint64 ReadBlock = 64 * 1024;
// Writes copyPath as a stand-in of a device file of fileSize bytes (0: unknown, only the head is read):
// the head and the tail at their places, the rest a hole that takes no room. False when a read failed
// or stopped said so; the partial file is then removed.
bool writePartialCopy(const QString &copyPath, qint64 fileSize, const ReadRange &read, const Stopped &stopped);

// Stops the pictures under way and refuses new ones: at the end of the program nothing read from a
// device holds it up. allowAgain() undoes it (tests).
void stopAll();
void allowAgain();
bool isStopped();

// The length in seconds of a local media file, 0 when unknown. Installed like the frame maker;
// without one every length is unknown.
using LengthReader = std::function<double(const QString &mediaFile)>;
void setLengthReader(LengthReader reader);
double lengthOf(const QString &mediaFile);

// The task: the result is empty on success, 0 when no picture could be made. Cancelling it stops the
// fetch.
IAsyncTaskPtr start(const QString &picturePath, const QSize &size, Fetch fetch, IAsyncTaskDelegate *delegate);

} // namespace DeviceThumbnail
