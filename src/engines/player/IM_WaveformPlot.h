#pragma once

#include "IM_MediaItem.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>

// The audio peaks of one media item for drawing its waveform: the first audio stream is decoded on a
// background thread into one peak per 10 ms of media (the largest absolute sample of all channels in
// that step, scaled to 0..255). Until the decode has finished the plot answers no data; `ready` is
// emitted on the main thread once it has (also when the item has no audio: the data stays empty).
//
// The decode belongs to whoever shows the plot: stop() (or destroying the plot) ends it, and no report
// arrives after that. It only draws a picture, so a quit does not wait for it either: the shared pool
// stops it when it shuts down.
//
// Main thread only.
class IM_WaveformPlot : public QObject
{
    Q_OBJECT
public:
    static constexpr int kStepsPerSecond = 100;

    explicit IM_WaveformPlot(IM_MediaItemPtr item, QObject *parent = nullptr); // initWithMediaItem:
    ~IM_WaveformPlot() override;

    // Starts the decode (once; later calls do nothing, as do calls after stop()).
    void start();
    // Ends a running decode for good (its window closed): the plot keeps what it had and reports
    // nothing more.
    void stop();
    bool isFinished() const { return m_finished; }

    // The peaks from startTime to endTime (seconds of the media, clamped to the decoded range), one
    // byte per step; empty while not decoded, without audio, or for an empty range.
    QByteArray getAudioSampleData(double startTime, double endTime) const;

    // Peaks of an audio file, blocking (the decode the plot runs in the background). Empty when the
    // file cannot be read or has no audio, or when cancel is set during the decode.
    static QByteArray decodePeaks(const QString &path, std::shared_ptr<const std::atomic<bool>> cancel = {});

Q_SIGNALS:
    void ready();

private:
    IM_MediaItemPtr m_item;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QByteArray m_peaks;
    bool m_started = false;
    bool m_finished = false;
};
