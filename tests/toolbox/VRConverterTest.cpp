/*
 * Tests the making of VR videos: output naming, refusal of bad requests, the spherical and stereo
 * metadata alone, and whole conversions. Written metadata is read back two ways, as the side data
 * text from ToolMedia and through MediaProbe, so a mistake shared by the project's own writer and
 * reader would still show. The metadata test works on remuxed copies, which need no encoding,
 * while the conversion test starts a VRConvertionModel and runs the event loop until its statu()
 * reaches an end value. Files made by a test go into its own QTemporaryDir, so names and existing
 * outputs don't carry over between tests.
 */
#include "EncFormatMgr.h"
#include "IM_MediaItemExtended.h"
#include "MediaProbe.h"
#include "SphericalVideoBoxes.h"
#include "TestMedia.h"
#include "ToolMedia.h"
#include "VRConvertionModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Opening for writing creates an empty file, and the destructor closes it. A failed ASSERT leaves
// this helper but not the calling test.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// If the probe finds no program or no video stream, the result is a default-constructed info, so a
// caller notices through the values it compares.
ZQVideoSrcInfo probedVideo(const QString &path)
{
    const auto info = MediaProbe::probeFile(path);
    if (!info || info->programInfos.isEmpty() || info->programInfos.first().videoStreamInfos.isEmpty())
        return {};
    return info->programInfos.first().videoStreamInfos.first().videoSrcInfo;
}

// Copies the streams without encoding. With faststart the index comes before the media data, so
// boxes added to it push that data along and its chunk offsets must be corrected; without it the
// index follows the data. EXPECT is used because ASSERT can't return from a function with a value.
QString remux(const QString &source, const QString &target, bool faststart)
{
    std::vector<std::string> argv {"ffmpeg", "-v", "error", "-y", "-i", source.toStdString(), "-c", "copy"};
    if (faststart)
        argv.insert(argv.end(), {"-movflags", "+faststart"});
    // The target goes last because ffmpeg applies output options to the file named after them.
    argv.push_back(target.toStdString());
    EXPECT_EQ(TestMedia::run(argv), 0);
    return target;
}

} // namespace

TEST(VRConverterTest, OutputNamesDropAndCountTheVRSuffix)
{
    QTemporaryDir dir;
    // The suffix is "_VR" with optional digits at the very end. A letter after it, or a missing
    // underscore, leaves the name alone.
    const std::pair<const char *, const char *> suffixes[]
        = {{"clip_VR", "clip"},      {"clip_VR3", "clip"}, {"clip_VR12", "clip"},
           {"clip_VRx", "clip_VRx"}, {"VR", "VR"},         {"clip", "clip"}};
    for (const auto &[base, stripped] : suffixes)
        EXPECT_EQ(VRConvertionModel::stringByDeleteVRSuffix(QString::fromLatin1(base)), QString::fromLatin1(stripped))
            << base;

    EXPECT_EQ(VRConvertionModel::rename(dir.path(), QStringLiteral("/in/clip.mov")),
              dir.filePath(QStringLiteral("clip_VR.mp4")));
    touch(dir.filePath(QStringLiteral("clip_VR.mp4")));
    // clip_VR3 is first cut to clip, then clip_VR.mp4 turns out to be taken by the file just made,
    // so the count starts at clip_VR1 and doesn't go on from the 3.
    EXPECT_EQ(VRConvertionModel::rename(dir.path(), QStringLiteral("/in/clip_VR3.mov")),
              dir.filePath(QStringLiteral("clip_VR1.mp4")));
    EXPECT_TRUE(VRConvertionModel::rename(QString(), QStringLiteral("/in/clip.mov")).isEmpty());
}

TEST(VRConverterTest, BadPathsAreRefusedBeforeAnythingStarts)
{
    QTemporaryDir dir;
    const QString input
        = ToolMedia::clip(QStringLiteral("vr-src-1s.mp4"), QStringLiteral("testsrc2=s=320x160"), 1, true);
    // The rows aim outputs at the input itself, so they work on a private copy of the clip.
    const QString copy = dir.filePath(QStringLiteral("in.mp4"));
    ASSERT_TRUE(QFile::copy(input, copy));
    const QString link = dir.filePath(QStringLiteral("link.mp4"));
    ASSERT_TRUE(QFile::link(copy, link));
    const QString blocker = dir.filePath(QStringLiteral("plainfile"));
    touch(blocker);

    struct Row
    {
        QString input, output;
        int code;
    };
    const QList<Row> rows = {
        {QStringLiteral("  "), dir.filePath(QStringLiteral("o.mp4")), VRConvertionModel::InvalidInput},
        {dir.filePath(QStringLiteral("none.mp4")), dir.filePath(QStringLiteral("o.mp4")),
         VRConvertionModel::InputMissing},
        {copy, QStringLiteral(" "), VRConvertionModel::InvalidOutput},
        {copy, copy, VRConvertionModel::SamePath},
        // The same file under another spelling or through a link.
        {copy, dir.path() + QStringLiteral("/./sub/../in.mp4"), VRConvertionModel::SamePath},
        {link, copy, VRConvertionModel::SamePath},
        // A folder that cannot exist (a file is in the way).
        {copy, blocker + QStringLiteral("/o.mp4"), VRConvertionModel::NotWritable},
    };
    for (const Row &row : rows) {
        VRConvertionModel model;
        // Mode 1 with format 0 is a pair that the headset test converts, so here the paths are the
        // sole reason for a refusal. The code comes back from the call itself, and the model stays
        // at status 0 without a task.
        EXPECT_EQ(model.convertWithMode(1, 0, row.input, row.output), row.code) << row.output.toStdString();
        EXPECT_EQ(model.statu(), 0);
        EXPECT_FALSE(model.task());
    }
    VRConvertionModel model;
    // Now the paths are good and the format number is the unknown part.
    EXPECT_EQ(model.convertWithMode(1, 99999, copy, dir.filePath(QStringLiteral("o.mp4"))),
              VRConvertionModel::NoFormat);
    EXPECT_FALSE(VRConvertionModel::errMsg(VRConvertionModel::SamePath).isEmpty());
}

TEST(VRConverterTest, SphericalBoxesReachFfprobeAndTheProbe)
{
    QTemporaryDir dir;
    const QString source
        = ToolMedia::clip(QStringLiteral("vr-src-1s.mp4"), QStringLiteral("testsrc2=s=320x160"), 1, true);
    // The numbers are what MediaProbe should report, the strings what the side data text should
    // say. Stereo is 0 for 2D, 1 for side by side and 2 for top and bottom. Both 360 and 180
    // degrees are tried with the index in front and at the end.
    struct Row
    {
        int mode;
        bool faststart;
        int degrees, stereo;
        const char *stereoType;
        const char *projection;
    };
    const QList<Row> rows = {
        {1, true, 360, 0, "2D", "equirectangular"},
        {3, false, 360, 1, "side by side", "equirectangular"},
        {4, true, 180, 2, "top and bottom", "tiled equirectangular"},
        {2, false, 180, 1, "side by side", "tiled equirectangular"},
    };
    for (const Row &row : rows) {
        // The boxes are written in place, so a remuxed copy keeps the source flat for the check
        // after the loop.
        const QString file = remux(source, dir.filePath(QStringLiteral("m%1.mp4").arg(row.mode)), row.faststart);
        QString error;
        ASSERT_TRUE(SphericalVideoBoxes::writeToFile(file, SphericalVideoBoxes::layoutOfMode(row.mode), &error))
            << error.toStdString();
        // Written twice, the boxes are replaced, not repeated.
        ASSERT_TRUE(SphericalVideoBoxes::writeToFile(file, SphericalVideoBoxes::layoutOfMode(row.mode), &error));
        const QString side = ToolMedia::videoSideData(file);
        EXPECT_TRUE(side.contains(QStringLiteral("side_data_type=Spherical Mapping"))) << side.toStdString();
        // Matching up to the line end demands the whole value, so a longer name with the same
        // start doesn't pass.
        EXPECT_TRUE(side.contains(QStringLiteral("projection=%1\n").arg(QLatin1String(row.projection))))
            << side.toStdString();
        EXPECT_TRUE(side.contains(QStringLiteral("side_data_type=Stereo 3D"))) << side.toStdString();
        EXPECT_TRUE(side.contains(QStringLiteral("type=%1\n").arg(QLatin1String(row.stereoType))))
            << side.toStdString();
        EXPECT_EQ(side.count(QStringLiteral("Spherical Mapping")), 1);
        // The media data is still found where the index says.
        EXPECT_TRUE(ToolMedia::decodesCleanly(file)) << row.mode;
        const ZQVideoSrcInfo video = probedVideo(file);
        EXPECT_EQ(video.sphericalDegrees, row.degrees);
        EXPECT_EQ(video.stereoLayout, row.stereo);
    }
    // A flat source is recognised as flat.
    EXPECT_EQ(probedVideo(source).sphericalDegrees, 0);

    const QString audioOnly = dir.filePath(QStringLiteral("tone.m4a"));
    ASSERT_EQ(TestMedia::run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=d=1", audioOnly.toStdString()}), 0);
    // Reading inside a lambda closes the file before writeToFile opens it.
    const QByteArray before = [&] {
        QFile f(audioOnly);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QString error;
    // A tone has no video track to carry the boxes, so the write must fail and leave every byte as
    // it was.
    EXPECT_FALSE(SphericalVideoBoxes::writeToFile(audioOnly, {}, &error));
    QFile after(audioOnly);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST(VRConverterTest, EachHeadsetGetsAVRFile)
{
    QTemporaryDir dir;
    // Ten frames: every one is made at a headset's full size, and that is what costs.
    const QString input
        = ToolMedia::clip(QStringLiteral("vr-src-0.4s.mp4"), QStringLiteral("testsrc2=s=320x160"), 0.4, true);
    struct Row
    {
        int format;
        int mode;
        QSize size;
        int degrees, stereo;
    };
    const QList<Row> rows = {
        {0, 1, QSize(2560, 1280), 360, 0},
        {1, 3, QSize(2560, 1280), 360, 1},
        {2, 4, QSize(1920, 960), 180, 2},
    };
    for (const Row &row : rows) {
        VRConvertionModel model;
        QString revealed;
        // Set before the start, so the path handed over at the end is caught here.
        model.setRevealHook([&revealed](const QString &path) { revealed = path; });
        const QString output = dir.filePath(QStringLiteral("headset%1_VR.mp4").arg(row.format));
        ASSERT_EQ(model.convertWithMode(row.mode, row.format, input, output), VRConvertionModel::Started);
        // The call has merely started the work; the wait below keeps events running while it goes
        // on.
        EXPECT_EQ(model.statu(), 2);
        // A few seconds on an idle machine; minutes for a sanitized build on a loaded one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model.statu() >= 5; }, 600000));
        // The wait ends at any status from 5 up, so a failed conversion stops it early instead of
        // using up the ten minutes. Only 7 counts as success here.
        ASSERT_EQ(model.statu(), 7) << model.failureReason().toStdString();
        EXPECT_EQ(revealed, output);
        EXPECT_EQ(ToolMedia::videoSize(output), row.size);
        const ZQVideoSrcInfo video = probedVideo(output);
        EXPECT_EQ(video.sphericalDegrees, row.degrees) << row.format;
        EXPECT_EQ(video.stereoLayout, row.stereo) << row.format;
        EXPECT_TRUE(ToolMedia::videoSideData(output).contains(QStringLiteral("Spherical Mapping")));
        // Opened again, the file comes in its VR mode.
        const auto info = MediaProbe::probeFile(output);
        ASSERT_TRUE(info);
        // The mode is worked out again from the file: for example, 180 degrees with top and bottom
        // must give back mode 4.
        EXPECT_EQ(Extended::getVRMode(*MediaProbe::itemsForFile(info).first()), row.mode);
    }
}
