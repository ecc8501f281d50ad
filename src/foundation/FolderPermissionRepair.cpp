#include "FolderPermissionRepair.h"

#include "GlobalQueue.h"
#include "Localizer.h"
#include "MainThread.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Result = FolderPermissionRepair::Result;

Result failure(const QByteArray &path, int error)
{
    return Result {false, QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(error)), error};
}

Result repairEntry(const QByteArray &path, const FolderPermissionRepair::ChangeMode &changeMode, uid_t self, int depth)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return failure(path, errno);
    if (S_ISLNK(st.st_mode))
        return {};
    const mode_t current = st.st_mode & 07777;
    const mode_t wanted = FolderPermissionRepair::repairedMode(st.st_mode) & 07777;
    // An entry of another account may carry the right bits for its owner and still be closed to us:
    // asking for the mode anyway is what finds out whether we may change it (only its owner or an
    // administrator may), instead of calling a folder we cannot write to repaired.
    if (wanted != current || st.st_uid != self) {
        if (const int error = changeMode(path, wanted))
            return failure(path, error);
    }
    if (!S_ISDIR(st.st_mode))
        return {};
    // Deeper than any tree the application makes: a loop through bind mounts or the like.
    if (depth > 64)
        return failure(path, ELOOP);

    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return failure(path, errno);
    QList<QByteArray> children;
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        children.append(path + '/' + entry->d_name);
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0)
        return failure(path, readError);
    for (const QByteArray &child : std::as_const(children)) {
        const Result result = repairEntry(child, changeMode, self, depth + 1);
        if (!result.ok)
            return result;
    }
    return {};
}

} // namespace

bool FolderPermissionRepair::Result::ownedByAnotherAccount() const
{
    // chmod refuses with EPERM exactly when the caller is neither the owner nor privileged.
    return !ok && error == EPERM;
}

mode_t FolderPermissionRepair::repairedMode(mode_t mode)
{
    mode_t wanted = mode | S_IRUSR | S_IWUSR;
    if (S_ISDIR(mode) || (mode & (S_IXUSR | S_IXGRP | S_IXOTH)))
        wanted |= S_IXUSR;
    return wanted;
}

FolderPermissionRepair::Result FolderPermissionRepair::repair(const QString &folder, const ChangeMode &changeMode,
                                                              uid_t self)
{
    const ChangeMode change = changeMode ? changeMode : [](const QByteArray &path, mode_t mode) {
        return ::chmod(path.constData(), mode) == 0 ? 0 : errno;
    };
    return repairEntry(QFile::encodeName(folder), change, self, 0);
}

void FolderPermissionRepair::repairAsync(const QString &folder, std::function<void(const Result &)> done,
                                         ChangeMode changeMode)
{
    const bool queued = GlobalQueue::async([folder, done, changeMode] {
        const Result result = repair(folder, changeMode);
        dispatchOnMainThread([done, result] { done(result); });
    });
    if (!queued)
        done(Result {false, folder, Localizer::string(QStringLiteral("The application is shutting down."))});
}
