#pragma once

#include "ZQMediaSniffingResult.h"

#include <QString>

#include <optional>

// "VideoInfos.plist" in the temporary folder: past page analyses, a dictionary from the page address
// (as given) to the analysis result as data. An entry is written once and never replaced. Every read
// and write holds the process-wide lock "HandleVideoInfos" for the whole file access; the file is
// replaced in one step, so a reader never sees half of it.
namespace VideoInfosCache {

QString filePath();
// Whether analyses are cached: the Info value "IsCacheSnifferVideoInfo" absent or true.
bool isEnabled();
// The cached result; nothing when absent, not data, or damaged.
std::optional<ZQMediaSniffingResult> read(const QString &url);
// Adds the entry unless the address has one. False when nothing was written.
bool write(const QString &url, const ZQMediaSniffingResult &result);

} // namespace VideoInfosCache
