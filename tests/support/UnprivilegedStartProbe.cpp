// A test program linked as most are, to a shared library of the build (libTriDepth, which the engines
// link): the runner's test starts a copy of it, with the library beside it, from a folder that only its
// owner may enter, as a build tree in a root's home folder is. Its body uses the library, so that the
// child could not start without loading it. Never run by CTest itself.
#include "CmCore.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace {

const Unprivileged::Body
    kUseTheLibrary("StartProbe.useTheLibrary", [](const Unprivileged::Arguments &, std::string &out) {
        out = "user " + std::to_string(::geteuid()) + ", type " + std::to_string(icmDepthToType(CM_DEPTH_16U));
        return 0;
    });

} // namespace

TEST(StartProbe, TheBodyStartsAndReports)
{
    const Unprivileged::Result run = Unprivileged::run(kUseTheLibrary);
    EXPECT_EQ(run.status, 0) << run.output;
    const unsigned user = ::geteuid() == 0 ? Unprivileged::kUserId : ::geteuid();
    EXPECT_EQ(run.output, "user " + std::to_string(user) + ", type " + std::to_string(icmDepthToType(CM_DEPTH_16U)));
}
