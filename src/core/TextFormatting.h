#pragma once

#include <QString>

// Size and frame-time texts shown throughout the program, and the digest of a file.

// The size text of every list: steps of 1000 ("999.0 KB", "1000.0 KB", "1.0 MB", "1.5 GB"); a unit is
// used only when the value is strictly above 1.0 of it. Counts below 1 read "0 MB". Units localised.
QString convertSizeToMacOSString(qint64 bytes);
// The same with steps of 1024 ("1024.0 KB" for 1048576 bytes, "1.0 MB" for one byte more).
QString convertSizeToStandardString(qint64 bytes);

// "hh:mm:ss:ff" from milliseconds; ff is the frame within the second at fps frames per second
// (0 means 25; other values are kept within 1..1000). Negative times read as 0.
QString timeFormatEx(qint64 milliseconds, int fps);

// The MD5 digest of a file as 32 lower-case hex digits; a null string when the file cannot be read
// or is empty. Reads the file in pieces, so size does not matter.
QString MD5String(const QString &path);
