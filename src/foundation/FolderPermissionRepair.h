#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>
#include <unistd.h>

// Gives the user back read and write access to a folder tree of theirs (u+rwX: read and write on
// everything, search on folders and on files that are executable for someone), as the user. Symbolic
// links are not followed. Folders are repaired before they are read, so a folder the user locked
// (mode 0) is opened again.
//
// The folders the application writes belong to the user, so this needs no administrator rights and
// makes nothing world-writable. Only a tree that another account took over (typically one written
// once by a program run as root) needs more: see PrivilegedOwnershipRepair.
class FolderPermissionRepair
{
public:
    struct Result
    {
        bool ok = true;
        QString failedPath; // the first entry that could not be repaired
        QString reason; // why (the system's error text)
        int error = 0; // the errno value behind reason, 0 when none
        // The entry belongs to another account: only its owner (or an administrator) may change it.
        bool ownedByAnotherAccount() const;
    };
    // Changes the mode of one entry; 0 or an errno value. The real one is ::chmod; tests make it fail.
    using ChangeMode = std::function<int(const QByteArray &path, mode_t mode)>;

    // Repairs the tree at folder and stops at the first entry that cannot be repaired. Blocks on the
    // file system: run it off the main thread (repairAsync). Entries that do not belong to self are
    // always asked for their mode, so one of another account fails with EPERM where we may not
    // change it.
    static Result repair(const QString &folder, const ChangeMode &changeMode = {}, uid_t self = ::geteuid());
    // Runs repair() on the global queue and hands the result to done on the main thread.
    static void repairAsync(const QString &folder, std::function<void(const Result &)> done,
                            ChangeMode changeMode = {});
    // The mode an entry gets.
    static mode_t repairedMode(mode_t mode);
};
