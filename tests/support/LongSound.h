#pragma once

#include "SparseFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace LongSound {

// The samples of the file makeSilentWav makes (a whole number of frames) and its length: about 3.1 hours.
inline constexpr quint32 kSilentWavDataBytes = 0x80000000u;
inline constexpr double kSilentWavSeconds = kSilentWavDataBytes / (48000.0 * 4);

// A sound file hours long that costs nothing to make: a 48 kHz stereo 16-bit WAV whose samples are a
// hole in the file (silence), so reading it through takes a long while (a minute or more here) yet
// the file takes no room on the disk.
inline bool makeSilentWav(const QString &path)
{
    constexpr quint32 rate = 48000;
    constexpr quint16 channels = 2;
    constexpr quint16 bits = 16;
    constexpr quint32 dataBytes = kSilentWavDataBytes;
    if (!makeSparseFile(path, off_t(44) + dataBytes))
        return false;
    unsigned char header[44];
    auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, header + at); };
    auto put16 = [&](int at, quint16 value) { qToLittleEndian(value, header + at); };
    std::memcpy(header, "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, channels);
    put32(24, rate);
    put32(28, rate * channels * bits / 8);
    put16(32, channels * bits / 8);
    put16(34, bits);
    std::memcpy(header + 36, "data", 4);
    put32(40, dataBytes);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return file.write(reinterpret_cast<const char *>(header), sizeof header) == qint64(sizeof header);
}

// Whether this process holds the file open (one of its descriptors names it).
inline bool isOpenHere(const QString &path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &name : descriptors.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFileInfo(descriptors.filePath(name)).symLinkTarget() == wanted)
            return true;
    }
    return false;
}

} // namespace LongSound
