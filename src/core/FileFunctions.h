#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small file-system tests and folder creation. Stateless; any thread. A null or empty path is
// never an existing item.

// An existing folder (a link to a folder counts).
bool FolderExist(const QString &path);
// An existing item that is not a folder.
bool FileExist(const QString &path);
// Whether this process may write (read) the item, as access(2) answers.
bool ItemWritable(const QString &path);
bool ItemReadable(const QString &path);
// True for an existing folder; otherwise creates it with its missing parents and says whether that
// worked (a plain file of that name makes it fail). False for a null path.
bool MakeSureFolderExist(const QString &path);
// Always false: no folder is offered as a ready output folder.
bool isFolderAvailableAsOutputFolder(const QString &path);
// The size of the item in bytes (of the target, for a link); 0 when it cannot be read.
quint64 getFileSize(const QString &path);

// Whether path lies on an optical disc in a drive: the path with links resolved, or one of its
// parents (at most 20 levels up), is the mount point of a disc.
bool IsDVDDiscPath(const QString &path);
bool IsDVDDiscPath(const QString &path, const QStringList &opticalMountPoints);
// The mount points of optical discs (block devices sr*, scd* or cdrom*) in the system's mount table.
QStringList opticalMountPoints();
// The same read from the text of a /proc/<pid>/mountinfo file.
QStringList opticalMountPointsFromMountInfo(const QByteArray &mountInfo);
