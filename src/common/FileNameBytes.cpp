#include "FileNameBytes.h"

namespace FileNameBytes {

std::string cutAtCharacter(const std::string &utf8, std::size_t maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8;
    std::size_t end = maxBytes;
    // Continuation bytes are 10xxxxxx: step back to the first byte of the character cut in two.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.substr(0, end);
}

} // namespace FileNameBytes
