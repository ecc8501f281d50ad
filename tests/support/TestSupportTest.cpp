#include "FileSizeLimit.h"
#include "LoopbackHttpServer.h"
#include "NoFollow.h"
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

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(Unprivileged, FolderPermissionsStopTheBodyWhoeverRunsTheTest)
{
    const std::string locked = TempHome::path() + "/locked";
    std::filesystem::create_directories(locked);
    Unprivileged::handOver(locked);
    ::chmod(locked.c_str(), 0500);
    const Unprivileged::Result run = Unprivileged::run([&](std::string &out) {
        out = std::to_string(::geteuid());
        const int fd = ::open((locked + "/x").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
        return fd < 0 && errno == EACCES ? 7 : 0;
    });
    NoFollow::setMode(locked, 0700);
    EXPECT_EQ(run.status, 7) << run.output;
    EXPECT_NE(run.output, "0") << "the body must not run as root";
    EXPECT_FALSE(std::filesystem::exists(locked + "/x"));
}

TEST(Unprivileged, ABodyThatDiesOrThrowsIsReported)
{
    EXPECT_EQ(Unprivileged::run([](std::string &) -> int { std::abort(); }).status, -1);
    const Unprivileged::Result threw = Unprivileged::run([](std::string &) -> int { throw std::runtime_error("no"); });
    EXPECT_EQ(threw.status, -1);
    EXPECT_NE(threw.output.find("no"), std::string::npos) << threw.output;
    const Unprivileged::Result hung = Unprivileged::run(
        [](std::string &) {
            ::pause();
            return 0;
        },
        1);
    EXPECT_EQ(hung.status, -1);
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
