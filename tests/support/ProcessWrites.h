#pragma once

#include <QByteArray>
#include <QFile>

// Bytes this process has written so far, wherever they went (files, pipes...): /proc/self/io's wchar.
inline qint64 bytesWrittenSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}
