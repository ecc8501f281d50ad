/*
 * Opens a path without blocking and asks the open descriptor whether it is a regular file; readAll
 * then loads the content up to the caller's limit. Because the descriptor is examined and not the
 * path, the file that was checked is the one that gets read, even if the name is replaced in
 * between.
 */
#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool RegularFile::isRegular(const std::string &path)
{
    if (path.empty())
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

std::optional<std::vector<std::uint8_t>> RegularFile::readAll(const std::string &path, std::uintmax_t maxBytes)
{
    if (path.empty())
        return std::nullopt;
    // Non-blocking, or opening a pipe would wait for a writer before it could be refused. Reads of a
    // regular file do not heed the flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    // Closes the descriptor on each return path below.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {fd};

    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0
        || static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return std::nullopt;

    std::vector<std::uint8_t> data(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        // An interrupted read is retried. End of file or another error ends the loop, and the
        // buffer is cut to the bytes received.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    return data;
}
