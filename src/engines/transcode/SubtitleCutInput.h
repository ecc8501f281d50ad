#pragma once

#include <QList>
#include <QString>

// One text subtitle track of a trimmed source, cut like its picture: the cues (or the parts of them)
// that lie inside each section, each moved to where its section lies in the output. SubtitleCutFeeder
// writes them as WebVTT into a pipe that the worker reads as an input of its own; the builder leaves
// a placeholder at `argumentIndex`, which the task replaces by the pipe's name.
struct SubtitleCutInput
{
    struct Section
    {
        double start = 0; // seconds on the file's time line (from its earliest timestamp)
        double end = 0;
        double outputStart = 0; // where the section starts in the output
    };

    int argumentIndex = -1;
    QString sourcePath;
    // Seconds: where the file's time line (the sections') starts on its container's clock, as the
    // file's probe found it once every stream was known. The feeder, which reads one track, never
    // learns it from its own opening of the file, and taking 0 there would move every cue.
    double fileStart = 0;
    int streamIndex = -1; // the subtitle stream in the file
    QList<Section> sections; // in output order

    static QString placeholder() { return QStringLiteral("pipe:subtitlecut"); }
};
