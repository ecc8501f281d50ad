#pragma once

#include <QList>
#include <QString>

// One input of a conversion that the worker reads from a pipe fed with a DVD title's data (see
// DVDTitleFeeder). The builder leaves a placeholder at `argumentIndex` of the job's arguments; the
// task puts the pipe's name there when it starts the worker.
struct DVDTitleInput
{
    int argumentIndex = -1;
    QString discPath; // the disc's folder or image
    int title = 0;
    double start = 0; // seconds of the title where the fed chapters start
    double length = 0; // seconds of the title fed; 0: the whole title
    QList<int> subpictureIds; // subpicture streams the worker keeps, named to it from the start

    static QString placeholder() { return QStringLiteral("pipe:dvd"); }
};
