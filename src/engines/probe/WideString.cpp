#include "WideString.h"

#include <cstring>
#include <vector>

std::size_t codePointCount(const QString &text)
{
    std::size_t count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

bool StringToWChar(const QString &text, char32_t *dst, std::size_t capacity)
{
    if (!dst || capacity == 0)
        return false;
    std::vector<char32_t> units;
    units.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        char32_t cp = c.unicode();
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            cp = QChar::surrogateToUcs4(c, text.at(i + 1));
            ++i;
        } else if (c.isLowSurrogate() || cp == 0) {
            return false;
        }
        units.push_back(cp);
        if (units.size() >= capacity)
            return false;
    }
    std::memset(dst, 0, capacity * sizeof(char32_t));
    if (!units.empty())
        std::memcpy(dst, units.data(), units.size() * sizeof(char32_t));
    return true;
}

QString WCharToString(const char32_t *src, std::size_t capacity)
{
    if (!src)
        return {};
    QString text;
    for (std::size_t i = 0; i < capacity && src[i] != 0; ++i) {
        char32_t cp = src[i];
        if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            cp = 0xfffd;
        if (QChar::requiresSurrogates(cp)) {
            text.append(QChar(QChar::highSurrogate(cp)));
            text.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            text.append(QChar(static_cast<char16_t>(cp)));
        }
    }
    return text;
}
