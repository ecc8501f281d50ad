#include "DeviceThumbnail.h"
#include "AdbMedia.h"
#include "AppPaths.h"
#include "DeviceMediaThumbnails.h"
#include "MountedMedia.h"
#include "StubAdb.h"
#include "TestMedia.h"
#include "ZQMediaNode.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <tuple>

namespace {

// What lies in the app's temporary folder: scratch folders and the locks that hold them.
QStringList temporaryEntries()
{
    QStringList names = QDir(AppPaths::temporaryFolder())
                            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A picture made from a real frame of the generated clip: many colours, not a flat placeholder.
void expectRealFrame(const QString &picture)
{
    const QImage image(picture);
    ASSERT_FALSE(image.isNull()) << picture.toStdString();
    EXPECT_LE(image.width(), 200);
    EXPECT_LE(image.height(), 200);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 20);
}

QByteArray clipBytes()
{
    QFile clip(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)));
    EXPECT_TRUE(clip.open(QIODevice::ReadOnly));
    return clip.readAll();
}

// The top-level boxes of an MP4 file, as (type, offset, size).
QList<std::tuple<QByteArray, qint64, qint64>> boxesOf(const QByteArray &file)
{
    QList<std::tuple<QByteArray, qint64, qint64>> boxes;
    for (qint64 at = 0; at + 8 <= file.size();) {
        const qint64 size = qFromBigEndian<quint32>(file.constData() + at);
        if (size < 8)
            break;
        boxes << std::tuple {file.mid(at + 4, 4), at, size};
        at += size;
    }
    return boxes;
}

// The clip made a long film: 20 MiB of padding between its media data and its index, which stays last,
// as a phone writes a recording. Nothing moves, so the index still points at the right bytes.
QByteArray longFilmWithIndexLast()
{
    const QByteArray clip = clipBytes();
    qint64 moovAt = -1;
    qint64 mdatAt = -1;
    for (const auto &[type, offset, size] : boxesOf(clip)) {
        if (type == "moov")
            moovAt = offset;
        else if (type == "mdat")
            mdatAt = offset;
    }
    EXPECT_GT(moovAt, mdatAt) << "the generated clip keeps its index last";
    QByteArray padding(20 * 1024 * 1024, '\0');
    qToBigEndian<quint32>(quint32(padding.size()), padding.data());
    padding.replace(4, 4, "free");
    return clip.left(moovAt) + padding + clip.mid(moovAt);
}

std::shared_ptr<AdbMedia> phoneVideo(const QString &path, qint64 size)
{
    AdbMedia::Fields fields;
    fields.id = 7;
    fields.title = QStringLiteral("clip");
    fields.path = path;
    fields.size = size;
    fields.video = true;
    return std::make_shared<AdbMedia>(QStringLiteral("S1"), fields);
}

} // namespace

TEST(DeviceThumbnails, AnAndroidPhonesVideoGivesAFrameFromItsStartAndEndOnly)
{
    StubAdb adb;
    // The stand-in phone's file is a local one: exec-out runs its dd here.
    QTemporaryDir phone;
    const QString film = phone.filePath(QStringLiteral("it's a film.mp4"));
    const QByteArray bytes = longFilmWithIndexLast();
    {
        QFile file(film);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    auto node = ZQMediaNode::createWithIMedia(phoneVideo(film, bytes.size()), QStringLiteral("S1"));
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("clip.png"));
    ASSERT_TRUE(DeviceMediaThumbnails::fetch(*node, picture));
    expectRealFrame(picture);

    // Two bounded reads, the start and the end, and never a copy of the whole file.
    const QList<QStringList> calls = adb.calls();
    ASSERT_EQ(calls.size(), 2);
    qint64 read = 0;
    for (const QStringList &call : calls) {
        ASSERT_EQ(call.mid(0, 3),
                  QStringList({QStringLiteral("-s"), QStringLiteral("S1"), QStringLiteral("exec-out")}));
        const QRegularExpressionMatch dd
            = QRegularExpression(QStringLiteral("^dd if='.*' bs=(\\d+) skip=\\d+ count=(\\d+) 2>/dev/null$"))
                  .match(call.value(3));
        ASSERT_TRUE(dd.hasMatch()) << call.value(3).toStdString();
        read += dd.captured(1).toLongLong() * dd.captured(2).toLongLong();
    }
    EXPECT_LE(read, DeviceThumbnail::HeadBytes + DeviceThumbnail::TailBytes + DeviceThumbnail::ReadBlock);
    EXPECT_LT(read, bytes.size() / 2);

    // The picture is the cache: asking again reads nothing from the phone.
    ASSERT_TRUE(DeviceMediaThumbnails::fetch(*node, picture));
    EXPECT_EQ(adb.calls().size(), 2);

    // A file the phone does not give makes no picture.
    auto missing = ZQMediaNode::createWithIMedia(phoneVideo(phone.filePath(QStringLiteral("gone.mp4")), 1000),
                                                 QStringLiteral("S1"));
    EXPECT_FALSE(DeviceMediaThumbnails::fetch(*missing, dir.filePath(QStringLiteral("none.png"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.png"))));
}

// A phone whose reads never end: the wait for a picture ends as soon as it is told to stop, whether the
// list went away or the program ends.
TEST(DeviceThumbnails, AStoppedPictureEndsWithoutWaitingForThePhone)
{
    StubAdb adb;
    adb.write(QStringLiteral("exec-out.sh"), QByteArray("exec sleep 60\n"));
    auto node = ZQMediaNode::createWithIMedia(phoneVideo(QStringLiteral("/sdcard/DCIM/clip.mp4"), 50'000'000),
                                              QStringLiteral("S1"));
    QTemporaryDir dir;
    const auto startedReading = [&] { return QFileInfo::exists(adb.dir() + QStringLiteral("/argv.log")); };

    for (const bool wholeProgram : {false, true}) {
        SCOPED_TRACE(wholeProgram ? "the program ends" : "the list goes away");
        QFile::remove(adb.dir() + QStringLiteral("/argv.log"));
        std::atomic<bool> stop {false};
        std::atomic<bool> ended {false};
        bool made = true;
        std::thread worker([&] {
            made = DeviceMediaThumbnails::fetch(*node, dir.filePath(QStringLiteral("clip.png")), QSize(200, 200),
                                                [&] { return stop.load(); });
            ended = true;
        });
        ASSERT_TRUE(QTest::qWaitFor(startedReading, 30000));
        QElapsedTimer timer;
        timer.start();
        if (wholeProgram)
            DeviceThumbnail::stopAll();
        else
            stop = true;
        const bool endedInTime = QTest::qWaitFor([&] { return ended.load(); }, 30000);
        worker.join();
        DeviceThumbnail::allowAgain();
        EXPECT_TRUE(endedInTime);
        // Far below the phone's 60 s, whatever the machine's load.
        EXPECT_LT(timer.elapsed(), 30000);
        EXPECT_FALSE(made);
    }
}

TEST(DeviceThumbnails, AMountedCardsVideoGivesAFrame)
{
    QTemporaryDir card;
    QDir(card.path()).mkpath(QStringLiteral("DCIM/100CAM"));
    const QString clip = card.filePath(QStringLiteral("DCIM/100CAM/clip.mp4"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)), clip));
    auto node = ZQMediaNode::createWithIMedia(std::make_shared<MountedMedia>(1, clip, true), QStringLiteral("CARD"));
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("clip.png"));
    const QStringList before = temporaryEntries();
    ASSERT_TRUE(DeviceMediaThumbnails::fetch(*node, picture));
    expectRealFrame(picture);
    // Its length is the file's own, not a guess from its size.
    EXPECT_NEAR(node->duration(), 2.0, 0.2);
    // The scratch folder the frame was taken in is gone, and its lock with it: a list of many clips does
    // not leave a lock file per picture until the run ends.
    EXPECT_EQ(temporaryEntries(), before);
}
