/*
 * Works out how coarsely to walk a waveform's peaks and finds the highest peak of each stretch.
 */
#include "WaveformSteps.h"

#include <algorithm>

WaveformSteps WaveformSteps::compute(qint64 endMs, qint64 count, qint64 twoPixelMs)
{
    WaveformSteps steps;
    steps.perSample = count > 0 ? std::max<qint64>(1, endMs / count) : 1;
    const qint64 step = std::max(steps.perSample, std::max<qint64>(1, twoPixelMs));
    // Rounded down: 10000 ms in 1000 peaks with twoPixelMs 35 gives 10 ms per peak and 3 peaks per
    // step.
    steps.perStep = std::max<qint64>(1, step / steps.perSample);
    return steps;
}

int WaveformSteps::peakOf(const QList<int> &samples, qint64 first, qint64 perStep)
{
    int peak = 0;
    const qint64 end = std::min<qint64>(samples.size(), first + perStep);
    for (qint64 i = std::max<qint64>(0, first); i < end; ++i)
        peak = std::max(peak, samples.at(i));
    return peak;
}
