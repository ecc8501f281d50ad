#pragma once

#include "IM_MediaItem.h"

#include <QString>
#include <QStringList>

// Items for the subtitle tests: a file item (not probed) with video and the given embedded subtitle
// tracks, each described as its stream description ("1: English - SRT").
namespace ImportTestItems {

IM_MediaItemPtr itemWithSubtitles(const QString &path, const QStringList &descriptions, bool video = true);

} // namespace ImportTestItems
