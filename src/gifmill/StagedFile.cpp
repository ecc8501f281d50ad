/*
 * Writes to a hidden temporary file beside the destination, then syncs it and renames it into
 * place. The calls go open, write, commit; discard brings the object back to idle and also runs on
 * reopening, on destruction and when the sync, close or rename fails. The temporary path is
 * mirrored in a plain global buffer so that a signal handler can unlink it without touching a
 * std::string.
 */
#include "StagedFile.h"

#include "DurableRename.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary path of the open staged file, for removal from a signal handler. gifmill is
// single-threaded; one staged file is open at a time.
char g_openTemporary[PATH_MAX + 1] = {};
volatile std::sig_atomic_t g_haveOpenTemporary = 0;

void setOpenTemporary(const std::string &path)
{
    // The flag is lowered before the buffer changes and raised after the copy, so a signal
    // arriving midway does not act on a half-written path.
    g_haveOpenTemporary = 0;
    // A path of exactly PATH_MAX characters still fits, because the buffer has one more byte for
    // the terminator.
    if (path.empty() || path.size() > PATH_MAX)
        return;
    std::memcpy(g_openTemporary, path.c_str(), path.size() + 1);
    g_haveOpenTemporary = 1;
}

void clearOpenTemporary(const std::string &path)
{
    // The comparison prevents one staged file from clearing the record of another.
    if (g_haveOpenTemporary && path == g_openTemporary)
        g_haveOpenTemporary = 0;
}

// "clip.gif" gives ".", "/clip.gif" gives "/" and "a/b/clip.gif" gives "a/b".
std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string errorText(int code)
{
    return std::strerror(code);
}

} // namespace

StagedFile::~StagedFile()
{
    discard();
}

bool StagedFile::open(const std::string &destination, std::string *error)
{
    discard();
    const std::string folder = folderOf(destination);
    std::string name = nameOf(destination);
    // Leaves room for the additions: 1 + 200 + 1 + 9 + 5 = 216 bytes at most, within the usual
    // 255-byte limit on a file name.
    if (name.size() > 200)
        name.resize(200);

    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string candidate = folder + "/." + name + "." + std::to_string(random() % 1000000000u) + ".part";
        // 0666 so that the umask decides, as for any new file.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_destination = destination;
            m_tempPath = candidate;
            setOpenTemporary(m_tempPath);
            return true;
        }
        // O_EXCL refuses a name already in use, which merely calls for another random number.
        // Other errors would recur, so they end the attempt.
        if (errno != EEXIST) {
            if (error)
                *error = errorText(errno);
            return false;
        }
    }
    if (error)
        *error = errorText(EEXIST);
    return false;
}

bool StagedFile::write(const void *data, std::size_t size, std::string *error)
{
    if (m_fd < 0) {
        if (error)
            *error = errorText(EBADF);
        return false;
    }
    const auto *p = static_cast<const char *>(data);
    while (size > 0) {
        // A write may take fewer bytes than asked for, so the loop moves on by the count returned.
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = errorText(errno);
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool StagedFile::commit(std::string *error)
{
    if (m_fd < 0) {
        if (error)
            *error = errorText(EBADF);
        return false;
    }
    // The content is synced before the rename, or a crash could leave the destination name
    // pointing at data that was not yet on disk.
    const int syncErrno = DurableRename::syncDescriptor(m_fd);
    const int closeRc = ::close(m_fd);
    // errno is saved at once because later calls may overwrite it. The descriptor is then
    // forgotten even if close failed, so discard does not close it twice.
    const int closeErrno = errno;
    m_fd = -1;
    if (syncErrno != 0 || closeRc != 0) {
        if (error)
            *error = errorText(syncErrno != 0 ? syncErrno : closeErrno);
        discard();
        return false;
    }
    if (::rename(m_tempPath.c_str(), m_destination.c_str()) != 0) {
        if (error)
            *error = errorText(errno);
        discard();
        return false;
    }
    // After the rename nothing is left under the temporary name for the signal handler to remove.
    clearOpenTemporary(m_tempPath);
    // The rename reaches the disk with the folder; without it a crash can lose the new name.
    if (const int folderErrno = DurableRename::syncFolderOf(m_destination)) {
        if (error)
            *error = errorText(folderErrno);
        ::unlink(m_destination.c_str());
        m_tempPath.clear();
        m_destination.clear();
        return false;
    }
    m_tempPath.clear();
    m_destination.clear();
    return true;
}

void StagedFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        clearOpenTemporary(m_tempPath);
        m_tempPath.clear();
    }
    m_destination.clear();
}

void StagedFile::removeOpenTemporaryForSignal()
{
    if (g_haveOpenTemporary)
        ::unlink(g_openTemporary);
}
