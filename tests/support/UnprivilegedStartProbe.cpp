// A test program linked as most are, to a shared library of the build (libTriDepth, which the engines
// link): the runner's test starts a copy of it, with the library beside it, from a folder that only its
// owner may enter, as a build tree in a root's home folder is. Its body uses the library, so that the
// child could not start without loading it, and reads the resources the test points it at, which lie
// there too. Never run by CTest itself.
#include "CmCore.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

// The user it runs as, what the library says, and what the resources' marker holds.
std::string report()
{
    const char *resources = std::getenv("VANTIQA_RESOURCE_DIR");
    std::ifstream marker(std::string(resources ? resources : "") + "/marker");
    return "user " + std::to_string(::geteuid()) + ", type " + std::to_string(icmDepthToType(CM_DEPTH_16U))
        + ", marker " + std::string(std::istreambuf_iterator<char>(marker), {});
}

const Unprivileged::Body kReport("StartProbe.report", [](const Unprivileged::Arguments &, std::string &out) {
    out = report();
    return 0;
});

} // namespace

TEST(StartProbe, TheBodyStartsAndReports)
{
    const Unprivileged::Result run = Unprivileged::run(kReport);
    EXPECT_EQ(run.status, 0) << run.output;
    std::string expected = report();
    EXPECT_NE(expected.find("marker here"), std::string::npos) << expected;
    if (::geteuid() == 0)
        expected.replace(0, expected.find(','), "user " + std::to_string(Unprivileged::kUserId));
    EXPECT_EQ(run.output, expected);
}
