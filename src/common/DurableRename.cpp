/*
 * Turns POSIX flush and rename calls into plain return values. The flushes by path open a
 * descriptor of their own, pass it to syncDescriptor and close it again. No state is kept between
 * calls, so their order is up to the caller.
 */
#include "DurableRename.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DurableRename {

int syncDescriptor(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        return errno == EINVAL ? 0 : errno;
    }
    return 0;
}

namespace {

int syncPath(const std::string &path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int rc = syncDescriptor(fd);
    ::close(fd);
    return rc;
}

} // namespace

int syncFolderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    // "a.db" gives ".", "/a.db" gives "/" and "/x/a.db" gives "/x"; a plain cut at slash 0 would
    // leave an empty name.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    return syncPath(folder, O_RDONLY | O_DIRECTORY);
}

int syncFile(const std::string &path)
{
    return syncPath(path, O_RDONLY);
}

int startWriteback(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // A length of 0 reaches to the end of the file; errno is read before close can change it.
    const int rc = ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0 ? 0 : errno;
    ::close(fd);
    return rc;
}

int renameNoReplace(const std::string &from, const std::string &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These three errors lead on to the hard link; any other, EEXIST included, is the final
    // answer.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // A file system without the flag: a hard link is refused in one step as well.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // No links either (FAT cards): the look, then the rename.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace DurableRename
