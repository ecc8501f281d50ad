/*
 * Packs and unpacks codes eight bits per character, lowest byte first, with 0 or an empty text for
 * rejected input.
 */
#include "FourCC.h"

QString FourCCToString(std::uint32_t fourCC)
{
    char chars[4];
    int length = 0;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>((fourCC >> (8 * i)) & 0xff);
        // Bytes above the first zero are never looked at, so unprintable ones there do not empty
        // the text.
        if (c == 0)
            break;
        if (c < 0x20 || c > 0x7e)
            return {};
        chars[length++] = static_cast<char>(c);
    }
    while (length > 0 && chars[length - 1] == ' ')
        --length;
    return QString::fromLatin1(chars, length);
}

std::uint32_t StringToFourCC(const QString &text)
{
    if (text.isEmpty() || text.size() > 4)
        return 0;
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
        const char16_t c = i < text.size() ? text.at(i).unicode() : u' ';
        if (c < 0x20 || c > 0x7e)
            return 0;
        // "AAC" gives 0x20434141, the padding blank landing in the top byte.
        code |= static_cast<std::uint32_t>(c) << (8 * i);
    }
    return code;
}
