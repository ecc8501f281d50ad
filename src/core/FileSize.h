#pragma once

#include <QString>

// Folder sizes.
namespace FileSize {

// The sum of the sizes of the ordinary files in a folder tree. Links are not followed and count
// nothing; unreadable sub-folders are skipped. 0 when path is not a folder that can be opened.
quint64 sizeOfItemAtPath(const QString &path);

} // namespace FileSize
