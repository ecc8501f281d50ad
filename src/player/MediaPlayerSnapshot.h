#pragma once

#include <QString>

#include <functional>

// Where the player window's snapshots go and what they are called.
class MediaPlayerSnapshot
{
public:
    // The preferences key of the folder the user chose.
    static QString snapFolderKey() { return QStringLiteral("SnapFolderPath"); }

    // "<Pictures>/Pelliqo Vantiqa" with symbolic links resolved.
    static QString defaultFolder();
    // The remembered folder when it is set, exists and is writable; else the default folder.
    static QString resolvedFolder();

    // "<folder>/<videoName>_NNNNN<suffix>" for the first NNNNN from 00000 that no file has; an empty
    // video name becomes "snapshot". Empty when all 100000 names are taken: a snapshot never replaces
    // an earlier one. exists answers whether a name is taken (default: a file is there).
    static QString getSnapshotName(const QString &folder, const QString &videoName, const QString &suffix,
                                   const std::function<bool(const QString &)> &exists = {});
    // The path with exactly one trailing "/" ("/" for an empty path).
    static QString addSlashReturn(const QString &path);

    // The path of the next snapshot of the video file, its folder created when missing (with the
    // default permissions); empty when the folder cannot be made or every name is taken.
    static QString nextSnapshotPath(const QString &videoPath);
};
