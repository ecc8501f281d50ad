#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Whether the process has ended: there is no such process, or it died and waits for its parent to
// collect it (a program whose parent was killed is handed to another, which may never do so).
inline bool processHasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // "pid (name) state ...": the name may hold blanks and parentheses, the state follows the last ")".
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.size() < close + 3 || line.at(close + 2) == 'Z' || line.at(close + 2) == 'X';
}
