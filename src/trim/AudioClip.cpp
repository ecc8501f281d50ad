/*
 * Fetches a clip's waveform peaks from its track's plot, turning item times in milliseconds into
 * the seconds the plot takes.
 */
#include "AudioClip.h"

#include "IM_WaveformPlot.h"
#include "TimelineTime.h"

AudioClip::AudioClip(IM_MediaItemPtr item, TrimSectionPtr section, IM_WaveformPlot *plot)
    : CommonClip(std::move(item), std::move(section))
    , m_waveformPlot(plot)
{
}

std::shared_ptr<CommonClip> AudioClip::copy() const
{
    return std::shared_ptr<CommonClip>(new AudioClip(*this));
}

QList<int> AudioClip::audioSampleDataFromStartTime(qint64 startMs, qint64 endMs) const
{
    QList<int> samples;
    // The QPointer reads as null once the plot is destroyed, so the result is then empty.
    if (!m_waveformPlot)
        return samples;
    const QByteArray data
        = m_waveformPlot->getAudioSampleData(TimelineTime::toSeconds(startMs), TimelineTime::toSeconds(endMs));
    samples.reserve(data.size());
    // Plain char may be signed; the cast makes byte 0xC8 read as 200, not -56.
    for (const char byte : data)
        samples.append(int(static_cast<unsigned char>(byte)));
    return samples;
}
