/*
 * Checks that RegularFile::readAll returns the bytes of a non-empty regular file within a size
 * limit and nothing for other paths. Each case is read on its own thread, so that a read that
 * hangs is reported as a failure instead of stopping the test run.
 */
#include "RegularFile.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string makeFile(const std::string &path, const std::string &bytes)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is used.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

} // namespace

TEST(RegularFile, ReadsOnlyANonEmptyRegularFileWithinTheLimit)
{
    const std::string home = TempHome::path();
    const std::string fifo = home + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        const char *what;
        std::string path;
        bool read;
    };
    const Case cases[] = {
        {"a file of exactly the limit", makeFile(home + "/limit", std::string(8, 'x')), true},
        {"a file over the limit", makeFile(home + "/over", std::string(9, 'x')), false},
        {"an empty file", makeFile(home + "/empty", ""), false},
        {"a folder", home, false},
        {"a device", "/dev/zero", false},
        {"a pipe nobody writes to", fifo, false},
        {"a missing file", home + "/missing", false},
        {"no name", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto reading = std::async(std::launch::async, [&] { return RegularFile::readAll(c.path, 8); });
        if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Let the reader go so that the test can end.
            const int writer = ::open(c.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            // Opening a pipe for reading can block until a writer appears, so the writer opened
            // above releases it. The reader must finish before the writer is closed.
            reading.wait();
            if (writer >= 0)
                ::close(writer);
            ADD_FAILURE() << "the read blocked";
            continue;
        }
        const auto bytes = reading.get();
        ASSERT_EQ(bytes.has_value(), c.read);
        if (c.read) {
            // The limit is inclusive: 8 bytes are read in full, 9 give nothing.
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), std::string(8, 'x'));
        }
    }
}
