#pragma once

#include <cstddef>
#include <string>

// File names are limited in bytes, not in characters: 255 bytes of UTF-8 on the file systems the
// app writes to.
namespace FileNameBytes {

inline constexpr std::size_t kNameMax = 255;

// The longest start of utf8 that has at most maxBytes bytes and ends between two characters, so
// that a cut never leaves half of a multi-byte character.
std::string cutAtCharacter(const std::string &utf8, std::size_t maxBytes);

} // namespace FileNameBytes
