#pragma once

#include <QString>

// The picture of a 2D-to-3D conversion: decoded from the source in this process, brought to the
// output's picture by `filters`, turned into a stereo picture and read by the worker as raw I420
// frames from a pipe (see StereoFrameFeeder). The builder leaves a placeholder at `argumentIndex`
// of the job's arguments; the task puts the pipe's name there when it starts the worker.
struct StereoInput
{
    int argumentIndex = -1;
    QString sourcePath;
    int streamIndex = -1; // the video stream in the file; -1: the file's main one
    double start = 0; // seconds into the source where the output starts
    double seekTo = -1; // where the source is sought to, at or before start (see SourceSeek); below 0: start
    double length = 0; // seconds of output; 0: to the end of the source
    QString filters; // the picture chain from the decoded source to the output (empty: none)
    int width = 0; // the output's picture, which the raw frames have
    int height = 0;
    QString rate; // frames per second as ffmpeg reads it ("30000/1001")
    int layout = 0; // StereoLayout::Kind
    int offset = 0; // the record's 3D offset, handed to the 2D-to-3D engine

    static QString placeholder() { return QStringLiteral("pipe:stereo"); }
};
