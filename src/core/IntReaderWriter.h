#pragma once

#include <QIODevice>

#include <optional>

// One 32-bit integer as 4 bytes in host byte order.
namespace IntReaderWriter {

// None when fewer than 4 bytes could be read.
std::optional<qint32> readInt32(QIODevice &device);
bool writeInt(QIODevice &device, qint32 value);

} // namespace IntReaderWriter
