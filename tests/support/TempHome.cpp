#include "TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace {
std::string g_home;

void setFolder(const char *var, const std::string &dir, mode_t mode)
{
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), mode);
    ::setenv(var, dir.c_str(), 1);
}
} // namespace

void TempHome::enter()
{
    leave();
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantiqa-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary home under " + pattern);
    g_home = pattern;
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
    std::error_code ec;
    std::filesystem::remove_all(g_home, ec);
    g_home.clear();
}

const std::string &TempHome::path()
{
    return g_home;
}
