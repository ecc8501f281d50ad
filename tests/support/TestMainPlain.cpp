#include "TempHomeListener.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read the resources of the build tree unless told otherwise.
    ::setenv("VANTIQA_RESOURCE_DIR", VANTIQA_TEST_RESOURCE_DIR, 0);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TempHomeListener);
    return RUN_ALL_TESTS();
}
