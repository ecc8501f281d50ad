// A test program that ends as VANTIQA_CLEANUP_PROBE says, for the test of the temporary homes'
// clean-up (TempHomeCleanupTest.cpp). Built with each test main; never run by CTest itself.
#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

std::string mode()
{
    const char *m = std::getenv("VANTIQA_CLEANUP_PROBE");
    return m ? m : "pass";
}

void leaveSomethingInTheHome()
{
    const std::string dir = TempHome::path() + "/.config/Pelliqo";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/Vantiqa.conf") << "[General]\n";
}

// Writes into the home of the test that made it when the program ends, as a settings object that
// flushes in its destructor does.
struct LateWriter
{
    std::string home;
    ~LateWriter()
    {
        std::filesystem::create_directories(home + "/.local/state/Vantiqa/Logs");
        std::ofstream(home + "/.local/state/Vantiqa/Logs/late.log") << "written after the test\n";
    }
};

} // namespace

TEST(CleanupProbe, First)
{
    leaveSomethingInTheHome();
    const std::string m = mode();
    if (m == "fail")
        ADD_FAILURE() << "failing on purpose";
    else if (m == "throw")
        throw std::runtime_error("throwing on purpose");
    else if (m == "exit")
        std::exit(0);
    else if (m == "crash")
        std::abort();
    else if (m == "late-write")
        static LateWriter writer {TempHome::path()};
}

TEST(CleanupProbe, Second)
{
    leaveSomethingInTheHome();
}
