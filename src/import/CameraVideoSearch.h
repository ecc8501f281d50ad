#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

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

// How a list of video files stands on the disk now: each file's size and modification time.
struct VideoSnapshot
{
    QStringList paths;
    QList<qint64> sizes;
    QList<qint64> modified; // milliseconds since the epoch
    bool operator==(const VideoSnapshot &) const = default;

    static VideoSnapshot of(const QStringList &paths);
    // None of the files was written within the given time before now; an empty file, within emptyQuiet.
    bool writtenBefore(std::chrono::milliseconds quiet, std::chrono::milliseconds emptyQuiet) const;
};

// Follows the clips of one place across repeated searches and tells when they can be taken, so that
// clips still being copied are not loaded as a part of the card: at the first search when none of them
// was written within the quiet time (a card plugged in with its clips), otherwise once a search has
// found them unchanged for the quiet time. A clip file that is still empty has just been opened by
// whatever writes it (a recorder can hold it so for seconds): it holds the clips back until it has
// stood empty for emptyQuiet. No clips are never taken.
class ClipSettling
{
public:
    ClipSettling(std::chrono::milliseconds quiet, std::chrono::milliseconds emptyQuiet)
        : m_quiet(quiet)
        , m_emptyQuiet(emptyQuiet)
    {
    }
    // Takes the result of a new search; true when its clips can be taken now.
    bool look(const VideoSnapshot &now);
    // The last search found something other than the one before it.
    bool changed() const { return m_changed; }

private:
    std::chrono::milliseconds m_quiet;
    std::chrono::milliseconds m_emptyQuiet;
    std::optional<VideoSnapshot> m_last;
    QElapsedTimer m_sameSince;
    bool m_changed = false;
};

} // namespace CameraVideoSearch
