#include "FileSizeLimit.h"
#include "LoopbackHttpServer.h"
#include "NoFollow.h"
#include "ProcessEnded.h"
#include "SparseFile.h"
#include "TempHome.h"
#include "TestMedia.h"
#include "Unprivileged.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Reply
{
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

Reply fetch(const QUrl &url, const QByteArray &range = {}, int timeoutMs = 5000)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->isFinished() ? reply->readAll() : QByteArray();
    r.error = reply->isFinished() ? reply->error() : QNetworkReply::TimeoutError;
    return r;
}

// The stamps of a stream's packets as ffprobe reads them, in the stream's ticks (-1: none).
std::vector<long long> packetStamps(const std::string &path, const std::string &stream)
{
    const TestMedia::Captured probed = TestMedia::runCapturing(
        {"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "packet=pts", "-of", "csv=p=0", path});
    std::vector<long long> stamps;
    std::istringstream lines(probed.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        stamps.push_back(line.rfind("N/A", 0) == 0 ? -1 : std::stoll(line));
    }
    return stamps;
}

} // namespace

TEST(TempHome, EveryStandardFolderLiesUnderTheTemporaryHome)
{
    const QString home = QString::fromStdString(TempHome::path());
    ASSERT_FALSE(home.isEmpty());
    EXPECT_EQ(QDir::homePath(), home);
    for (auto loc : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation,
                     QStandardPaths::GenericCacheLocation, QStandardPaths::MoviesLocation,
                     QStandardPaths::PicturesLocation, QStandardPaths::MusicLocation}) {
        EXPECT_TRUE(QStandardPaths::writableLocation(loc).startsWith(home + QLatin1Char('/')))
            << QStandardPaths::writableLocation(loc).toStdString();
    }
}

TEST(TestMedia, GeneratesPlayableFilesOnce)
{
    for (auto kind :
         {TestMedia::Kind::Mp4H264Aac, TestMedia::Kind::Wav, TestMedia::Kind::Mp3, TestMedia::Kind::MkvTwoAudioSrt}) {
        const std::string path = TestMedia::path(kind);
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_GT(std::filesystem::file_size(path), 1000u) << path;
        EXPECT_EQ(TestMedia::path(kind), path);
    }
    // Two audio tracks and one subtitle track in the MKV.
    EXPECT_EQ(TestMedia::run({"ffprobe", "-v", "error", "-select_streams", "s:0", "-show_entries", "stream=index",
                              TestMedia::path(TestMedia::Kind::MkvTwoAudioSrt)}),
              0);
}

// Each glitch moves the stamps of its own frames of a program stream's AC-3 and nothing else, as a
// reader reads them: that many frames in a row, from the time asked on, by the shift asked.
TEST(TestMedia, SoundStampGlitchesMoveTheStampsOfTheirFramesAlone)
{
    const std::string clean
        = TestMedia::cachedFfmpeg("ac3_448k.vob",
                                  {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=3", "-f", "lavfi", "-i",
                                   "sine=frequency=1000:sample_rate=48000:duration=3", "-ac", "2", "-c:v", "mpeg2video",
                                   "-c:a", "ac3", "-b:a", "448k", "-shortest", "-f", "vob"});
    const std::vector<long long> before = packetStamps(clean, "a:0");
    ASSERT_GT(before.size(), 80u);
    const std::string glitched = TempHome::path() + "/glitched.vob";
    const std::vector<TestMedia::SoundStampGlitch> glitches {
        {1.0, 1, 0.032},
        {1.0, 2, 0.032},
        {1.0, 3, 0.032},
        {1.5, 1, -0.02},
    };
    for (const TestMedia::SoundStampGlitch &g : glitches) {
        SCOPED_TRACE(std::to_string(g.frames) + " frames by " + std::to_string(g.shift));
        ASSERT_TRUE(TestMedia::glitchSoundStamps(clean, glitched, {g}));
        EXPECT_EQ(std::filesystem::file_size(glitched), std::filesystem::file_size(clean));
        const std::vector<long long> after = packetStamps(glitched, "a:0");
        ASSERT_EQ(after.size(), before.size());
        std::vector<std::size_t> moved;
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i] != before[i]) {
                moved.push_back(i);
                EXPECT_EQ(after[i] - before[i], std::llround(g.shift * 90000)) << "packet " << i;
            }
        }
        ASSERT_EQ(moved.size(), std::size_t(g.frames));
        EXPECT_EQ(moved.back() - moved.front() + 1, std::size_t(g.frames));
        EXPECT_GE(before[moved.front()] - before.front(), std::llround(g.at * 90000));
        EXPECT_LT(before[moved.front()] - before.front(), std::llround((g.at + 0.2) * 90000));
    }
    // No place for it: nothing is written.
    std::filesystem::remove(glitched);
    EXPECT_FALSE(TestMedia::glitchSoundStamps(clean, glitched, {{10.0, 1, 0.032}}));
    EXPECT_FALSE(std::filesystem::exists(glitched));
}

// Every other picture packet of a camera's program stream loses its stamps, the file keeping its size
// and every picture.
TEST(TestMedia, UnstampedPicturesLoseTheirStampsAlone)
{
    const std::string camera = TestMedia::path(TestMedia::Kind::CamcorderMpeg2Ps);
    const std::string unstamped = TempHome::path() + "/unstamped.mpg";
    ASSERT_TRUE(TestMedia::unstampPictures(camera, unstamped, 2));
    EXPECT_EQ(std::filesystem::file_size(unstamped), std::filesystem::file_size(camera));
    const std::vector<long long> before = packetStamps(camera, "v:0");
    const std::vector<long long> after = packetStamps(unstamped, "v:0");
    ASSERT_EQ(after.size(), before.size());
    const auto missing
        = [](const std::vector<long long> &stamps) { return std::count(stamps.cbegin(), stamps.cend(), -1); };
    EXPECT_GE(missing(after), missing(before) + 10);
    const auto frames = [](const std::string &path) {
        return TestMedia::runCapturing({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                        "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path})
            .out;
    };
    EXPECT_EQ(frames(unstamped), frames(camera));
}

TEST(LoopbackHttpServer, ServesWholeAndPartialContent)
{
    LoopbackHttpServer server;
    server.serveData(QStringLiteral("/a.txt"), "0123456789", "text/plain");

    const Reply whole = fetch(server.url(QStringLiteral("/a.txt")));
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, "0123456789");

    struct Case
    {
        QByteArray range;
        int status;
        QByteArray body;
    };
    const Case cases[]
        = {{"bytes=2-4", 206, "234"}, {"bytes=7-", 206, "789"}, {"bytes=-2", 206, "89"}, {"bytes=20-30", 416, ""}};
    for (const auto &c : cases) {
        const Reply r = fetch(server.url(QStringLiteral("/a.txt")), c.range);
        EXPECT_EQ(r.status, c.status) << c.range.constData();
        EXPECT_EQ(r.body, c.body) << c.range.constData();
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/a.txt")), 5);
    EXPECT_EQ(server.lastRequestHeader(QStringLiteral("/a.txt"), "Range"), "bytes=20-30");
}

TEST(LoopbackHttpServer, FailsUnknownAndFailedPathsAndCanStall)
{
    LoopbackHttpServer server;
    server.fail(QStringLiteral("/broken"), 503);
    EXPECT_EQ(fetch(server.url(QStringLiteral("/broken"))).status, 503);
    EXPECT_EQ(fetch(server.url(QStringLiteral("/missing"))).status, 404);

    server.serveData(QStringLiteral("/slow"), QByteArray(1000, 'x'), "application/octet-stream");
    server.stall(QStringLiteral("/slow"), 10);
    const Reply stalled = fetch(server.url(QStringLiteral("/slow")), {}, 300);
    EXPECT_EQ(stalled.error, QNetworkReply::TimeoutError);
}

namespace {

// Tries one change (args: "create", "write" or "remove", and a path) and says whether the
// permissions stopped it (7) or it was done (0); out names the user it ran as.
const Unprivileged::Body
    kTryAChange("TestSupport.tryAChange", [](const Unprivileged::Arguments &args, std::string &out) {
        out = std::to_string(::geteuid());
        const std::string &what = args.at(0);
        const char *path = args.at(1).c_str();
        int result = -1;
        if (what == "remove") {
            result = ::unlink(path);
        } else {
            const int flags = what == "create" ? O_WRONLY | O_CREAT | O_EXCL : O_WRONLY;
            result = ::open(path, flags | O_CLOEXEC, 0600);
            if (result >= 0)
                ::close(result);
        }
        return result < 0 && (errno == EACCES || errno == EPERM) ? 7 : result < 0 ? 1 : 0;
    });

const Unprivileged::Body kAbort("TestSupport.abort",
                                [](const Unprivileged::Arguments &, std::string &) -> int { std::abort(); });

const Unprivileged::Body kThrow("TestSupport.throw", [](const Unprivileged::Arguments &, std::string &) -> int {
    throw std::runtime_error("no");
});

const Unprivileged::Body kHang("TestSupport.hang", [](const Unprivileged::Arguments &, std::string &) {
    ::pause();
    return 0;
});

// Its arguments, each in brackets, then the home it sees.
const Unprivileged::Body kEcho("TestSupport.echo", [](const Unprivileged::Arguments &args, std::string &out) {
    for (const std::string &arg : args)
        out += "[" + arg + "]";
    const char *home = std::getenv("HOME");
    out += home ? home : "(no home)";
    return int(args.size());
});

// What a body does that a copy of a busy process could not: reads the environment, allocates.
const Unprivileged::Body kBusyBody("TestSupport.busyBody", [](const Unprivileged::Arguments &, std::string &out) {
    out = qgetenv("VANTIQA_NOISE").toStdString();
    std::vector<std::string> garbage(1000, std::string(100, 'x'));
    return garbage.size() == 1000 ? 3 : 0;
});

} // namespace

// The body is stopped by what stops a user who is not root, whoever runs the test, and does what such a
// user may do; what it was refused is left as it was.
TEST(Unprivileged, PermissionsStopTheBodyWhoeverRunsTheTest)
{
    namespace fs = std::filesystem;
    const std::string locked = TempHome::path() + "/locked";
    const std::string open = TempHome::path() + "/open";
    const std::string rootOnly = TempHome::path() + "/root-only";
    fs::create_directories(locked);
    fs::create_directories(open);
    fs::create_directories(rootOnly + "/passage");
    std::ofstream(locked + "/kept") << "kept";
    std::ofstream(rootOnly + "/secret") << "secret";
    Unprivileged::handOver(locked);
    Unprivileged::handOver(open);
    // The user passes through the folder of the test's user, and may neither change it nor what it holds.
    Unprivileged::handOver(rootOnly + "/passage");
    ASSERT_TRUE(NoFollow::setMode(locked, 0500));
    ASSERT_TRUE(NoFollow::setMode(rootOnly + "/secret", 0400));
    ASSERT_TRUE(NoFollow::setMode(rootOnly, 0555));
    const struct
    {
        const char *what;
        std::string path;
        int status;
    } cases[] = {
        {"create", locked + "/x", 7},       {"remove", locked + "/kept", 7}, {"remove", rootOnly + "/secret", 7},
        {"write", rootOnly + "/secret", 7}, {"create", rootOnly + "/x", 7},  {"create", open + "/x", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.path);
        const Unprivileged::Result run = Unprivileged::run(kTryAChange, {c.what, c.path});
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output, "0") << "the body must not run as root";
    }
    NoFollow::setMode(locked, 0700);
    NoFollow::setMode(rootOnly, 0700);
    EXPECT_FALSE(fs::exists(locked + "/x"));
    EXPECT_FALSE(fs::exists(rootOnly + "/x"));
    EXPECT_TRUE(fs::exists(open + "/x"));
    std::ifstream kept(locked + "/kept"), secret(rootOnly + "/secret");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secret), {}), "secret");
}

TEST(Unprivileged, ABodyThatDiesThrowsOrHangsIsReported)
{
    const Unprivileged::Result died = Unprivileged::run(kAbort);
    EXPECT_EQ(died.status, -1);
    EXPECT_NE(died.output.find("signal"), std::string::npos) << died.output;
    const Unprivileged::Result threw = Unprivileged::run(kThrow);
    EXPECT_EQ(threw.status, -1);
    EXPECT_NE(threw.output.find("threw: no"), std::string::npos) << threw.output;
    const Unprivileged::Result hung = Unprivileged::run(kHang, {}, 1);
    EXPECT_EQ(hung.status, -1);
    EXPECT_NE(hung.output.find("in time"), std::string::npos) << hung.output;
}

// A body's time counts from its beginning: a program that is slow to start, as on a busy machine,
// does not use it up.
TEST(Unprivileged, ASlowStartLeavesTheBodyItsWholeTime)
{
    qputenv("VANTIQA_UNPRIVILEGED_START_PAUSE_MS", "3000");
    const Unprivileged::Result slow = Unprivileged::run(kEcho, {"a"}, 1);
    qunsetenv("VANTIQA_UNPRIVILEGED_START_PAUSE_MS");
    EXPECT_EQ(slow.status, 1) << slow.output;
    const Unprivileged::Result hung = Unprivileged::run(kHang, {}, 1);
    EXPECT_NE(hung.output.find("did not finish in time"), std::string::npos) << hung.output;
}

// The child is a start of the program of its own: it takes its arguments as they are (none of them
// read as an option of the program's), lives in the test's home and leaves it in place.
TEST(Unprivileged, TheChildTakesItsArgumentsAsTheyAreAndKeepsTheTestsHome)
{
    const std::string marker = TempHome::path() + "/marker";
    std::ofstream(marker) << "here";
    const Unprivileged::Arguments args {"", "two words", "-platform", "--gtest_list_tests", "\u00fcn\u00efcode \"q\""};
    const Unprivileged::Result run = Unprivileged::run(kEcho, args);
    EXPECT_EQ(run.status, int(args.size())) << run.output;
    EXPECT_EQ(run.output, "[][two words][-platform][--gtest_list_tests][\u00fcn\u00efcode \"q\"]" + TempHome::path());
    EXPECT_TRUE(std::filesystem::exists(marker));
}

// Other threads of the test may hold the environment's lock or the allocator's at any time: a child
// started meanwhile is never held by them.
TEST(Unprivileged, ARunIsNotHeldByTheTestsBusyThreads)
{
    qputenv("VANTIQA_NOISE", "noise");
    std::atomic<bool> stop {false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&stop] {
            // Most of the time inside the environment's lock, and allocating there.
            while (!stop)
                qgetenv("VANTIQA_NOISE");
        });
    }
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Unprivileged::Result run = Unprivileged::run(kBusyBody, {}, 60);
        EXPECT_EQ(run.status, 3) << run.output;
        EXPECT_EQ(run.output, "noise");
    }
    stop = true;
    for (std::thread &thread : threads)
        thread.join();
    qunsetenv("VANTIQA_NOISE");
}

namespace {

// Starts a program that would run for ten minutes and returns at once, leaving it running; out is its
// process id.
const Unprivileged::Body
    kStartAndLeave("TestSupport.startAndLeave", [](const Unprivileged::Arguments &, std::string &out) {
        std::vector<std::string> argStrings {"sleep", "600"};
        std::vector<char *> argv {argStrings[0].data(), argStrings[1].data(), nullptr};
        pid_t pid = 0;
        if (::posix_spawnp(&pid, "sleep", nullptr, nullptr, argv.data(), environ) != 0)
            return 1;
        out = std::to_string(pid);
        return 0;
    });

// Sets TMPDIR for a test and puts back what was there.
class TemporaryFolderSetTo
{
public:
    explicit TemporaryFolderSetTo(const std::string &folder)
        : m_was(qgetenv("TMPDIR"))
        , m_wasSet(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QByteArray::fromStdString(folder));
    }
    ~TemporaryFolderSetTo()
    {
        if (m_wasSet)
            qputenv("TMPDIR", m_was);
        else
            qunsetenv("TMPDIR");
    }
    TemporaryFolderSetTo(const TemporaryFolderSetTo &) = delete;
    TemporaryFolderSetTo &operator=(const TemporaryFolderSetTo &) = delete;

private:
    QByteArray m_was;
    bool m_wasSet;
};

uid_t ownerOf(const std::string &path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : uid_t(-1);
}

} // namespace

// A body that starts a program and returns does not leave it running: it ends with the child.
TEST(Unprivileged, WhatABodyLeftRunningEndsWithIt)
{
    const Unprivileged::Result run = Unprivileged::run(kStartAndLeave);
    ASSERT_EQ(run.status, 0) << run.output;
    const qint64 program = std::stoll(run.output);
    QElapsedTimer waited;
    waited.start();
    while (!processHasEnded(program) && waited.elapsed() < 30000)
        QThread::msleep(20);
    const bool ended = processHasEnded(program);
    if (!ended)
        ::kill(pid_t(program), SIGKILL);
    EXPECT_TRUE(ended) << "the program the body started still runs";
}

// A hand-over changes owners only in the temporary folder: anything else it is given, by its name or by
// a way that leads out of the temporary folder, fails the test and is left as it was.
TEST(Unprivileged, AHandOverRefusesWhatLiesOutsideTheTemporaryFolder)
{
    namespace fs = std::filesystem;
    // A temporary folder of the test's own, so that what lies outside it is the test's too: every path
    // given lies in the test's home, which is all a hand-over that failed to refuse could change.
    const std::string tmp = TempHome::path() + "/tmp";
    const std::string outside = TempHome::path() + "/outside";
    fs::create_directories(tmp + "/inside");
    fs::create_directories(outside + "/inner");
    fs::create_directory_symlink(outside, tmp + "/link");
    const TemporaryFolderSetTo temporaryFolder(tmp);
    const struct
    {
        const char *what;
        std::string path;
    } refused[] = {
        {"a folder outside", outside},
        {"the temporary folder itself", tmp},
        {"the temporary folder named with a slash", tmp + "/"},
        {"a way up out of it", tmp + "/inside/../../outside"},
        {"a way through a link on it that leads out", tmp + "/link/inner"},
        {"the folder above it", TempHome::path()},
    };
    const uid_t user = ::geteuid();
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(Unprivileged::handOver(c.path), std::invalid_argument);
        EXPECT_EQ(ownerOf(outside), user);
        EXPECT_EQ(ownerOf(outside + "/inner"), user);
        EXPECT_EQ(ownerOf(tmp), user);
        EXPECT_EQ(ownerOf(TempHome::path()), user);
    }
    // What lies in it is handed over, the link as itself.
    const uid_t handedTo = user == 0 ? Unprivileged::kUserId : user;
    EXPECT_NO_THROW(Unprivileged::handOver(tmp + "/inside"));
    EXPECT_NO_THROW(Unprivileged::handOver(tmp + "/link"));
    EXPECT_EQ(ownerOf(tmp + "/inside"), handedTo);
    EXPECT_EQ(ownerOf(tmp + "/link"), handedTo);
    EXPECT_EQ(ownerOf(outside), user);
}

// A test program starts its child wherever it lies: from a folder that only its owner may enter (as a
// build tree in a root's home folder), with a shared library of its build that it finds only there, and
// the resources it is pointed at there too.
TEST(Unprivileged, AProgramInAFolderOnlyItsOwnerMayEnterStartsItsChild)
{
    namespace fs = std::filesystem;
    const std::string locked = TempHome::path() + "/locked";
    const std::string build = locked + "/build";
    fs::create_directories(build);
    ASSERT_TRUE(NoFollow::setMode(locked, 0700));
    const std::string program = build + "/" + fs::path(VANTIQA_START_PROBE).filename().string();
    fs::copy_file(VANTIQA_START_PROBE, program);
    fs::copy_file(VANTIQA_START_PROBE_LIBRARY, build + "/" VANTIQA_START_PROBE_LIBRARY_NAME);
    fs::create_directories(build + "/resources");
    std::ofstream(build + "/resources/marker") << "here";
    const TestMedia::Captured run
        = TestMedia::runCapturing({"env", "VANTIQA_RESOURCE_DIR=" + build + "/resources", program});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out << run.err;
}

namespace {

unsigned modeOf(const std::string &path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
}

} // namespace

// What a clean-up finds may be a link to something outside the test's folder (a device node, another
// user's file): it removes the link and changes nothing where the link points, folders whose rights were
// taken away included.
TEST(NoFollow, ACleanUpRemovesLinksAndLeavesWhatTheyNameAsItWas)
{
    namespace fs = std::filesystem;
    const std::string outside = TempHome::path() + "/outside";
    const std::string area = TempHome::path() + "/area";
    fs::create_directories(outside + "/shelf");
    std::ofstream(outside + "/kept") << "kept";
    std::ofstream(outside + "/shelf/book") << "book";
    ASSERT_EQ(::chmod((outside + "/kept").c_str(), 0640), 0);
    ASSERT_EQ(::chmod((outside + "/shelf/book").c_str(), 0600), 0);
    ASSERT_EQ(::chmod((outside + "/shelf").c_str(), 0750), 0);
    fs::create_directories(area + "/locked/inner");
    std::ofstream(area + "/locked/inner/sealed") << "sealed";
    ASSERT_EQ(::chmod((area + "/locked/inner/sealed").c_str(), 0), 0);
    ASSERT_EQ(::chmod((area + "/locked/inner").c_str(), 0), 0);
    ASSERT_EQ(::chmod((area + "/locked").c_str(), 0500), 0);
    fs::create_symlink(outside + "/kept", area + "/to-file");
    fs::create_symlink(outside + "/shelf", area + "/to-folder");
    fs::create_symlink(outside + "/missing", area + "/dangling");
    fs::create_symlink(area, TempHome::path() + "/to-area");

    EXPECT_FALSE(NoFollow::setMode(area + "/to-file", 0700));
    NoFollow::empty(TempHome::path() + "/to-area"); // a link to a folder is not a folder to empty
    EXPECT_TRUE(fs::exists(area + "/to-file"));
    NoFollow::empty(area);

    EXPECT_TRUE(fs::is_directory(fs::symlink_status(area)));
    EXPECT_TRUE(fs::is_empty(area));
    EXPECT_EQ(modeOf(outside + "/kept"), 0640u);
    EXPECT_EQ(modeOf(outside + "/shelf"), 0750u);
    EXPECT_EQ(modeOf(outside + "/shelf/book"), 0600u);
    EXPECT_EQ(fs::file_size(outside + "/kept"), 4u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside + "/missing")));
    EXPECT_TRUE(NoFollow::remove(TempHome::path() + "/to-area"));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(area)));
    EXPECT_TRUE(NoFollow::remove(area));
    EXPECT_FALSE(fs::exists(fs::symlink_status(area)));
}

// The tests' writes of their files write a regular file only: a link laid at the name (to a file outside
// the test's folder, or to a name not taken yet) is never written through, and a FIFO or a folder there
// is refused at once. What the link names stays as it was.
TEST(NoFollow, AWriteOfATestsFileNeverGoesThroughALink)
{
    namespace fs = std::filesystem;
    const std::string outside = TempHome::path() + "/outside";
    const std::string area = TempHome::path() + "/area";
    fs::create_directories(outside);
    fs::create_directories(area + "/folder");
    std::ofstream(outside + "/kept") << "kept";
    fs::create_symlink(outside + "/kept", area + "/to-file");
    fs::create_symlink(outside + "/missing", area + "/dangling");
    ASSERT_EQ(::mkfifo((area + "/fifo").c_str(), 0600), 0);
    std::ofstream(area + "/regular") << "old contents";
    const struct
    {
        const char *name;
        bool written;
    } cases[] = {
        {"to-file", false}, {"dangling", false}, {"fifo", false}, {"folder", false}, {"regular", true}, {"new", true},
    };
    const struct
    {
        const char *name;
        std::function<bool(const std::string &)> write;
        std::uintmax_t size;
    } writes[] = {
        {"write", [](const std::string &path) { return NoFollow::write(path, "data"); }, 4},
        {"makeSparseFile",
         [](const std::string &path) { return makeSparseFile(QString::fromStdString(path), 1 << 20); }, 1 << 20},
    };
    for (const auto &w : writes) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(w.name) + " at " + c.name);
            const std::string path = area + "/" + c.name;
            EXPECT_EQ(w.write(path), c.written);
            if (c.written) {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
                EXPECT_EQ(fs::file_size(path), w.size);
            }
            EXPECT_EQ(fs::file_size(outside + "/kept"), 4u);
            EXPECT_FALSE(fs::exists(fs::symlink_status(outside + "/missing")));
            EXPECT_TRUE(fs::is_symlink(area + "/to-file") && fs::is_symlink(area + "/dangling"));
            EXPECT_TRUE(fs::is_fifo(area + "/fifo"));
        }
        NoFollow::remove(area + "/new");
    }
    std::ifstream kept(outside + "/kept");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

TEST(FileSizeLimit, WritesPastTheLimitFailInThisProcessAndItsChildrenUntilItEnds)
{
    const std::string path = TempHome::path() + "/big";
    const std::string viaChild = TempHome::path() + "/child";
    const std::vector<std::string> dd {"dd", "if=/dev/zero", "of=" + viaChild, "bs=10000", "count=1", "status=none"};
    {
        FileSizeLimit limit(4096);
        std::ofstream out(path, std::ios::binary);
        out << std::string(10000, 'x') << std::flush;
        EXPECT_FALSE(out.good()) << "a write past the limit must fail (with EFBIG), not kill the process";
        EXPECT_NE(TestMedia::run(dd), 0);
    }
    EXPECT_LE(std::filesystem::file_size(path), 4096u);
    EXPECT_EQ(TestMedia::run(dd), 0);
    EXPECT_EQ(std::filesystem::file_size(viaChild), 10000u);
}
