// Test programs leave no temporary home behind, however they end; a program that crashed leaves
// its homes to the next run, which removes them.
#include "TempHome.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

int homesIn(const std::string &folder)
{
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        count += entry.path().filename().string().rfind("vantiqa-test-", 0) == 0 ? 1 : 0;
    return count;
}

// The probe's end, with what it printed: a status nobody expected says why.
struct ProbeRun
{
    int status = -1;
    std::string said;
};

ProbeRun runProbe(const std::string &program, const std::string &tmp, const std::string &mode)
{
    const TestMedia::Captured run
        = TestMedia::runCapturing({"env", "TMPDIR=" + tmp, "VANTIQA_CLEANUP_PROBE=" + mode, program});
    // The end of each is enough: gtest's summary, a sanitizer's report.
    const auto tail
        = [](const std::string &text) { return text.size() > 4000 ? text.substr(text.size() - 4000) : text; };
    return {run.status, "--- out:\n" + tail(run.out) + "--- err:\n" + tail(run.err)};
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
            const ProbeRun run = runProbe(program, tmp, c.mode);
            EXPECT_EQ(run.status, c.status) << run.said;
            EXPECT_EQ(homesIn(tmp), c.homesLeft);
            // The next run removes what a crashed one left.
            const ProbeRun next = runProbe(program, tmp, "pass");
            EXPECT_EQ(next.status, 0) << next.said;
            EXPECT_EQ(homesIn(tmp), 0);
        }
    }
}
