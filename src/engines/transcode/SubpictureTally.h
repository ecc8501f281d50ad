#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <memory>

// What a picture subtitle track burnt into a picture holds to draw: the subpictures that decode, and
// the damaged ones that do not (a decoder leaves them out). A track with none to draw is burnt as
// nothing: the worker, reading such a track alone, stops before the picture's first frame and fails.
class SubpictureTally
{
public:
    struct Request
    {
        QString path;
        int streamIndex = -1; // the subtitle stream in the file
    };

    struct Found
    {
        QString path;
        int streamIndex = -1;
        bool read = false; // false: the track could not be read, nothing is known of it
        int drawable = 0; // subpictures that decode (clearing ones included)
        int damaged = 0; // packets that decode to nothing
    };

    // For each request, in order. Reads the files: not on the main thread. `stop` ends the reading
    // early (the rest are not read).
    static QList<Found> count(const QList<Request> &requests, std::shared_ptr<const std::atomic<bool>> stop = {});

    // The tally of a track, or none.
    static const Found *lookUp(const QList<Found> &found, const QString &path, int streamIndex);
};
