#include "DurableRename.h"

#include <cerrno>
#include <fcntl.h>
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
    const int rc = ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0 ? 0 : errno;
    ::close(fd);
    return rc;
}

} // namespace DurableRename
