// Test programs leave no temporary home behind, however they end; a program that crashed leaves
// its homes to the next run, which removes them.
#include "TempHome.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

int homesIn(const std::string &folder)
{
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        count += entry.path().filename().string().rfind("vantiqa-test-", 0) == 0 ? 1 : 0;
    return count;
}

int runProbe(const std::string &program, const std::string &tmp, const std::string &mode)
{
    return TestMedia::run({"env", "TMPDIR=" + tmp, "VANTIQA_CLEANUP_PROBE=" + mode, program});
}

} // namespace

TEST(TempHomeCleanup, NoHomeIsLeftHoweverTheProgramEnds)
{
    struct Case
    {
        const char *mode;
        int status; // -1: killed by a signal
        int homesLeft;
    };
    const Case cases[] = {
        {"pass", 0, 0}, {"fail", 1, 0}, {"throw", 1, 0}, {"exit", 0, 0}, {"late-write", 0, 0}, {"crash", -1, 1},
    };
    for (const char *program : {VANTIQA_CLEANUP_PROBE_PLAIN, VANTIQA_CLEANUP_PROBE_CORE, VANTIQA_CLEANUP_PROBE_QT}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(program) + " " + c.mode);
            const std::string tmp
                = TempHome::path() + "/tmp-" + std::filesystem::path(program).filename().string() + "-" + c.mode;
            std::filesystem::create_directories(tmp);
            EXPECT_EQ(runProbe(program, tmp, c.mode), c.status);
            EXPECT_EQ(homesIn(tmp), c.homesLeft);
            // The next run removes what a crashed one left.
            EXPECT_EQ(runProbe(program, tmp, "pass"), 0);
            EXPECT_EQ(homesIn(tmp), 0);
        }
    }
}
