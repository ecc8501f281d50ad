/*
 * Turns byte counts, speeds and durations into display text; sizes and durations are worked out
 * here, while speeds and second counts go to GolobFun.
 */
#include "HumanReadable.h"

#include "GolobFun.h"

namespace HumanReadable {

QString stringWithFilesize(qint64 bytes)
{
    const double kb = double(std::max<qint64>(bytes, 0)) / 1000.0;
    const double mb = kb / 1000.0;
    const double gb = mb / 1000.0;
    // The test is strict, so exactly 1000000 bytes still reads "1000.0 KB" and 1000001 reads "1.0
    // MB".
    if (gb > 1.0)
        return QString::number(gb, 'f', 1) + QStringLiteral(" GB");
    if (mb > 1.0)
        return QString::number(mb, 'f', 1) + QStringLiteral(" MB");
    return QString::number(kb, 'f', 1) + QStringLiteral(" KB");
}

QString stringWithSpeed(qint64 bytesPerSecond)
{
    return GolobFun::speed(bytesPerSecond);
}

QString stringWithSeconds(qint64 seconds)
{
    return GolobFun::convertTimeToString(seconds);
}

QString stringWithDuration(qint64 seconds)
{
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    const qint64 s = seconds % 60;
    // 3661 seconds gives "01:01:01"; 61 gives "01:01".
    if (h == 0)
        return QString::asprintf("%02lld:%02lld", m, s);
    return QString::asprintf("%02lld:%02lld:%02lld", h, m, s);
}

} // namespace HumanReadable
