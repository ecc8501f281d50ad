#pragma once

#include <QList>
#include <QtGlobal>

// How a waveform of `count` peaks covering 0 .. endMs is walked when drawn: the time one peak covers,
// and how many peaks make one drawn step (a step is at least two pixels wide). Never zero, so that
// no division by zero can happen however many peaks a short stretch has.
struct WaveformSteps
{
    qint64 perSample = 1; // ms one peak covers
    qint64 perStep = 1; // peaks per drawn step

    static WaveformSteps compute(qint64 endMs, qint64 count, qint64 twoPixelMs);
    // The largest of the peaks first .. first + perStep - 1 that exist (0 when none does).
    static int peakOf(const QList<int> &samples, qint64 first, qint64 perStep);
};
