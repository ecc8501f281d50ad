#pragma once

#include <QList>
#include <QString>

// One subtitle track of a trimmed source, cut like its picture: the cues (or the parts of them) that
// lie inside each section, each moved to where its section lies in the output. SubtitleCutFeeder
// writes a text track's cues as WebVTT, a picture track's packets (subpictures, copied as they are)
// and a styled text track's (ASS, kept as ASS) as Matroska, into a pipe that the worker reads as an input of its own;
// the builder leaves a placeholder at `argumentIndex`, which the task replaces by the pipe's name.
struct SubtitleCutInput
{
    struct Section
    {
        double start = 0; // seconds on the file's time line (from its earliest timestamp)
        double end = 0;
        double outputStart = 0; // where the section starts in the output

        // What of [from, to) on the file's time line lies inside the section, on the output's time
        // line; false when less than a millisecond does (nothing a viewer could read).
        bool place(double from, double to, double *outFrom, double *outTo) const
        {
            const double first = from > start ? from : start;
            const double last = to < end ? to : end;
            if (last - first < 1e-3)
                return false;
            *outFrom = first + outputStart - start;
            *outTo = last + outputStart - start;
            return true;
        }
    };

    int argumentIndex = -1;
    QString sourcePath;
    // Seconds: where the file's time line (the sections') starts on its container's clock, as the
    // file's probe found it once every stream was known. The feeder, which reads one track, never
    // learns it from its own opening of the file, and taking 0 there would move every cue.
    double fileStart = 0;
    int streamIndex = -1; // the subtitle stream in the file
    // A disc title's track: read from the title's cells, the stream known by its id (0x20 up) once its
    // first packet has passed; the title's time line starts at its earliest timestamp as read, as the
    // worker reads the title's pipe, whatever fileStart says.
    QString discPath;
    int title = 0;
    int streamId = -1;
    bool picture = false; // subpictures: their packets are copied, not decoded to text
    // Styled cues (ASS) for a container that keeps them as they are: their packets are copied with
    // the track's styles, each cue keeping its own end (several show at once).
    bool styled = false;
    QList<Section> sections; // in output order

    static QString placeholder() { return QStringLiteral("pipe:subtitlecut"); }
};
