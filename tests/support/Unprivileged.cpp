#include "Unprivileged.h"

#include "NoFollow.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <link.h>
#include <map>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

// The first argument of a start of the program as a child; the body's name, the descriptor to report
// to and the body's arguments follow.
constexpr const char *kChildMarker = "--vantiqa-unprivileged-body";

// Exit statuses of a child that ended before its body could run. A child whose body ran writes its
// report and exits 0; the body's own status travels in the report.
constexpr int kNoSuchBody = 124;
constexpr int kCouldNotDrop = 125;
constexpr int kCouldNotStart = 127;

// The status in a report when the body threw.
constexpr std::int32_t kBodyThrew = -1;

// The first byte of a report, written when the body begins: the time a body is given counts from
// then. A new start of a sanitized program takes many seconds on a busy machine, and that start is no
// part of what a test times (a read that waits, a lock that holds).
constexpr char kBodyBegins = 'B';
// How long the child may take to get to its body.
constexpr auto kStartBound = std::chrono::seconds(300);
// Milliseconds a child waits before its body begins, when set (for the test of a slow start).
constexpr const char *kStartPauseVariable = "VANTIQA_UNPRIVILEGED_START_PAUSE_MS";

std::map<std::string, Unprivileged::Function> &bodies()
{
    static std::map<std::string, Unprivileged::Function> registered;
    return registered;
}

// Only calls that are safe between fork and exec: the parent may have had other threads.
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

void writeAll(int fd, const char *data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

std::filesystem::path temporaryRoot()
{
    const char *tmp = std::getenv("TMPDIR");
    return std::filesystem::weakly_canonical(tmp && *tmp ? tmp : "/tmp");
}

// Whether p lies below root (root itself is not below it).
bool liesBelow(const std::filesystem::path &p, const std::filesystem::path &root)
{
    auto q = p.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++q) {
        if (q == p.end() || *q != *r)
            return false;
    }
    return q != p.end();
}

// Whether a user who owns neither path nor a folder on its way, nor is in their groups, may read it
// (and list it, when it is a folder): every folder from the root down lets others pass. Both ways are
// looked at, the one named and the one its links lead along.
bool othersMayRead(const std::filesystem::path &path)
{
    namespace fs = std::filesystem;
    const auto mayPass = [](const fs::path &way) {
        fs::path walked;
        for (const fs::path &part : way.parent_path()) {
            walked /= part;
            struct stat st
            {
            };
            if (::stat(walked.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_IXOTH))
                return false;
        }
        return true;
    };
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    struct stat st
    {
    };
    if (ec || !mayPass(path) || !mayPass(real) || ::stat(real.c_str(), &st) != 0)
        return false;
    return (st.st_mode & S_IROTH) && (!S_ISDIR(st.st_mode) || (st.st_mode & S_IXOTH));
}

// The shared libraries this program was started with, as the loader found them.
std::vector<std::filesystem::path> loadedLibraries()
{
    std::vector<std::filesystem::path> found;
    ::dl_iterate_phdr(
        [](dl_phdr_info *info, std::size_t, void *data) {
            // The program itself has no name here, the kernel's own object no file.
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                static_cast<std::vector<std::filesystem::path> *>(data)->emplace_back(info->dlpi_name);
            return 0;
        },
        &found);
    return found;
}

// A folder of the child's user for one run, made when the child drops to that user, and what of the
// environment the child needs changed to go with it:
// - the runtime folder, when the test's is not the user's: the platform code of an application refuses
//   a runtime folder of another user's and makes one of its own in the shared temporary folder instead,
//   where nothing of a test may be left;
// - the sanitizers' suppressions files, copied where the user may read them: a sanitized program reads
//   them when it starts (the child, and the programs it starts) and stops at once when it cannot;
// - the shared libraries of the program's own build that the user may not reach, copied here, with the
//   loader sent here first: the build tree may lie in a folder that only its owner may enter (a root's
//   home folder is 0700), and the new start could not load them through the program's own search path
//   into it. (The program itself is started through /proc/self/exe, which no folder on its way stops;
//   its file lets others run it, as the linker makes it.)
// - the read-only resources the tests are pointed at, copied likewise when the user may not reach them.
// Everything in it belongs to the user. It is named like a temporary home of this process, so that a
// later test program removes it when this one dies before it could.
class ChildFolder
{
public:
    ChildFolder()
    {
        if (::geteuid() != 0)
            return;
        std::string pattern
            = temporaryRoot().string() + "/vantiqa-test-" + std::to_string(::getpid()) + "-child-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a folder under " + pattern);
        m_path = pattern;
        try {
            fill();
        } catch (...) {
            // No destructor runs for an object that was never made.
            NoFollow::remove(m_path);
            throw;
        }
    }
    ~ChildFolder()
    {
        if (!m_path.empty())
            NoFollow::remove(m_path);
    }
    ChildFolder(const ChildFolder &) = delete;
    ChildFolder &operator=(const ChildFolder &) = delete;

    // "NAME=value" for each variable of the environment the child takes in place of the test's.
    const std::vector<std::string> &entries() const { return m_entries; }

private:
    void fill()
    {
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat st
        {
        };
        if (!runtime || ::lstat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != Unprivileged::kUserId)
            m_entries.push_back("XDG_RUNTIME_DIR=" + m_path);
        for (const char *sanitizer : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            reachSuppressions(sanitizer);
        reachLibraries();
        reachResources();
        // The folder and the copies in it: a copy keeps the mode of what it copies, which need not let
        // others read.
        for (const auto &entry : std::filesystem::recursive_directory_iterator(m_path)) {
            if (::lchown(entry.path().c_str(), Unprivileged::kUserId, Unprivileged::kUserId) != 0)
                throw std::runtime_error("cannot hand " + entry.path().string() + " over");
        }
        if (::lchown(m_path.c_str(), Unprivileged::kUserId, Unprivileged::kUserId) != 0)
            throw std::runtime_error("cannot hand " + m_path + " over");
    }

    void reachSuppressions(const std::string &variable)
    {
        const char *set = std::getenv(variable.c_str());
        std::string options = set ? set : "";
        const std::string key = "suppressions=";
        const std::size_t at = options.find(key);
        if (at == std::string::npos)
            return;
        const std::size_t begin = at + key.size();
        const std::size_t end = std::min(options.find(':', begin), options.size());
        const std::string copy = m_path + "/" + variable + ".supp";
        std::error_code ec;
        std::filesystem::copy_file(options.substr(begin, end - begin), copy, ec);
        if (ec)
            return;
        m_entries.push_back(variable + "=" + options.replace(begin, end - begin, copy));
    }

    void reachLibraries()
    {
        namespace fs = std::filesystem;
        const fs::path folder = m_path + "/lib";
        bool copied = false;
        for (const fs::path &library : loadedLibraries()) {
            if (othersMayRead(library))
                continue;
            // Under the name the loader looks for, which is the name it found the library by.
            fs::create_directories(folder);
            fs::copy_file(library, folder / library.filename(), fs::copy_options::overwrite_existing);
            copied = true;
        }
        if (!copied)
            return;
        const char *set = std::getenv("LD_LIBRARY_PATH");
        m_entries.push_back("LD_LIBRARY_PATH=" + folder.string() + (set && *set ? std::string(":") + set : ""));
    }

    void reachResources()
    {
        namespace fs = std::filesystem;
        const char *set = std::getenv("VANTIQA_RESOURCE_DIR");
        if (!set || !*set || !fs::is_directory(set) || othersMayRead(set))
            return;
        const std::string copy = m_path + "/resources";
        fs::copy(set, copy, fs::copy_options::recursive);
        m_entries.push_back("VANTIQA_RESOURCE_DIR=" + copy);
    }

    std::string m_path;
    std::vector<std::string> m_entries;
};

// A list of strings as execve takes it, ending with a null pointer; it points into strings.
std::vector<char *> pointersTo(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string &s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

Unprivileged::Body::Body(std::string name, Function function)
    : m_name(std::move(name))
{
    if (!bodies().emplace(m_name, std::move(function)).second) {
        std::fprintf(stderr, "two unprivileged bodies are named %s\n", m_name.c_str());
        std::abort();
    }
}

Unprivileged::Result Unprivileged::run(const Body &body, const Arguments &args, int timeoutSeconds)
{
    // Everything the child needs is made before the fork: between fork and exec it may only make
    // calls that take no lock.
    const ChildFolder folder;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::vector<std::string> argStrings {ec ? std::string("test") : self.string(), kChildMarker, body.name(),
                                         std::to_string(fds[1])};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    // The test's environment as it is now (the tests change it on their main thread only).
    std::vector<std::string> envStrings = folder.entries();
    for (char **e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::none_of(folder.entries().begin(), folder.entries().end(),
                         [&name](const std::string &own) { return own.compare(0, name.size() + 1, name + "=") == 0; }))
            envStrings.push_back(entry);
    }
    const std::vector<char *> argv = pointersTo(argStrings);
    const std::vector<char *> envp = pointersTo(envStrings);
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::runtime_error("cannot fork");
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The report's end stays open across the exec; nothing else of the parent's is needed.
        ::fcntl(fds[1], F_SETFD, 0);
        // A group of its own, so that a child ended on time-out takes what it started with it.
        ::setpgid(0, 0);
        if (!dropToUnprivilegedUser())
            ::_exit(kCouldNotDrop);
        // Set after the drop, which clears it: a child outlives no test.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(kCouldNotStart);
        ::execve("/proc/self/exe", argv.data(), envp.data());
        ::_exit(kCouldNotStart);
    }
    ::close(fds[1]);

    std::string report;
    auto deadline = std::chrono::steady_clock::now() + kStartBound;
    bool begun = false;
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
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        report.append(buffer, std::size_t(n));
        if (!begun && report.front() == kBodyBegins) {
            begun = true;
            report.erase(0, 1);
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        }
    }
    ::close(fds[0]);
    if (timedOut) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
    } else {
        // What the body started and left running goes with it: the group is ended once the child has
        // ended, and before it is collected, so that its number still names this group alone.
        siginfo_t info {};
        while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) { }
        ::kill(-pid, SIGKILL);
    }

    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) { }

    Result result;
    std::int32_t status = kBodyThrew;
    const bool reported = begun && report.size() >= sizeof status;
    if (reported) {
        std::memcpy(&status, report.data(), sizeof status);
        result.output = report.substr(sizeof status);
    }
    if (timedOut && !begun)
        result.output += "\n(the unprivileged child did not get to its body in time)";
    else if (timedOut)
        result.output += "\n(the unprivileged child did not finish in time)";
    else if (WIFSIGNALED(wstatus))
        result.output += "\n(the unprivileged child died of signal " + std::to_string(WTERMSIG(wstatus)) + ")";
    else if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == kCouldNotDrop)
        result.output += "\n(the child could not drop its privileges)";
    else if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == kCouldNotStart)
        result.output += "\n(the child could not be started)";
    else if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == kNoSuchBody)
        result.output += "\n(the program has no body named " + body.name() + ")";
    else if (!reported || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0)
        result.output += "\n(the unprivileged child ended with status " + std::to_string(WEXITSTATUS(wstatus))
            + " before its body finished)";
    else if (status != kBodyThrew)
        result.status = status;
    return result;
}

std::optional<Unprivileged::Call> Unprivileged::childCall(int argc, char **argv)
{
    if (argc < 4 || std::strcmp(argv[1], kChildMarker) != 0)
        return std::nullopt;
    Call call;
    call.body = argv[2];
    call.reportTo = std::atoi(argv[3]);
    call.args.assign(argv + 4, argv + argc);
    return call;
}

void Unprivileged::runChild(const Call &call)
{
    const auto found = bodies().find(call.body);
    if (found == bodies().end())
        ::_exit(kNoSuchBody);
    // Programs the body starts do not hold the report open: the test would wait for them too.
    ::fcntl(call.reportTo, F_SETFD, FD_CLOEXEC);
    // A test of the time a start may take holds the child here, as a slow start on a busy machine would.
    if (const char *pause = std::getenv(kStartPauseVariable))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(pause)));
    writeAll(call.reportTo, &kBodyBegins, 1);
    std::string out;
    std::int32_t status = kBodyThrew;
    try {
        status = found->second(call.args, out);
    } catch (const std::exception &e) {
        out += std::string("the body threw: ") + e.what();
        status = kBodyThrew;
    } catch (...) {
        out += "the body threw";
        status = kBodyThrew;
    }
    writeAll(call.reportTo, reinterpret_cast<const char *>(&status), sizeof status);
    writeAll(call.reportTo, out.data(), out.size());
    ::close(call.reportTo);
    // The child owns nothing that needs an orderly end: the test's files are the parent's, and the
    // objects the body left (an application's threads among them) need not be taken down.
    ::_exit(0);
}

void Unprivileged::handOver(const std::string &path)
{
    namespace fs = std::filesystem;
    // Only what lies in the temporary folder, whoever runs the test: the folders on the way resolved
    // (a ".." or a link among them may lead anywhere), the thing itself taken as itself.
    const fs::path root = temporaryRoot();
    if (root == root.root_path())
        throw std::invalid_argument("a hand-over of " + path + " is refused: the temporary folder is " + root.string());
    fs::path named = fs::absolute(path).lexically_normal();
    if (!named.has_filename())
        named = named.parent_path();
    const fs::path target = fs::weakly_canonical(named.parent_path()) / named.filename();
    if (!liesBelow(target, root))
        throw std::invalid_argument("a hand-over of " + path + " is refused: it lies outside the temporary folder "
                                    + root.string());
    if (::geteuid() != 0)
        return;
    const auto give = [](const fs::path &p) {
        if (::lchown(p.c_str(), kUserId, kUserId) != 0)
            throw std::runtime_error("cannot hand " + p.string() + " over");
    };
    give(target);
    if (fs::is_directory(fs::symlink_status(target))) {
        for (const auto &entry : fs::recursive_directory_iterator(target))
            give(entry.path());
    }
    // The folders on the way: only those in the temporary folder, and only the right to pass through.
    for (fs::path above = fs::weakly_canonical(target).parent_path(); liesBelow(above, root);
         above = above.parent_path()) {
        struct stat st
        {
        };
        if (::lstat(above.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && !(st.st_mode & S_IXOTH))
            NoFollow::setMode(above.string(), (st.st_mode & 07777) | S_IXOTH);
    }
}
