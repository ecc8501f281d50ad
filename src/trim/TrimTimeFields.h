#pragma once

#include <QString>

// The four time fields of the trim window (hours, minutes, seconds, frames of 40 ms) and the
// arithmetic between them and seconds.
struct TrimTimeFields
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;

    // Splits a time in seconds (a negative time gives negative parts, truncated toward zero).
    static TrimTimeFields fromSeconds(double t);
    // The fields clamped (hours 0..999, minutes and seconds 0..59, frames 0..24) and added up.
    double toSeconds() const;
    // The same in whole milliseconds, counted exactly (a frame is 40 ms).
    qint64 toMs() const;
    // The time of the frame frames away from the one shown at ms (frames of 40 ms; the frame shown is
    // the one that started at or before ms).
    static qint64 stepFrames(qint64 ms, int frames);
    TrimTimeFields clamped() const;
    // "%02d" of each field.
    static QString twoDigits(int value);
};
