#pragma once

#include "CommonClip.h"

#include <QList>
#include <QPointer>

#include "IM_WaveformPlot.h"

// A clip of an audio track: it draws its item's waveform from the track's plot (shared by every clip
// of the track and by copies).
class AudioClip : public CommonClip
{
public:
    AudioClip(IM_MediaItemPtr item, TrimSectionPtr section, IM_WaveformPlot *plot);

    std::shared_ptr<CommonClip> copy() const override;
    IM_WaveformPlot *waveformPlot() const { return m_waveformPlot; }

    // The peaks between two item times in ms, one value 0..255 per step; empty while not decoded.
    QList<int> audioSampleDataFromStartTime(qint64 startMs, qint64 endMs) const;

private:
    QPointer<IM_WaveformPlot> m_waveformPlot;
};
