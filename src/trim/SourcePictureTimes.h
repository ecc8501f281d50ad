#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

// The times a source's pictures start at, read from its file: the frames the trim window steps over.
// A clip of a variable frame rate (a phone's, a screen recorder's) has frames of several lengths, which
// no rate describes.
namespace SourcePictureTimes {

struct Request
{
    QString path;
    int streamIndex = -1; // the picture stream as FFmpeg numbers it; -1: the file's main one
    // Where the time line starts on the file's clock (seconds): its first picture.
    double fileStart = 0;
    // The stream's average rate as probed (0 unknown): a check that each picture read is a frame,
    // not a field coded on its own.
    double frameRate = 0;
};

// The start of every picture shown, in seconds on the time line, ascending: pictures the container
// marks as not shown (before an edit list's start) are left out. Empty when the file cannot be read,
// holds fewer than two pictures, a picture has no time of its own, the pictures are fields, or stop is
// set. Reads the whole stream's packets (not their pictures): call it off the main thread. The last
// few files read are kept, and one read again unchanged (its size and time) is not read again; safe
// from any thread.
std::vector<double> read(const Request &request, const std::shared_ptr<const std::atomic<bool>> &stop);

} // namespace SourcePictureTimes
