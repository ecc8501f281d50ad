#pragma once

#include <QString>

// Sizes, speeds and durations as people read them. Multiples of 1000; unit words are not
// translated except in stringWithSeconds.
namespace HumanReadable {

// "512.0 KB", "1.5 MB", "2.0 GB": one decimal; a unit is used only when the value is above 1.0 of
// it. Negative counts read as 0 ("0.0 KB").
QString stringWithFilesize(qint64 bytes);
// The same text as GolobFun::speed: "1400 KB/S", "2 MB/S".
QString stringWithSpeed(qint64 bytesPerSecond);
// The same text as GolobFun::convertTimeToString: "1 second", "1.5 minutes".
QString stringWithSeconds(qint64 seconds);
// "mm:ss" below an hour, else "hh:mm:ss".
QString stringWithDuration(qint64 seconds);

} // namespace HumanReadable
