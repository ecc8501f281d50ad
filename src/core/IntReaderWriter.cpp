/*
 * Moves one integer between a device and memory as its raw bytes, so both ends must share a byte
 * order.
 */
#include "IntReaderWriter.h"

#include <cstring>

namespace IntReaderWriter {

std::optional<qint32> readInt32(QIODevice &device)
{
    char bytes[sizeof(qint32)];
    if (device.read(bytes, sizeof bytes) != qint64(sizeof bytes))
        return std::nullopt;
    qint32 value = 0;
    // memcpy avoids an unaligned or aliased read.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

bool writeInt(QIODevice &device, qint32 value)
{
    char bytes[sizeof(qint32)];
    std::memcpy(bytes, &value, sizeof value);
    return device.write(bytes, sizeof bytes) == qint64(sizeof bytes);
}

} // namespace IntReaderWriter
