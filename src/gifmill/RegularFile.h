#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reads small input files whole. Only a regular, non-empty file of at most maxBytes is read: a folder,
// a device or a pipe (which could block or never end) and an oversized file are refused without
// reading a byte. A read that ends early (the file shrank meanwhile) gives what was read.
class RegularFile
{
public:
    static std::optional<std::vector<std::uint8_t>> readAll(const std::string &path, std::uintmax_t maxBytes);
    // Whether the path names a regular file (following links), found out without blocking: a pipe
    // with no writer would hold up whoever opens it for reading.
    static bool isRegular(const std::string &path);
};
