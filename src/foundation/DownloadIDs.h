#pragma once

#include <QString>

// Download IDs name a download across the library's two tables ("Downloading", "Downloaded") and
// across every instance running for this home on the same library file. Each instance remembers the
// highest ID it read, but another may have taken the next one meanwhile, so no ID is chosen from what
// one instance last read: every ID comes from one counter per library file that all of them share (a
// small file in the locks folder, changed under a hold), with what the caller read from the file as
// the floor (a counter lost with the cache starts again above every stored ID).
namespace DownloadIDs {

// Reserves `count` IDs in a row for the library at databasePath, none below floor (at least 1), and
// returns the first; -1 when the 32-bit range has no room left above floor. When the counter cannot be
// kept (the locks folder is not writable) the IDs start at floor, as an instance alone on its library
// would choose them. A damaged counter (no whole number, outside the 32-bit range, or far above floor)
// is logged and set aside beside itself ("<counter>.damaged-<time>"), and the IDs go on from floor.
qint32 reserve(const QString &databasePath, qint32 floor, qint32 count = 1);

// The file that holds the counter of the library at databasePath (in the locks folder of the cache).
QString counterPath(const QString &databasePath);

} // namespace DownloadIDs
