#pragma once

#include <QString>

#include <cstddef>

// Wide strings of the fixed-layout records: arrays of 4-byte UTF-32 code units ending with a zero
// unit. An array of N units therefore holds at most N - 1 characters (code points).

// Writes text into dst and zero-fills the rest of the array. Refuses (returns false and leaves dst
// unchanged) a text that does not fit with its terminator, or that holds a zero character or an
// unpaired surrogate. The empty text always fits.
bool StringToWChar(const QString &text, char32_t *dst, std::size_t capacity);

template<std::size_t N> bool StringToWChar(const QString &text, char32_t (&dst)[N])
{
    return StringToWChar(text, dst, N);
}

// Reads the text up to the first zero unit, or the whole array when there is none. Units that are
// not Unicode scalar values are replaced by U+FFFD.
QString WCharToString(const char32_t *src, std::size_t capacity);

template<std::size_t N> QString WCharToString(const char32_t (&src)[N])
{
    return WCharToString(src, N);
}

// Number of code points of text (a surrogate pair counts once).
std::size_t codePointCount(const QString &text);
