/*
 * Checks that StagedFile gathers its output in a temporary file and puts it in place of the
 * destination only on commit. Without a commit, the folder is left as it was.
 */
#include "StagedFile.h"

#include "GifMillTestMedia.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace GifMillTestMedia;

namespace {

std::string contentsOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(StagedFile, ReplacesTheDestinationOnlyOnCommit)
{
    const std::string folder = TempHome::path() + "/out";
    std::filesystem::create_directories(folder);
    const std::string destination = writeFile(folder + "/a.gif", "old");

    StagedFile file;
    ASSERT_TRUE(file.open(destination));
    // Keeping the temporary file in the destination's folder puts both on one filesystem, which a
    // rename over the destination needs.
    EXPECT_EQ(std::filesystem::path(file.temporaryPath()).parent_path(), folder);
    ASSERT_TRUE(file.write("new", 3));
    EXPECT_EQ(contentsOf(destination), "old"); // readers never see a partial file
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(contentsOf(destination), "new");
    EXPECT_EQ(filesIn(folder), std::vector<std::string> {"a.gif"});

    // Permissions follow the umask like any new file, not the private temporary mode.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(destination.c_str(), &st), 0);
    // The mask can be read only by setting it, hence the set and restore above. With a mask of 022
    // the expected mode is 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(StagedFile, LeavesNothingBehindWhenNotCommitted)
{
    const std::string folder = TempHome::path() + "/out";
    std::filesystem::create_directories(folder);
    {
        // The inner block ends the object's life without a commit, so its destructor has to remove
        // the temporary file.
        StagedFile file;
        ASSERT_TRUE(file.open(folder + "/b.gif"));
        ASSERT_TRUE(file.write("partial", 7));
    }
    EXPECT_EQ(filesIn(folder), std::vector<std::string> {});

    StagedFile file;
    std::string error;
    // A missing parent folder is an error and is not created. After the failed open, write and
    // commit must also report failure.
    EXPECT_FALSE(file.open(folder + "/missing/c.gif", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(file.write("x", 1));
    EXPECT_FALSE(file.commit());
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing"));
}
