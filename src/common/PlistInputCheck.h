#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Checks of property-list bytes before libplist parses them, shared by the app's reader and the
// standalone programs. libplist 2.2 parses binary lists recursively (a deep enough list overflows the
// stack), copies a shared child once per reference (a small list can demand gigabytes), aborts the
// process on a dictionary key holding a NUL character, and frees every tree recursively.
namespace PlistInputCheck {

// Containers nested deeper than this are refused.
inline constexpr int kMaxNestingDepth = 512;
// A binary list whose objects, with shared children repeated, count more values is refused.
inline constexpr std::uint64_t kMaxExpandedValues = 1'000'000;

// Whether a date, in seconds from 2001-01-01, survives libplist's 32-bit date fields.
bool dateSecondsFit(double seconds);

// A binary list ("bplist00"): its structure lies within the data, it has no cycle, no nesting
// beyond kMaxNestingDepth, no more than kMaxExpandedValues values once expanded, only string keys
// without NUL characters, and only dates and integers libplist keeps. On refusal, error says why.
// With refuseNulInStrings, no string value may hold a NUL either (libplist would cut it there).
bool checkBinary(const unsigned char *data, std::size_t size, std::string *error, bool refuseNulInStrings = false);

// An XML list: no NUL byte and no element nesting beyond kMaxNestingDepth. The rest is the XML
// parser's business.
bool checkXmlNesting(const char *data, std::size_t size, std::string *error);

} // namespace PlistInputCheck
