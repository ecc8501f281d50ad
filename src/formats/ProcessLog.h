#pragma once

#include <QString>
#include <QtGlobal>

// Process-log messages: diagnostics for developers on the standard error stream, not part of the
// application log.
inline void processLog(const QString &text)
{
    qInfo("%s", qUtf8Printable(text));
}
