#pragma once

#include <QString>

// True when the path is an existing folder of more than two entries that holds "VIDEO_TS.IFO", or
// when its "VIDEO_TS" sub-folder is such a folder.
bool IsDVDFolder(const QString &path);
