#pragma once

#include <QString>
#include <QStringList>

// Finding the clips of a camcorder: the folders a camera keeps its clips in, and every video file
// below them. Shared by the volume search (DiskItem) and the folder search (AVCHDFolder).
namespace CameraVideoSearch {

// The video extensions, lower case, each closed by ";".
extern const QString DefaultImportVideoExt;

// True when the file name's extension (lower-cased, non-empty) is one of DefaultImportVideoExt.
bool isVideoFile(const QString &fileName);

// root + relative path, each component matched exactly or else case-insensitively (camera cards
// carry FAT file systems whose names a Linux mount may show in either case). Empty when a component
// does not exist.
QString existingChild(const QString &root, const QString &relativePath);

// Every video file in the folder's whole subtree, as full paths, depth first in name order. Folders
// and files without an extension are never taken.
QStringList videosBelow(const QString &folder);

// The volume search: the existing ones of AVCHD, PRIVATE/AVCHD, DCIM, AVF_INFO/AVCHD and MP_ROOT under
// the volume root, in that order.
QStringList volumeCandidates(const QString &volumeRoot);

// The folder search of a folder the user brought in: the folder itself when its path names AVCHD,
// else its AVCHD, PRIVATE/AVCHD and AVF_INFO/AVCHD; then the folder itself when its path names DCIM,
// else its DCIM; then likewise MP_ROOT. Names are compared case-insensitively.
QStringList folderCandidates(const QString &folder);

// The videos below each candidate, in candidate order.
QStringList videosIn(const QStringList &candidates);

} // namespace CameraVideoSearch
