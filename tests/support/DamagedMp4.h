#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

// Damages an MP4 the way a broken writer (or a fuzzer) does: its first chunk offset table ("stco") is
// made to claim `extra` more entries than its box holds; nothing else changes. False when the file has no
// such table.
inline bool overstateChunkOffsets(const QString &path, quint32 extra)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bytes = file.readAll();
    for (qsizetype at = bytes.indexOf("stco"); at >= 4 && at + 12 <= bytes.size(); at = bytes.indexOf("stco", at + 1)) {
        const quint32 boxSize = qFromBigEndian<quint32>(bytes.constData() + at - 4);
        const quint32 count = qFromBigEndian<quint32>(bytes.constData() + at + 8);
        // The box itself, not the four letters somewhere in the media data.
        if (qint64(boxSize) != 16 + qint64(count) * 4)
            continue;
        uchar patched[4];
        qToBigEndian<quint32>(count + extra, patched);
        return file.seek(at + 8) && file.write(reinterpret_cast<const char *>(patched), 4) == 4;
    }
    return false;
}
