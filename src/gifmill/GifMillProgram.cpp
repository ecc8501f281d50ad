/*
 * Turns the command line into one GIF job and the outcome into an exit status. The first
 * argument's extension decides between a request property list and a video with a destination;
 * paths are checked before GifMill is called, and its result goes through exitStatusForResult. The
 * signal handler relies on the temporary path that StagedFile records globally, so
 * installSignalCleanup has to come before run if an interruption is to remove that file.
 */
#include "GifMillProgram.h"

#include "GifMill.h"
#include "StagedFile.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>

extern "C" {
#include <libavutil/log.h>
}

namespace {

bool exists(const std::string &path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

bool isFolder(const std::string &path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string lowercase(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Restoring the default action before raising lets the process die of the same signal, so its
// parent sees a signal death and not an exit status.
void cleanUpAndReraise(int signalNumber)
{
    StagedFile::removeOpenTemporaryForSignal();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

int GifMillProgram::exitStatusForResult(int result)
{
    if (result == 0)
        return 0;
    // A result of -3 becomes 3, while a value outside -4 to 0, such as -7 or 5, becomes 1.
    if (result < 0 && result >= -4)
        return -result;
    return 1;
}

int GifMillProgram::run(const std::vector<std::string> &args)
{
    // Standard error carries gifmill's own messages; decoder chatter would drown them.
    av_log_set_level(AV_LOG_QUIET);

    GifMill::log("enter main......");
    if (args.empty()) {
        GifMill::log("the param is less.");
        return kExitMissingArgument;
    }

    const std::string &first = args[0];
    // The comparison ignores case, so "A.PLIST" also counts as a request; further arguments are
    // then ignored.
    if (lowercase(std::filesystem::path(first).extension().string()) == ".plist") {
        if (!exists(first)) {
            GifMill::log("the srcPath:" + first + " file not exsit.");
            return kExitMissingFile;
        }
        const int result = GifMill::generateGIFWithProtocol(first);
        if (result == 0)
            GifMill::log("succ");
        return exitStatusForResult(result);
    }

    if (args.size() < 2) {
        GifMill::log("Has no the desPath param.");
        return kExitMissingArgument;
    }
    const std::string &src = args[0];
    std::string dst = args[1];
    if (src.empty() || dst.empty()) {
        GifMill::log("the srcPath or desPath is empty.");
        return kExitEmptyPath;
    }
    if (!exists(src)) {
        GifMill::log("the srcPath:" + src + " file not exsit.");
        return kExitMissingFile;
    }
    if (isFolder(dst)) {
        // With source "v/clip.mov", the folder "out//" is trimmed to "out" and becomes
        // "out/clip.GIF". The root keeps its single slash and gives "/clip.GIF".
        while (dst.size() > 1 && dst.back() == '/')
            dst.pop_back();
        if (dst != "/")
            dst += '/';
        dst += std::filesystem::path(src).stem().string() + ".GIF";
    }
    const int result = GifMill::generateGIFFromPath(src, dst);
    if (result == 0)
        GifMill::log("succ");
    return exitStatusForResult(result);
}

void GifMillProgram::installSignalCleanup()
{
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signalNumber, cleanUpAndReraise);
}
