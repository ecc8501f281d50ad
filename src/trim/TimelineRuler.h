#pragma once

#include <QString>
#include <QtGlobal>

// Maps time to pixels at a zoom level: zoom 0 is the most detailed view and 780 the coarsest. Each
// zoom band has a major time unit and the width in pixels of one such unit.
class TimelineRuler
{
public:
    static constexpr double kDefaultZoom = 304;
    static constexpr double kMaxZoom = 780;

    TimelineRuler() = default;

    // A shared ruler at the default zoom (the timeline uses its time scale's own ruler).
    static TimelineRuler &timelineRuler();

    double zoom() const { return m_zoom; }
    void setZoom(double zoom) { m_zoom = zoom; }

    // The major unit in ms and the width of one unit in pixels; 0 beyond the coarsest zoom.
    qint64 timeUnit() const;
    double rulerUnit() const;

    // Rounded to the nearest millisecond, halves away from zero; 0 beyond the coarsest zoom.
    qint64 pixelToTime(int pixels) const;
    // Rounded to the nearest pixel, halves to even; 0 beyond the coarsest zoom.
    int timeToPixel(qint64 ms) const;

    // The label of the major tick at ms, the tick's number counted from time 0: hours, minutes,
    // seconds and frames at 25 per second (frames only in the finest band, else ":00"). Empty when
    // the tick gets none at this zoom: as the unit widens, every fourth tick, every second, then
    // each is labelled, and none when the unit is too narrow or too wide for text.
    QString tickLabel(qint64 ms, qint64 tickNumber) const;

    // The zoom at which ms fills pixels, or -1 when no zoom does (not rounded).
    static double findZoomWithTime(qint64 ms, int pixels);

private:
    double m_zoom = kDefaultZoom;
};
