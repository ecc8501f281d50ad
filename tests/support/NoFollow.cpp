#include "NoFollow.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool removeAt(int folder, const char *name);

// Removes every entry of the open folder fd; it closes fd.
bool removeEntries(int fd)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool all = true;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        all = removeAt(::dirfd(dir), entry->d_name) && all;
    }
    ::closedir(dir);
    return all;
}

// Opens the folder name in folder, never through a link, letting its owner in first when its rights
// were taken away.
int openFolder(int folder, const char *name)
{
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(folder, name, kFlags);
    if (fd < 0 && errno == EACCES && ::fchmodat(folder, name, 0700, AT_SYMLINK_NOFOLLOW) == 0)
        fd = ::openat(folder, name, kFlags);
    return fd;
}

bool removeAt(int folder, const char *name)
{
    struct stat st
    {
    };
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(folder, name, 0) == 0 || errno == ENOENT;
    // Its entries go only when the folder may be written to.
    if ((st.st_mode & 0700) != 0700)
        ::fchmodat(folder, name, 0700, AT_SYMLINK_NOFOLLOW);
    const int fd = openFolder(folder, name);
    if (fd >= 0)
        removeEntries(fd);
    return ::unlinkat(folder, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

} // namespace

namespace NoFollow {

bool setMode(const std::string &path, mode_t mode)
{
    struct stat st
    {
    };
    // A link's own mode means nothing; the flag keeps the change off what a link names.
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return false;
    return ::fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

bool remove(const std::string &path)
{
    return removeAt(AT_FDCWD, path.c_str());
}

int openForWriting(const std::string &path, mode_t mode)
{
    // Not emptied before it is known to be a regular file; without waiting for a reader of a FIFO.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, O_WRONLY) != 0
        || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool write(const std::string &path, const std::string &data, mode_t mode)
{
    const int fd = openForWriting(path, mode);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    return ::close(fd) == 0 && done == data.size();
}

void empty(const std::string &path)
{
    const int fd = openFolder(AT_FDCWD, path.c_str());
    if (fd >= 0)
        removeEntries(fd);
}

} // namespace NoFollow
