#pragma once

#include <QList>
#include <QString>

// The picture of a trim whose video may be copied but for the cuts: the whole groups of pictures
// inside each section go to the output as they are, and only the frames from a cut to the next
// keyframe (and from the last keyframe before an out point to that point) are encoded again, with
// the stream's own codec, profile, level, pixel format, size and time base. SmartCutFeeder writes
// the joined picture (with the sound copied along, if any) into a pipe that the worker reads and
// copies; the builder leaves a placeholder at `argumentIndex`, which the task replaces by the
// pipe's name.
struct SmartCutInput
{
    struct Section
    {
        double start = 0; // seconds from the start of the source file
        double length = 0;
    };

    int argumentIndex = -1;
    QString sourcePath;
    int streamIndex = -1; // the video stream in the file; -1: the file's main one
    int audioStreamIndex = -1; // a sound stream copied along, cut at its packets; -1: none
    QList<Section> sections; // in output order
    // False: the input carries only the sound of the sections, laid as the picture's copied sound
    // is, for a picture the worker encodes. Each section is then the stretch of the picture it keeps,
    // from its first frame to the one after its last.
    bool pictureCopied = true;

    static QString placeholder() { return QStringLiteral("pipe:smartcut"); }
};
