#include "FetchToolPaths.h"
#include "LoopbackHttpServer.h"
#include "TestMedia.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPages = 100;
constexpr int kRunning = 3;
// Three downloads at once, each starting the real downloader (a Python program, 5 s or more to start on
// a loaded machine) for its analysis and again for its download: the bounds are for a hang.
constexpr int kQueueBound = 300000;

QStringList partialFiles(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder + u"/.vantiqa-partial"_s, {u"*.part"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).size() > 0)
            found << path;
    }
    return found;
}

// The numbers of the last "STATE" line the probe printed.
QList<int> lastState(QProcess &probe, QByteArray &buffer)
{
    buffer += probe.readAllStandardOutput();
    const QList<QByteArray> lines = buffer.trimmed().split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (it->startsWith("STATE ")) {
            QList<int> numbers;
            for (const QByteArray &n : it->mid(6).split(' '))
                numbers << n.toInt();
            return numbers;
        }
    return {};
}

} // namespace

// The queue and its partial files survive the program being killed outright.
TEST(QueueKill, SigkillLosesNoEntryAndResumesThePartialFiles)
{
    const QString ytdlp = FetchToolPaths::resolve(QString(), u"yt-dlp"_s);
    ASSERT_FALSE(ytdlp.isEmpty());
    const QString media = QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac));
    QFile mediaFile(media);
    ASSERT_TRUE(mediaFile.open(QIODevice::ReadOnly));
    const QByteArray expected = mediaFile.readAll();

    LoopbackHttpServer server;
    QStringList pages;
    for (int i = 0; i < kPages; ++i) {
        const QString m = u"/m%1.mp4"_s.arg(i);
        server.serveFile(m, media, "video/mp4");
        server.stall(m, 40000);
        server.serveData(u"/p%1.html"_s.arg(i),
                         "<html><head><title>P" + QByteArray::number(i) + "</title></head><body><video src=\""
                             + m.toUtf8() + "\"></video></body></html>",
                         "text/html");
        pages << server.url(u"/p%1.html"_s.arg(i)).toString();
    }
    QTemporaryDir root;
    const QString db = root.filePath(u"Library.db"_s);
    const QString downloads = root.filePath(u"dl"_s);

    QProcess first;
    QByteArray out;
    first.start(QStringLiteral(FETCH_QUEUE_PROBE),
                QStringList {db, downloads, ytdlp, QString::number(kRunning)} + pages);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<int> s = lastState(first, out);
            return s.size() == 3 && s[0] == kPages && s[1] == kRunning && partialFiles(downloads).size() == kRunning;
        },
        kQueueBound))
        << out.constData();
    ::kill(pid_t(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(30000));
    const QStringList partials = partialFiles(downloads);

    for (int i = 0; i < kPages; ++i)
        server.serveFile(u"/m%1.mp4"_s.arg(i), media, "video/mp4");
    QProcess second;
    QByteArray out2;
    second.start(QStringLiteral(FETCH_QUEUE_PROBE),
                 {db, downloads, ytdlp, QString::number(kRunning), u"--exit-after"_s, QString::number(kRunning)});
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<int> s = lastState(second, out2);
            return s.size() == 3 && s[2] == kRunning;
        },
        kQueueBound))
        << out2.constData();
    // A sanitized program's end (its leak check) takes seconds on a loaded machine.
    ASSERT_TRUE(second.waitForFinished(60000));
    // Every entry came back: the three finished ones left the queue, the rest are still in it.
    EXPECT_TRUE(out2.contains("STATE 100 ")) << out2.constData();
    const QList<int> end = lastState(second, out2);
    EXPECT_EQ(end.value(0), kPages - kRunning);

    // The three that were running continued their partial files: each asked for the rest only.
    int resumed = 0;
    for (int i = 0; i < kPages; ++i) {
        const QByteArray range = server.lastRequestHeader(u"/m%1.mp4"_s.arg(i), "range");
        if (range.startsWith("bytes=") && !range.startsWith("bytes=0-"))
            ++resumed;
    }
    EXPECT_EQ(resumed, kRunning);
    QDirIterator it(downloads, {u"*.mp4"_s}, QDir::Files);
    int finished = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), expected) << qPrintable(file.fileName());
        ++finished;
    }
    EXPECT_EQ(finished, kRunning);
    (void)partials;
}
