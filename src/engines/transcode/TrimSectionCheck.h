#pragma once

#include <QList>
#include <QString>

// How much of each section of a trim the source really holds. A source cut short or damaged past
// some point may still state its full length, so a section lying past the damage comes out empty
// (or short) while the worker ends without complaint; the output's length alone hides that when the
// other sections make up most of it.
struct TrimSectionCheck
{
    struct Section
    {
        double start = 0; // seconds from the start of the source file
        double length = 0;
    };

    QString sourcePath; // empty: nothing to check
    int streamIndex = -1; // the stream measured (the picture, else the sound); -1: the file's main one
    double fileStart = 0; // seconds: the file's earliest time, where its time line starts
    QList<Section> sections; // in output order

    // Seconds of each section that the source's packets cover, in order; each section whole when the
    // file cannot be opened. Reads the file: not on the main thread.
    QList<double> heldSeconds() const;

    // The note for a conversion of these sections: empty when each holds what was asked (within a
    // frame or so), else the text saying that a section came out empty or much shorter. The
    // sections found short are logged with their numbers and lengths.
    QString note() const;

    // A section holding nothing, or less than four fifths of its length and half a second less, came
    // out short.
    static bool isShort(double held, double asked);
    static QString shortSectionNote();
};
