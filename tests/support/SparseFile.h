#pragma once

#include "NoFollow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// A file of size bytes that holds no data (a hole throughout): large to whoever reads or copies it,
// free on the disk. Its folder is made first; false when it cannot be made, or when something else than
// a regular file lies at path (a link is never written through).
inline bool makeSparseFile(const QString &path, off_t size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = NoFollow::openForWriting(QFile::encodeName(path).toStdString());
    if (fd < 0)
        return false;
    const bool made = ::ftruncate(fd, size) == 0;
    ::close(fd);
    return made;
}

// The inode at path (not following a link), 0 when nothing is there: the same inode under another name
// was renamed there, not copied.
inline ino_t inodeOf(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
