#pragma once

#include <QString>

#include <string>

// Path text as the media engines take it: zero-terminated UTF-32.
namespace FSRef {

// The characters of the text as UTF-32 (c_str() gives the zero-terminated buffer).
std::u32string utf32String(const QString &text);
// A string from a zero-terminated UTF-32 buffer; a null pointer gives a null string.
QString stringWithUtf32string(const char32_t *text);

} // namespace FSRef
