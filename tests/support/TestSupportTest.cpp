#include "LoopbackHttpServer.h"
#include "TempHome.h"
#include "TestMedia.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct Reply {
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
    for (auto kind : {TestMedia::Kind::Mp4H264Aac, TestMedia::Kind::Wav, TestMedia::Kind::Mp3,
                      TestMedia::Kind::MkvTwoAudioSrt}) {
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

    struct Case {
        QByteArray range;
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {"bytes=2-4", 206, "234"}, {"bytes=7-", 206, "789"}, {"bytes=-2", 206, "89"}, {"bytes=20-30", 416, ""}};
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
