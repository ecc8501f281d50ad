/*
 * Converts text between QString and UTF-32, one code point per element, so a surrogate pair
 * becomes a single char32_t.
 */
#include "FSRef.h"

#include <QList>

namespace FSRef {

std::u32string utf32String(const QString &text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return std::u32string(ucs4.cbegin(), ucs4.cend());
}

QString stringWithUtf32string(const char32_t *text)
{
    if (!text)
        return {};
    const std::u32string_view view(text);
    return QString::fromUcs4(view.data(), qsizetype(view.size()));
}

} // namespace FSRef
