/*
 * Converts between time and pixels through a table of zoom bands ordered from finest to coarsest.
 * The current zoom selects a band, the band gives the unit and its width, and both conversions and
 * the tick labels build on those two values. The reverse search for a zoom walks the same table
 * and needs no ruler state.
 */
#include "TimelineRuler.h"

#include "TimeString.h"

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

// Within a band the width shrinks to 30 px at upper, where the next band carries on at the same
// scale: 30 px per 1000 ms at zoom 240 equals 150 px per 5000 ms.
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

QString TimelineRuler::tickLabel(qint64 ms, qint64 tickNumber) const
{
    const RulerBand *band = rulerBandOf(m_zoom);
    if (!band || m_zoom < 0 || ms < 0)
        return {};
    // The widest a unit gets in this band, less the narrowest that still takes a label.
    const int k = int(band->maxWidth - kRulerMinWidth);
    const double unit = rulerUnit();
    if (unit < 30 || unit > k + 30)
        return {};
    // At zoom 304 the unit is 86 px and k is 120, so the limits are 60 and 120 and every second
    // tick is labelled.
    const qint64 step = unit <= k / 4 + 30 ? 4 : unit <= 3 * k / 4 + 30 ? 2 : 1;
    if (tickNumber % step != 0)
        return {};
    const bool frames = band == &kRulerBands.front();
    const qint64 frame = frames ? (ms % 1000) / 40 : 0;
    return GetTimeString(double(ms / 1000)) + QStringLiteral(":%1").arg(frame, 2, 10, QLatin1Char('0'));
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
        // For 60000 ms in 600 px the widths tried are 2, 10 and 50, so the third band answers 390
        // - 50 = 340.
        const double width = double(pixels) / (double(ms) / double(band.unit));
        if (width >= kRulerMinWidth && width <= band.maxWidth)
            return band.base - width;
    }
    return -1;
}
