#pragma once

#include "IM_MediaItem.h"

#include <QString>

// Generated media for the import widgets' tests.
namespace ImportWidgetsTestMedia {

// 1 s MP4: 320x240 25 fps H.264, then AAC stereo 44.1 kHz and AAC mono 22.05 kHz; no subtitles.
QString oneVideoTwoAudio();
// The item the loader makes of a file (its first program); null when it cannot be probed.
IM_MediaItemPtr probedItem(const QString &path);

} // namespace ImportWidgetsTestMedia
