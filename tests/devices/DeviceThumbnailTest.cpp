#include "AdbMedia.h"
#include "DeviceMediaThumbnails.h"
#include "MountedMedia.h"
#include "StubAdb.h"
#include "TestMedia.h"
#include "ZQMediaNode.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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

} // namespace

TEST(DeviceThumbnails, AnAndroidPhonesVideoGivesAFrameReadThroughAdbOnce)
{
    StubAdb adb;
    adb.write(QStringLiteral("pulled.bin"), clipBytes());
    AdbMedia::Fields fields;
    fields.id = 7;
    fields.title = QStringLiteral("clip");
    fields.path = QStringLiteral("/sdcard/DCIM/Camera/clip.mp4");
    fields.video = true;
    auto node
        = ZQMediaNode::createWithIMedia(std::make_shared<AdbMedia>(QStringLiteral("S1"), fields), QStringLiteral("S1"));
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("clip.png"));
    ASSERT_TRUE(DeviceMediaThumbnails::fetch(*node, picture));
    expectRealFrame(picture);
    const QList<QStringList> calls = adb.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].mid(0, 4),
              QStringList({QStringLiteral("-s"), QStringLiteral("S1"), QStringLiteral("pull"),
                           QStringLiteral("/sdcard/DCIM/Camera/clip.mp4")}));
    // The copy was read for its frame only: nothing of it stays.
    EXPECT_FALSE(QFileInfo::exists(calls[0].value(4)));

    // The picture is the cache: asking again reads nothing from the phone.
    ASSERT_TRUE(DeviceMediaThumbnails::fetch(*node, picture));
    EXPECT_EQ(adb.calls().size(), 1);

    // A file the phone does not give (an empty pull) makes no picture.
    adb.write(QStringLiteral("pulled.bin"), QByteArray());
    EXPECT_FALSE(DeviceMediaThumbnails::fetch(*node, dir.filePath(QStringLiteral("none.png"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.png"))));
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
    ASSERT_TRUE(DeviceMediaThumbnails::fetch(*node, picture));
    expectRealFrame(picture);
    // Its length is the file's own, not a guess from its size.
    EXPECT_NEAR(node->duration(), 2.0, 0.2);
}
