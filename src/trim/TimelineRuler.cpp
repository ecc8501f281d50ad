#include "TimelineRuler.h"

#include <array>
#include <cmath>

namespace {

struct RulerBand
{
    double upper; // largest zoom of the band
    qint64 unit; // ms
    double base; // width = base - zoom
    double maxWidth;
};

constexpr std::array<RulerBand, 6> kRulerBands {{
    {120, 200, 150, 150},
    {240, 1000, 270, 150},
    {360, 5000, 390, 150},
    {510, 30000, 540, 180},
    {630, 150000, 660, 150},
    {780, 900000, 810, 180},
}};
constexpr double kRulerMinWidth = 30;

const RulerBand *rulerBandOf(double zoom)
{
    for (const RulerBand &band : kRulerBands)
        if (zoom <= band.upper)
            return &band;
    return nullptr;
}

} // namespace

TimelineRuler &TimelineRuler::timelineRuler()
{
    static TimelineRuler ruler;
    return ruler;
}

qint64 TimelineRuler::timeUnit() const
{
    const RulerBand *band = rulerBandOf(m_zoom);
    return band ? band->unit : 0;
}

double TimelineRuler::rulerUnit() const
{
    const RulerBand *band = rulerBandOf(m_zoom);
    return band ? band->base - m_zoom : 0;
}

qint64 TimelineRuler::pixelToTime(int pixels) const
{
    const double unit = rulerUnit();
    if (unit == 0)
        return 0;
    return qint64(std::round(double(timeUnit() * qint64(pixels)) / unit));
}

int TimelineRuler::timeToPixel(qint64 ms) const
{
    const qint64 unit = timeUnit();
    if (unit == 0)
        return 0;
    return int(std::nearbyint(rulerUnit() * double(ms) / double(unit)));
}

double TimelineRuler::findZoomWithTime(qint64 ms, int pixels)
{
    if (ms <= 0)
        return -1;
    for (const RulerBand &band : kRulerBands) {
        const double width = double(pixels) / (double(ms) / double(band.unit));
        if (width >= kRulerMinWidth && width <= band.maxWidth)
            return band.base - width;
    }
    return -1;
}
