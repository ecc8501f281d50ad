#include "TempHomeListener.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    // Tests read the resources of the build tree unless told otherwise.
    ::setenv("VANTIQA_RESOURCE_DIR", VANTIQA_TEST_RESOURCE_DIR, 0);
    // A child started to run one part of a test as another user: the home is its parent's.
    if (const auto call = Unprivileged::childCall(argc, argv))
        Unprivileged::runChild(*call);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TempHomeListener);
    return RUN_ALL_TESTS();
}
