#include "TimeString.h"

#include <cmath>

QString GetTimeString(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0 || seconds >= 1e12)
        seconds = 0;
    const auto whole = static_cast<long long>(std::floor(seconds));
    const long long hours = whole / 3600;
    const long long minutes = (whole / 60) % 60;
    const long long secs = whole % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'));
}
