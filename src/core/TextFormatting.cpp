/*
 * Turns byte counts and times into display text and computes a file's digest. The two size
 * functions share sizeString() and differ only in the step between units.
 */
#include "TextFormatting.h"

#include "Localizer.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>

namespace {

QString sizeString(qint64 bytes, double step)
{
    if (bytes < 1)
        return Localizer::string(QStringLiteral("0 MB"));
    const double mb = double(bytes) / step / step;
    const double gb = mb / step;
    // The exact value is compared, not the rounded one: at step 1000, 1000001 bytes are above 1 MB
    // and read "1.0 MB".
    if (gb > 1.0)
        return QString::number(gb, 'f', 1) + QLatin1Char(' ') + Localizer::string(QStringLiteral("GB"));
    if (mb > 1.0)
        return QString::number(mb, 'f', 1) + QLatin1Char(' ') + Localizer::string(QStringLiteral("MB"));
    return QString::number(double(bytes) / step, 'f', 1) + QLatin1Char(' ') + Localizer::string(QStringLiteral("KB"));
}

QString twoDigits(qint64 value)
{
    return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value);
}

} // namespace

QString convertSizeToMacOSString(qint64 bytes)
{
    return sizeString(bytes, 1000.0);
}

QString convertSizeToStandardString(qint64 bytes)
{
    return sizeString(bytes, 1024.0);
}

QString timeFormatEx(qint64 milliseconds, int fps)
{
    if (fps == 0)
        fps = 25;
    // The upper limit keeps 1000 / fps at 1 or more, so the frame division below never divides by
    // zero.
    fps = std::clamp(fps, 1, 1000);
    const qint64 ms = std::max<qint64>(milliseconds, 0);
    const qint64 h = ms / 3600000;
    const qint64 m = (ms - h * 3600000) / 60000;
    const qint64 s = (ms - h * 3600000 - m * 60000) / 1000;
    // At 25 fps a frame lasts 40 ms, so 1999 ms gives 999 / 40 = frame 24.
    const qint64 frame = (ms % 1000) / (1000 / fps);
    return QStringLiteral("%1:%2:%3:%4").arg(twoDigits(h), twoDigits(m), twoDigits(s), twoDigits(frame));
}

QString MD5String(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}
