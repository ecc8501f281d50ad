#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <memory>

// Where the worker may seek a source whose container it seeks by guessing (a transport or program
// stream), so that what it decodes from there holds every picture from a given time on.
//
// Such a container has no index: ffmpeg's seek lands on a packet by its time, and the decoder then
// drops every picture up to the next key frame. With key frames far apart (an encoder's default is
// one in 10 s) that is the first key frame after the point asked for, so a cut starting before it
// loses its start, and one with no later key frame loses everything. The worker is therefore sought
// to a point from which the first key frame read lies at or before the cut, found by making the very
// seek it makes (the same library, the same file) and reading on to that key frame; the cut itself
// is then made exactly by the worker's filters.
class SourceSeek
{
public:
    struct Request
    {
        QString path;
        int streamIndex = -1; // the picture stream decoded; -1: the file's main picture
        double start = 0; // seconds on the file's time line (from the file's earliest time)
        double lead = 0; // seconds the seek is first tried ahead of start
    };

    struct Found
    {
        QString path;
        double start = 0;
        double seek = 0; // seconds on the file's time line to seek to; 0: read from the beginning
    };

    // For each request, in order: the latest of start - lead, start - 2 lead, start - 4 lead... from
    // which the first key frame of the picture lies at or before start, or 0 when none does. A file
    // that cannot be read keeps start - lead (the worker fails on it or finds what it can). Reads the
    // files: not on the main thread. `stop` ends the search early (the rest keep start - lead).
    static QList<Found> find(const QList<Request> &requests, std::shared_ptr<const std::atomic<bool>> stop = {});

    // The seek found for a piece of `path` starting at `start`, or none.
    static const Found *lookUp(const QList<Found> &found, const QString &path, double start);
};
