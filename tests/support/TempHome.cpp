#include "TempHome.h"

#include "NoFollow.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kPrefix = "vantiqa-test-";

std::string g_home;
// Every home this process made: code that still holds an old home's path may write there after the
// test left it (a late flush creates the folders again), so all of them go once more at exit.
std::vector<std::string> g_made;

void setFolder(const char *var, const std::string &dir, mode_t mode)
{
    fs::create_directories(dir);
    NoFollow::setMode(dir, mode);
    ::setenv(var, dir.c_str(), 1);
}

void removeEveryHomeMade()
{
    for (const std::string &home : g_made)
        NoFollow::remove(home);
}

// The pid in a home's name "vantiqa-test-<pid>-XXXXXX", or 0.
pid_t ownerOf(const std::string &name)
{
    if (name.rfind(kPrefix, 0) != 0)
        return 0;
    const std::string rest = name.substr(kPrefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash)
        return 0;
    return static_cast<pid_t>(std::strtol(rest.substr(0, dash).c_str(), nullptr, 10));
}

// Homes of test programs that died before they could remove them (a crash, a kill on time-out).
void removeAbandonedHomes(const std::string &temporaryFolder)
{
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(temporaryFolder, ec)) {
        const pid_t owner = ownerOf(entry.path().filename().string());
        if (owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH)
            NoFollow::remove(entry.path().string());
    }
}

std::string temporaryFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

} // namespace

void TempHome::enter()
{
    leave();
    const std::string tmp = temporaryFolder();
    static const bool once = [&tmp] {
        removeAbandonedHomes(tmp);
        std::atexit(removeEveryHomeMade);
        return true;
    }();
    (void)once;
    std::string pattern = tmp + "/" + kPrefix + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary home under " + pattern);
    g_home = pattern;
    g_made.push_back(g_home);
    ::setenv("HOME", g_home.c_str(), 1);
    setFolder("XDG_CONFIG_HOME", g_home + "/.config", 0700);
    setFolder("XDG_DATA_HOME", g_home + "/.local/share", 0700);
    setFolder("XDG_STATE_HOME", g_home + "/.local/state", 0700);
    setFolder("XDG_CACHE_HOME", g_home + "/.cache", 0700);
    setFolder("XDG_RUNTIME_DIR", g_home + "/.runtime", 0700);
    ::unsetenv("XDG_CONFIG_DIRS");
    ::unsetenv("XDG_DATA_DIRS");
}

void TempHome::leave()
{
    if (g_home.empty())
        return;
    NoFollow::remove(g_home);
    g_home.clear();
}

const std::string &TempHome::path()
{
    return g_home;
}
