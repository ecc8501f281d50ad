#include "Unprivileged.h"

#include "NoFollow.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exit statuses of the child that are not the body's.
constexpr int kCouldNotDrop = 125;
constexpr int kBodyThrew = 126;

bool dropToUnprivilegedUser()
{
    if (::geteuid() != 0)
        return true;
    const gid_t gid = Unprivileged::kUserId;
    const uid_t uid = Unprivileged::kUserId;
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
        return false;
    // The drop must be for good: a process that could become root again is not stopped by anything.
    return ::geteuid() == uid && ::getegid() == gid && ::setuid(0) != 0;
}

void writeAll(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

[[noreturn]] void runChild(int fd, const std::function<int(std::string &)> &body)
{
    std::string out;
    int status = kCouldNotDrop;
    if (dropToUnprivilegedUser()) {
        try {
            status = body(out);
        } catch (const std::exception &e) {
            out += std::string("the body threw: ") + e.what();
            status = kBodyThrew;
        } catch (...) {
            out += "the body threw";
            status = kBodyThrew;
        }
    } else {
        out = "could not drop to an unprivileged user";
    }
    writeAll(fd, out);
    ::close(fd);
    // No exit handlers, no destructors of the test's objects: they belong to the parent.
    ::_exit(status);
}

std::filesystem::path temporaryRoot()
{
    const char *tmp = std::getenv("TMPDIR");
    return std::filesystem::weakly_canonical(tmp && *tmp ? tmp : "/tmp");
}

} // namespace

Unprivileged::Result Unprivileged::run(const std::function<int(std::string &out)> &body, int timeoutSeconds)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::runtime_error("cannot fork");
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], body);
    }
    ::close(fds[1]);

    Result result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool timedOut = false;
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p {fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.output.append(buffer, std::size_t(n));
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(pid, SIGKILL);

    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) { }
    if (timedOut)
        result.output += "\n(the unprivileged child did not finish in time)";
    else if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == kCouldNotDrop)
        result.output += "\n(the child could not drop its privileges)";
    else if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) != kBodyThrew)
        result.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
        result.output += "\n(the unprivileged child died of signal " + std::to_string(WTERMSIG(wstatus)) + ")";
    return result;
}

void Unprivileged::handOver(const std::string &path)
{
    if (::geteuid() != 0)
        return;
    namespace fs = std::filesystem;
    const auto give = [](const fs::path &p) {
        if (::lchown(p.c_str(), kUserId, kUserId) != 0)
            throw std::runtime_error("cannot hand " + p.string() + " over");
    };
    const fs::path target = fs::absolute(path);
    give(target);
    if (fs::is_directory(fs::symlink_status(target))) {
        for (const auto &entry : fs::recursive_directory_iterator(target))
            give(entry.path());
    }
    // The folders on the way: only those in the temporary folder, and only the right to pass through.
    const fs::path root = temporaryRoot();
    const auto inTemporaryFolder = [&root](const fs::path &p) {
        auto q = p.begin();
        for (auto r = root.begin(); r != root.end(); ++r, ++q) {
            if (q == p.end() || *q != *r)
                return false;
        }
        return q != p.end();
    };
    for (fs::path above = fs::weakly_canonical(target).parent_path(); inTemporaryFolder(above);
         above = above.parent_path()) {
        struct stat st
        {
        };
        if (::lstat(above.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && !(st.st_mode & S_IXOTH))
            NoFollow::setMode(above.string(), (st.st_mode & 07777) | S_IXOTH);
    }
}
