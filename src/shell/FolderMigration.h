#pragma once

#include <QString>

#include <functional>

// Moves what an older version kept in one folder into the folder this version uses. The old folder
// is first packed into "<old>.zip" beside it, as a backup of what the move may leave out.
// Works on files and processes and waits for them: call it off the main thread.
class FolderMigration
{
public:
    enum Result {
        Done = 0,
        MoveFailed = 1,
        NothingToMove = 2,
    };
    // Packs a folder into an archive; true when the archive was written.
    using Packer = std::function<bool(const QString &folder, const QString &archive)>;

    // Nothing to move when the old path is not a folder; done at once when both paths are one. When
    // the new folder exists, each entry of the old one (but ".DS_Store") that the new one lacks is
    // moved in; entries of the same name in the new folder win. What is left of the old folder is
    // then removed, but only when its backup was written: without one, nothing is thrown away.
    // Otherwise the old folder itself is moved to the new path.
    static Result migrationFromOldDirectory(const QString &oldPath, const QString &newPath,
                                            const Packer &pack = zipFolder);

    // The "zip" program with an argument list, waited for (at most a minute).
    static bool zipFolder(const QString &folder, const QString &archive);
};
