#include "ConvertFailureText.h"

#include <algorithm>
#include <iterator>

namespace ConvertFailureText {

bool isOutOfSpace(const QString &text)
{
    // The system's messages as the worker prints them (they are not translated), and the app's own
    // sentences for it, which end alike.
    static const QLatin1String kFull[] = {QLatin1String("No space left on device"),
                                          QLatin1String("Disk quota exceeded"), QLatin1String("File too large")};
    return text.endsWith(QLatin1String(": the disk is full"))
        || std::any_of(std::begin(kFull), std::end(kFull), [&](QLatin1String words) { return text.contains(words); });
}

QString diskFull()
{
    return QStringLiteral("The video could not be converted: the disk is full");
}

QString ofWorker(const QString &lines, bool crashed)
{
    if (isOutOfSpace(lines))
        return diskFull();
    return crashed ? QStringLiteral("The video could not be converted: ffmpeg stopped unexpectedly")
                   : QStringLiteral("The video could not be converted: ffmpeg could not convert the source (its "
                                    "message is in the log)");
}

QString ofOutputWrite(const QString &line)
{
    if (isOutOfSpace(line))
        return diskFull();
    return QStringLiteral("The video could not be converted: its file could not be written (the message is in the "
                          "log)");
}

} // namespace ConvertFailureText
