#include "ConvertFailureText.h"
#include "EncFormatMgr.h"
#include "FFmpegCapabilities.h"
#include "FFmpegConvertTask.h"
#include "FileSizeLimit.h"
#include "FourCC.h"
#include "IM_ConvertTaskManager.h"
#include "IM_MediaItemExtended.h"
#include "LosslessDecision.h"
#include "OutputFlush.h"
#include "OutputPlacer.h"
#include "OutputTags.h"
#include "QelTranscodeKit.h"
#include "TemporaryRun.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"
#include "TrimSectionCheck.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <sys/mount.h>
#include <unistd.h>

using namespace TranscodeTestSupport;

namespace {

// A shell script in the ffmpeg program's place for every task started while this lives, with H.264
// and AAC taken as present.
class StandInFFmpeg
{
public:
    explicit StandInFFmpeg(const char *script)
    {
        const QString path = m_bin.filePath(QStringLiteral("ffmpeg"));
        QFile file(path);
        m_ready = m_bin.isValid() && file.open(QIODevice::WriteOnly)
            && file.write(script) == qint64(std::strlen(script))
            && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        FFmpegCapabilities::setProgram(path);
        FFmpegCapabilities::overrideForTesting({QStringLiteral("libx264"), QStringLiteral("aac")}, false);
    }
    ~StandInFFmpeg()
    {
        FFmpegCapabilities::setProgram({});
        FFmpegCapabilities::resetForTesting();
    }
    bool isReady() const { return m_ready; }

private:
    QTemporaryDir m_bin;
    bool m_ready = false;
};

// Real conversions of small generated clips, each checked by probing what was written.
class ConvertTask : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installCatalogue();
        ASSERT_TRUE(out.isValid());
    }
    void TearDown() override { EncFormatMgr::installSharedManagerForTesting(nullptr); }

    QString output(const QString &name) const { return out.filePath(name); }

    // Converts and waits; the task's spy is `spy`.
    IM_ConvertTaskPtr convert(const IM_MediaItemPtr &item, const QString &path)
    {
        auto task = QelTranscodeKit::createConvertTask(item, path, &spy);
        EXPECT_TRUE(task);
        if (!task)
            return nullptr;
        task->start();
        EXPECT_TRUE(waitForEnd(*task));
        return task;
    }

    static const ZQStreamInfo *firstOf(const ZQMediaFileInfoPtr &info, ZQStreamInfo::Kind kind)
    {
        if (!info || info->programInfos.isEmpty())
            return nullptr;
        const auto &program = info->programInfos.first();
        const auto &list = kind == ZQStreamInfo::Kind::Video ? program.videoStreamInfos : program.audioStreamInfos;
        return list.isEmpty() ? nullptr : &list.first();
    }

    QTemporaryDir out;
    TaskSpy spy;
};

// A 1-second 160x120 clip with a tone, in the given codecs.
bool oneSecondClip(const QString &path, const QString &videoCodec, const QString &audioCodec)
{
    return runFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc2=size=160x120:rate=25:duration=1"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=1"),
                      QStringLiteral("-c:v"), videoCodec, QStringLiteral("-c:a"), audioCodec,
                      QStringLiteral("-shortest"), path});
}

} // namespace

TEST_F(ConvertTask, Mp4AtASetSizeFrameRateAndBitRate)
{
    auto item = itemWithFormat(clip(), 47);
    auto &p = *item->encodeParam();
    p.EncAutoFlag = 0;
    p.VideoParam.VideoWidth = 192;
    p.VideoParam.VideoHeight = 144;
    p.VideoParam.VideoFramerate = 15;
    p.VideoParam.VideoBitrate = 300000;
    p.AudioParam.AudioSampleRate = 48000;
    p.AudioParam.AudioChnanel = 1;
    p.AudioParam.AudioBitrate = 64000;
    const auto task = convert(item, output(QStringLiteral("set.mp4")));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_EQ(task->progressPercent(), 100);
    EXPECT_EQ(spy.events.first(), QStringLiteral("start"));
    EXPECT_EQ(spy.events.last(), QStringLiteral("end:7"));

    const auto info = probe(task->outputFile());
    const auto *video = firstOf(info, ZQStreamInfo::Kind::Video);
    const auto *audio = firstOf(info, ZQStreamInfo::Kind::Audio);
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(FourCCToString(video->fourCC), QStringLiteral("H264"));
    EXPECT_EQ(video->videoSrcInfo.width, 192);
    EXPECT_EQ(video->videoSrcInfo.height, 144);
    EXPECT_NEAR(video->videoSrcInfo.frameRate, 15, 0.01);
    EXPECT_GT(video->bitRate, 100000);
    EXPECT_LT(video->bitRate, 600000);
    EXPECT_EQ(FourCCToString(audio->fourCC), QStringLiteral("AAC"));
    EXPECT_EQ(audio->audioInfo.sampleRate, 48000);
    EXPECT_EQ(audio->audioInfo.channels, 1);
    EXPECT_NEAR(info->duration, 1.0, 0.15);
    EXPECT_EQ(filesIn(out.path()), QStringList {QStringLiteral("set.mp4")}) << "no temporary file is left";
}

TEST_F(ConvertTask, MkvEncoded)
{
    auto item = itemWithFormat(clip(), 58); // HD MKV, made smaller for speed
    item->encodeParam()->VideoParam.VideoWidth = 320;
    item->encodeParam()->VideoParam.VideoHeight = 240;
    const auto task = convert(item, output(QStringLiteral("x.mkv")));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    const auto info = probe(task->outputFile());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->formatName.contains(QStringLiteral("matroska")));
    EXPECT_EQ(firstOf(info, ZQStreamInfo::Kind::Video)->videoSrcInfo.width, 320);
}

TEST_F(ConvertTask, WebmVp9Opus)
{
    auto item = itemWithFormat(clip(), 71);
    const auto task = convert(item, output(QStringLiteral("x.webm")));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    const auto info = probe(task->outputFile());
    EXPECT_EQ(FourCCToString(firstOf(info, ZQStreamInfo::Kind::Video)->fourCC), QStringLiteral("VP90"));
    EXPECT_EQ(FourCCToString(firstOf(info, ZQStreamInfo::Kind::Audio)->fourCC), QStringLiteral("OPUS"));
    EXPECT_EQ(firstOf(info, ZQStreamInfo::Kind::Audio)->audioInfo.sampleRate, 48000);
}

TEST_F(ConvertTask, AudioOnlyFromVideo)
{
    const struct
    {
        int format;
        const char *name;
        const char *codec;
    } cases[] = {{69, "x.mp3", "MP3"}, {136, "x.wav", "PCM"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto item = itemWithFormat(clip(), c.format);
        ASSERT_NE(item->encodeParam()->VideoDisable, 0);
        const auto task = convert(item, output(QString::fromLatin1(c.name)));
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const auto info = probe(task->outputFile());
        ASSERT_TRUE(info);
        EXPECT_FALSE(firstOf(info, ZQStreamInfo::Kind::Video));
        EXPECT_EQ(FourCCToString(firstOf(info, ZQStreamInfo::Kind::Audio)->fourCC), QString::fromLatin1(c.codec));
        EXPECT_NEAR(info->duration, 1.0, 0.1);
    }
}

TEST_F(ConvertTask, LosslessRemuxCopiesTheStreams)
{
    auto item = itemWithFormat(clip(), 57);
    ASSERT_TRUE(LosslessDecision::isMediaItemLossless(*item, true));
    const auto task = std::dynamic_pointer_cast<FFmpegConvertTask>(convert(item, output(QStringLiteral("remux.mkv"))));
    ASSERT_TRUE(task);
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_TRUE(task->job().videoCopied && task->job().audioCopied);
    const auto source = probe(clip());
    const auto info = probe(task->outputFile());
    const auto *copied = firstOf(info, ZQStreamInfo::Kind::Video);
    const auto *original = firstOf(source, ZQStreamInfo::Kind::Video);
    EXPECT_EQ(copied->fourCC, original->fourCC);
    EXPECT_EQ(copied->videoSrcInfo.width, original->videoSrcInfo.width);
    EXPECT_NEAR(info->duration, source->duration, 0.1);
}

static QString unstampedCameraStream()
{
    // Made outside the cached making below, which holds the media folder's lock.
    const std::string camera = TestMedia::path(TestMedia::Kind::CamcorderMpeg2Ps);
    return QString::fromStdString(TestMedia::cached("camcorder_mpeg2_unstamped.mpg", [&](const std::string &tmp) {
        return TestMedia::unstampPictures(camera, tmp, 2);
    }));
}

// A camera's program stream whose picture packets are not all stamped (every other one carries no
// time), converted whole to "MKV", which takes its MPEG-2 as it is: the copy takes the times the
// reader makes for the unstamped pictures, and the file holds every picture of the source in order.
TEST_F(ConvertTask, AProgramStreamWithUnstampedPicturesIsCopiedWhole)
{
    const std::string camera = TestMedia::path(TestMedia::Kind::CamcorderMpeg2Ps);
    const QString source = unstampedCameraStream();
    const QByteArray stamps
        = ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                         QStringLiteral("packet=pts"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), source});
    ASSERT_GE(stamps.count("N/A"), 10);
    const QList<int> pictures = frameNumbers(QString::fromStdString(camera));
    ASSERT_EQ(pictures.size(), 60);

    // Decided as the conversion list decides it: the picture goes in as it is.
    auto item = itemWithFormat(source, 57);
    ASSERT_TRUE(item);
    Extended::isMediaItemLossless(*item, true);
    ASSERT_TRUE(item->mediaInfo().videoCopied);
    const auto task
        = std::dynamic_pointer_cast<FFmpegConvertTask>(convert(item, output(QStringLiteral("unstamped.mkv"))));
    ASSERT_TRUE(task);
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_TRUE(task->job().videoCopied);
    EXPECT_EQ(task->resultNote(), QString());
    EXPECT_EQ(frameNumbers(task->outputFile()), pictures);
    EXPECT_EQ(decodeErrors(task->outputFile()).toStdString(), std::string());
}

// Where a file's first sound stream plays over itself or leaves a hole: each packet should start
// where the one before it ends, within a millisecond (Matroska's clock). Empty when it runs as one.
static QString soundBreaks(const QString &path)
{
    QStringList breaks;
    std::optional<double> end;
    for (const QByteArray &line :
         ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                        QStringLiteral("packet=pts_time,duration_time"), QStringLiteral("-of"),
                        QStringLiteral("csv=p=0"), path})
             .split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() < 2)
            continue;
        const double pts = fields.at(0).toDouble();
        if (end && std::fabs(pts - *end) > 0.001)
            breaks << QStringLiteral("%1 s after a frame ending at %2 s").arg(pts, 0, 'f', 3).arg(*end, 0, 'f', 3);
        end = pts + fields.at(1).toDouble();
    }
    return end ? breaks.join(QStringLiteral(", ")) : QStringLiteral("no sound");
}

// Two such streams merged by copying into "MKV": the joined copy takes the times the reader makes
// for the unstamped pictures too, and holds every picture of both, in order. The second file's sound
// follows the first's last frame: the reader's estimate of a program stream's length ends where that
// frame starts, and laid by it the second file played its first frame over that one.
TEST_F(ConvertTask, ProgramStreamsWithUnstampedPicturesMergeByCopying)
{
    const QString source = unstampedCameraStream();
    const QList<int> pictures
        = frameNumbers(QString::fromStdString(TestMedia::path(TestMedia::Kind::CamcorderMpeg2Ps)));
    auto parent = IM_MediaItem::create(itemWithFormat(source, 57)->mediaInfo());
    parent->setFormatId(57);
    for (int i = 0; i < 2; ++i)
        parent->addChild(itemFor(source));
    parent->mediaInfo().videoCopied = true;
    parent->mediaInfo().audioCopied = true;
    const auto task
        = std::dynamic_pointer_cast<FFmpegConvertTask>(convert(parent, output(QStringLiteral("joined.mkv"))));
    ASSERT_TRUE(task);
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_TRUE(task->job().videoCopied);
    EXPECT_EQ(frameNumbers(task->outputFile()), pictures + pictures);
    EXPECT_EQ(soundBreaks(source).toStdString(), std::string());
    EXPECT_EQ(soundBreaks(task->outputFile()).toStdString(), std::string());
}

// The hash of a stream's packets in start-code form (as MKV, MOV and MP4 all hold them the same).
static QByteArray packetHash(const QString &path, const QString &stream)
{
    QByteArray out;
    QStringList args {QStringLiteral("-i"),   path,
                      QStringLiteral("-map"), QStringLiteral("0:") + stream,
                      QStringLiteral("-c"),   QStringLiteral("copy")};
    if (stream.startsWith(QLatin1Char('v')))
        args << QStringLiteral("-bsf:v") << QStringLiteral("h264_mp4toannexb,filter_units=remove_types=9");
    args << QStringLiteral("-f") << QStringLiteral("streamhash") << QStringLiteral("-hash") << QStringLiteral("md5")
         << QStringLiteral("-");
    return runFFmpeg(args, &out) ? out.trimmed().split('=').last() : QByteArray("failed");
}

// A film as it comes (1080p H.264 High with AC-3 5.1, in MKV or MOV) into the default "MP4", decided
// as the conversion list decides it: a remux, whose packets are the source's.
TEST_F(ConvertTask, FilmIntoDefaultMp4IsARemux)
{
    for (const QString &extension : {QStringLiteral(".mkv"), QStringLiteral(".mov")}) {
        SCOPED_TRACE(extension.toStdString());
        const QString source = filmClip(extension);
        auto item = itemWithFormat(source, 47);
        ASSERT_TRUE(item);
        EXPECT_TRUE(Extended::isMediaItemLossless(*item, true));
        EXPECT_TRUE(item->mediaInfo().videoCopied);
        EXPECT_TRUE(item->mediaInfo().audioCopied);
        const auto task = std::dynamic_pointer_cast<FFmpegConvertTask>(
            convert(item, output(QStringLiteral("film") + extension + QStringLiteral(".mp4"))));
        ASSERT_TRUE(task);
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        EXPECT_TRUE(task->job().videoCopied);
        EXPECT_TRUE(task->job().audioCopied);
        EXPECT_EQ(packetHash(task->outputFile(), QStringLiteral("v:0")), packetHash(source, QStringLiteral("v:0")));
        EXPECT_EQ(packetHash(task->outputFile(), QStringLiteral("a:0")), packetHash(source, QStringLiteral("a:0")));
    }
}

// The mean PSNR of a file's picture against a reference brought to its size, by ffmpeg's psnr filter.
std::optional<double> psnrAgainst(const QString &file, const QString &reference, const QSize &size)
{
    const TestMedia::Captured run
        = runFFmpegCapturing({QStringLiteral("-i"), file, QStringLiteral("-i"), reference, QStringLiteral("-lavfi"),
                              QStringLiteral("[1:v]scale=%1:%2,setsar=1[ref];[0:v]setsar=1[out];[out][ref]psnr")
                                  .arg(size.width())
                                  .arg(size.height()),
                              QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
                             "info");
    if (run.status != 0)
        return std::nullopt;
    const auto match
        = QRegularExpression(QStringLiteral("average:([0-9.]+|inf)")).match(QString::fromStdString(run.err));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1) == QLatin1String("inf") ? 100.0 : match.captured(1).toDouble();
}

// Sources whose picture the output's codec or pixels do not share, prepared as the conversion list
// does: a frugal HEVC stream (a clean picture needs next to no bits in HEVC) encoded as H.264 gets
// the bits H.264 needs, not the source's; pixels that are not square come out square at the
// picture's shown shape. Each output shows the source's picture.
TEST_F(ConvertTask, CodecChangesAndPixelShapesKeepThePicture)
{
    QTemporaryDir sources;
    const auto make = [&](const QString &name, const QString &size, const QStringList &encoding) {
        const QString path = sources.filePath(name);
        return runFFmpeg(QStringList {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("testsrc2=size=%1:rate=30:duration=2").arg(size),
                                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("sine=duration=2"), QStringLiteral("-c:a"), QStringLiteral("aac")}
                         + encoding + QStringList {path})
            ? path
            : QString();
    };
    const QString trickle = make(QStringLiteral("trickle.mp4"), QStringLiteral("1280x720"),
                                 {QStringLiteral("-c:v"), QStringLiteral("libx265"), QStringLiteral("-preset"),
                                  QStringLiteral("ultrafast"), QStringLiteral("-b:v"), QStringLiteral("20k"),
                                  QStringLiteral("-x265-params"), QStringLiteral("log-level=error")});
    const QString anamorphic = make(QStringLiteral("anamorphic.mp4"), QStringLiteral("720x480"),
                                    {QStringLiteral("-vf"), QStringLiteral("setsar=32/27"), QStringLiteral("-c:v"),
                                     QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("2")});
    ASSERT_FALSE(trickle.isEmpty() || anamorphic.isEmpty());
    constexpr int kHevcMp4 = 52;
    constexpr int kAndroidTablet = 173;
    const struct
    {
        const char *name;
        QString source;
        int format;
        QSize shown; // the output's size, in square pixels
    } cases[] = {
        {"HEVC at a trickle into Android Tablet", trickle, kAndroidTablet, QSize(1280, 720)},
        {"anamorphic MPEG-4 into Android Phone", anamorphic, 172, QSize(854, 480)},
        {"anamorphic MPEG-4 into HEVC MP4", anamorphic, kHevcMp4, QSize(852, 480)}, // sides a multiple of 4
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto item = itemWithFormat(c.source, c.format);
        ASSERT_TRUE(item);
        Extended::isMediaItemLossless(*item, true);
        EXPECT_FALSE(item->mediaInfo().videoCopied);
        const QString path = output(QLatin1String(c.name) + QStringLiteral(".mp4"));
        const auto task = convert(item, path);
        ASSERT_TRUE(task);
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const auto info = probe(path);
        const auto *video = firstOf(info, ZQStreamInfo::Kind::Video);
        ASSERT_TRUE(video);
        EXPECT_EQ(QSize(video->videoSrcInfo.width, video->videoSrcInfo.height), c.shown);
        // Every source here is shown 16:9; a side rounded to a multiple of 4 must not change that.
        EXPECT_NEAR(video->videoSrcInfo.displayAspectRatio(), 16.0 / 9.0, 0.001);
        const auto psnr = psnrAgainst(path, c.source, c.shown);
        ASSERT_TRUE(psnr);
        EXPECT_GT(*psnr, 30.0);
    }
}

TEST_F(ConvertTask, TwoTrimSectionsJoined)
{
    auto item = itemWithFormat(twoSecondClip(), 47);
    item->addTrimSection(TrimSection::create(0.0, 0.5));
    item->addTrimSection(TrimSection::create(1.2, 0.6));
    ASSERT_FALSE(LosslessDecision::isMediaItemLossless(*item, true));
    const auto task = convert(item, output(QStringLiteral("trim.mp4")));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    const auto info = probe(task->outputFile());
    EXPECT_NEAR(info->duration, 1.1, 0.12);
}

TEST_F(ConvertTask, MergeOfThreeSizes)
{
    // The merge parent carries the first item's record; its children keep their own trims.
    auto first = itemWithFormat(clip(), 47);
    auto parent = IM_MediaItem::create(first->mediaInfo());
    parent->setFormatId(47);
    parent->addChild(first);
    parent->addChild(itemFor(clipSized(192, 108)));
    auto third = itemFor(clipSized(128, 96));
    third->addTrimSection(TrimSection::create(0.2, 0.5));
    parent->addChild(third);
    const auto task = convert(parent, output(QStringLiteral("merged.mp4")));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_EQ(spy.finishOneCount, 3);
    EXPECT_EQ(spy.events.last(), QStringLiteral("end:7"));
    EXPECT_LT(spy.events.lastIndexOf(QStringLiteral("finishOne")), spy.events.indexOf(QStringLiteral("end:7")));
    const auto info = probe(task->outputFile());
    const auto *video = firstOf(info, ZQStreamInfo::Kind::Video);
    EXPECT_EQ(video->videoSrcInfo.width, 160);
    EXPECT_EQ(video->videoSrcInfo.height, 120);
    EXPECT_NEAR(info->duration, 2.5, 0.15);
}

TEST_F(ConvertTask, PauseThenResumeGivesACompleteFile)
{
    // 1080p, like the cancel case: slow enough that the pause always lands while it converts.
    auto item = itemWithFormat(longClip(), 49);
    auto task = QelTranscodeKit::createConvertTask(item, output(QStringLiteral("paused.mp4")), &spy);
    task->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->state() == IM_ConvertTask::Converting || task->isStop(); }));
    // Paused once the worker has made its temporary, which a second instance's sweep must then leave.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !filesIn(out.path()).isEmpty() || task->isStop(); }, 20000));
    task->pause();
    ASSERT_FALSE(task->isStop()) << "the conversion ended before it could be paused";
    EXPECT_EQ(task->state(), IM_ConvertTask::Paused);
    EXPECT_TRUE(task->isPaused());
    EXPECT_TRUE(spy.events.contains(QStringLiteral("willPause")));
    // Stopped: nothing moves while paused.
    QTest::qWait(300);
    const int percent = task->progressPercent();
    QTest::qWait(400);
    EXPECT_EQ(task->progressPercent(), percent);
    EXPECT_EQ(task->state(), IM_ConvertTask::Paused);
    // Another instance on this home starts meanwhile and sweeps the output folder: the paused run's
    // temporary, written to by nobody now, is held and stays; one that no run holds goes.
    const QStringList working = filesIn(out.path());
    ASSERT_FALSE(working.isEmpty());
    const QString orphan = out.filePath(QStringLiteral(".crashed.0123456789.part.mp4"));
    QFile orphanFile(orphan);
    ASSERT_TRUE(orphanFile.open(QIODevice::WriteOnly));
    orphanFile.close();
    EXPECT_EQ(TemporaryRun::removeLeftovers({out.path()}), 1);
    EXPECT_EQ(filesIn(out.path()), working);
    task->resume();
    ASSERT_TRUE(waitForEnd(*task));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_NEAR(probe(task->outputFile())->duration, 5.0, 0.2);
}

TEST_F(ConvertTask, CancelLeavesNothing)
{
    auto item = itemWithFormat(longClip(), 49); // 1080p: slow enough to be caught
    auto task = QelTranscodeKit::createConvertTask(item, output(QStringLiteral("cancelled.mp4")), &spy);
    task->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->state() == IM_ConvertTask::Converting || task->isStop(); }));
    task->pause(); // also works on a stopped worker
    task->syncCancel();
    EXPECT_EQ(task->state(), IM_ConvertTask::Cancelled);
    EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(spy.events.mid(spy.events.size() - 2),
              (QStringList {QStringLiteral("end:5"), QStringLiteral("canceled")}));
    task->cancel(); // again: nothing more
    EXPECT_EQ(spy.events.count(QStringLiteral("canceled")), 1);
}

TEST_F(ConvertTask, ReleasedWhileWorkingStopsAndCleansUp)
{
    auto item = itemWithFormat(longClip(), 49);
    {
        auto task = QelTranscodeKit::createConvertTask(item, output(QStringLiteral("dropped.mp4")), nullptr);
        task->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return task->state() == IM_ConvertTask::Converting || task->isStop(); }));
    }
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
}

// Bad input: every task fails with its reason logged, leaves no file behind, and the queue goes on.
TEST_F(ConvertTask, BadInputFailsCleanlyAndTheQueueGoesOn)
{
    QTemporaryDir sources;
    const auto copyOf = [&](const QString &name) {
        const QString path = sources.filePath(name);
        QFile::copy(clip(), path);
        return path;
    };
    auto deleted = itemWithFormat(copyOf(QStringLiteral("deleted.mp4")), 47);
    QFile::remove(deleted->mediaPath());
    auto corrupt = itemWithFormat(copyOf(QStringLiteral("corrupt.mp4")), 47);
    {
        QFile file(corrupt->mediaPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, 'x'));
    }
    auto noFolder = itemWithFormat(clip(), 47);
    auto good = itemWithFormat(clip(), 47);

    QueueSpy queueSpy;
    IM_ConvertTaskManager queue(&queueSpy);
    queue.setMaxNumOfConvTasks(1);
    const QList<QPair<IM_MediaItemPtr, QString>> jobs {
        {deleted, output(QStringLiteral("a.mp4"))},
        {corrupt, output(QStringLiteral("b.mp4"))},
        {noFolder, output(QStringLiteral("missing/c.mp4"))},
        {good, output(QStringLiteral("d.mp4"))},
    };
    QList<IM_ConvertTaskPtr> tasks;
    for (const auto &[item, path] : jobs) {
        tasks << QelTranscodeKit::createConvertTask(item, path, nullptr);
        queue.addTask(tasks.last());
    }
    queue.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueSpy.endAll == 1; }, 60000));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tasks[i]->state(), IM_ConvertTask::Failed) << i;
        EXPECT_FALSE(tasks[i]->failureReason().isEmpty()) << i;
        EXPECT_TRUE(logText().contains(tasks[i]->failureReason().split(QLatin1Char('\n')).first())) << i;
    }
    EXPECT_TRUE(tasks[0]->failureReason().contains(QStringLiteral("no longer exists")));
    EXPECT_EQ(tasks[3]->state(), IM_ConvertTask::Succeeded);
    EXPECT_EQ(filesIn(out.path()), QStringList {QStringLiteral("d.mp4")});
}

// A folder the worker cannot write: a read-only file system of its own where the test may mount one
// (root, whom folder permissions do not stop), a read-only folder otherwise.
TEST_F(ConvertTask, UnwritableFolderFailsCleanly)
{
    QTemporaryDir mounts;
    const QString readOnly = mounts.filePath(QStringLiteral("ro"));
    QDir().mkpath(readOnly);
    struct Unmount
    {
        QString path;
        bool mounted = false;
        ~Unmount()
        {
            if (mounted)
                ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
            else
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    } unmount {readOnly};
    unmount.mounted = ::mount("tmpfs", QFile::encodeName(readOnly).constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (!unmount.mounted) {
        ASSERT_NE(::geteuid(), 0u) << "root must be able to mount a read-only file system";
        ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    }

    auto wav = itemWithFormat(clip(), 136);
    auto task = QelTranscodeKit::createConvertTask(wav, readOnly + QStringLiteral("/x.wav"), &spy);
    task->start();
    ASSERT_TRUE(waitForEnd(*task));
    EXPECT_EQ(task->state(), IM_ConvertTask::Failed);
    EXPECT_FALSE(task->failureReason().isEmpty());
    EXPECT_TRUE(filesIn(readOnly).isEmpty()) << filesIn(readOnly).join(QLatin1Char(',')).toStdString();
}

// A disk that fills up half-way: the file size limit, which the worker inherits, stands in for it.
TEST_F(ConvertTask, FullDiskFailsCleanly)
{
    auto wav = itemWithFormat(clip(), 136); // about 180 kB of PCM: more than the disk takes
    auto task = QelTranscodeKit::createConvertTask(wav, output(QStringLiteral("x.wav")), &spy);
    {
        FileSizeLimit fullDisk(48 * 1024);
        task->start();
        ASSERT_TRUE(waitForEnd(*task));
    }
    EXPECT_EQ(task->state(), IM_ConvertTask::Failed);
    // The row says so in the app's words; the worker's own line is in the log.
    EXPECT_EQ(task->failureReason().toStdString(), ConvertFailureText::diskFull().toStdString());
    EXPECT_TRUE(logText().contains(QStringLiteral("File too large")));
    EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(QLatin1Char(',')).toStdString();
}

// A worker that fails in its own words (its parts, its options) or crashes: the reason the row gives
// is a sentence of the app's, the worker's lines go to the log.
TEST_F(ConvertTask, AWorkersFailureIsToldInTheAppsWordsAndItsLinesAreLogged)
{
    struct Case
    {
        const char *name;
        const char *script;
        QString reason;
        const char *logged;
    };
    const QList<Case> cases {
        {"an encoder's complaint",
         "#!/bin/sh\necho '[libx264 @ 0x5581] broken ffmpeg default settings detected' >&2\nexit 1\n",
         QStringLiteral("The video could not be converted: an error occurred while converting (the details are in "
                        "the log)"),
         "[libx264 @ 0x5581] broken ffmpeg default settings detected"},
        {"a crash", "#!/bin/sh\necho 'Segmentation fault ahead' >&2\nkill -SEGV $$\n",
         QStringLiteral("The video could not be converted: the converter stopped unexpectedly"),
         "Segmentation fault ahead"},
        {"a source that cannot be read", "#!/bin/sh\necho '/m/clip.mp4: Permission denied' >&2\nexit 1\n",
         QStringLiteral("The video could not be converted: the source file may not be read"),
         "/m/clip.mp4: Permission denied"},
        {"a codec nothing decodes",
         "#!/bin/sh\necho 'Decoder (codec none) not found for input stream #0:0' >&2\nexit 1\n",
         QStringLiteral("The video could not be converted: its picture or sound is in a format that cannot be read"),
         "Decoder (codec none) not found"},
        {"a full disk", "#!/bin/sh\necho 'av_interleaved_write_frame(): No space left on device' >&2\nexit 1\n",
         ConvertFailureText::diskFull(), "av_interleaved_write_frame(): No space left on device"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StandInFFmpeg fake(c.script);
        ASSERT_TRUE(fake.isReady());
        auto task
            = QelTranscodeKit::createConvertTask(itemWithFormat(clip(), 47), output(QStringLiteral("w.mp4")), &spy);
        task->start();
        ASSERT_TRUE(waitForEnd(*task));
        EXPECT_EQ(task->state(), IM_ConvertTask::Failed);
        EXPECT_EQ(task->failureReason().toStdString(), c.reason.toStdString());
        EXPECT_TRUE(logText().contains(QLatin1String(c.logged)));
        EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(QLatin1Char(',')).toStdString();
    }
}

// A source damaged after it was added (cut short as by an interrupted copy): the row names what is
// wrong with the file, as the real ffmpeg finds it.
TEST_F(ConvertTask, ADamagedSourceIsToldAsDamaged)
{
    const QString source = output(QStringLiteral("cut-short.mp4"));
    ASSERT_TRUE(QFile::copy(clip(), source));
    auto item = itemWithFormat(source, 47);
    ASSERT_TRUE(item);
    QFile file(source);
    ASSERT_TRUE(file.resize(file.size() / 3));
    const auto task = convert(item, output(QStringLiteral("out.mp4")));
    ASSERT_TRUE(task);
    EXPECT_EQ(task->state(), IM_ConvertTask::Failed);
    EXPECT_EQ(task->failureReason().toStdString(),
              "The video could not be converted: the source file is damaged or incomplete");
}

TEST_F(ConvertTask, KeptAndExportedSubtitles)
{
    auto item = itemWithFormat(mkvWithSubtitles(), 58);
    item->encodeParam()->VideoParam.VideoWidth = 160;
    item->encodeParam()->VideoParam.VideoHeight = 120;
    item->setIsKeepAllSubtitle(true);
    auto task = QelTranscodeKit::createConvertTask(item, output(QStringLiteral("subs.mkv")), &spy);
    task->setExportSubtitle(true);
    task->start();
    ASSERT_TRUE(waitForEnd(*task));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    const auto info = probe(task->outputFile());
    EXPECT_EQ(info->programInfos.first().subPicStreamInfos.size(), 1);
    QFile srt(output(QStringLiteral("subs.srt")));
    ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
    EXPECT_TRUE(srt.readAll().contains("Hello"));
    EXPECT_EQ(filesIn(out.path()), (QStringList {QStringLiteral("subs.mkv"), QStringLiteral("subs.srt")}));
}

TEST_F(ConvertTask, MatchingSourcesMergeByCopying)
{
    auto parent = IM_MediaItem::create(itemWithFormat(clip(), 47)->mediaInfo());
    parent->setFormatId(47);
    for (int i = 0; i < 3; ++i)
        parent->addChild(itemFor(clip()));
    parent->mediaInfo().videoCopied = true;
    parent->mediaInfo().audioCopied = true;
    const auto task
        = std::dynamic_pointer_cast<FFmpegConvertTask>(convert(parent, output(QStringLiteral("joined.mp4"))));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_TRUE(task->job().videoCopied);
    EXPECT_EQ(spy.finishOneCount, 3);
    EXPECT_NEAR(probe(task->outputFile())->duration, 3.0, 0.15);
    EXPECT_EQ(filesIn(out.path()), QStringList {QStringLiteral("joined.mp4")}) << "the list file is gone";
}

// The copying merge lists its pieces in a file read line by line: a piece whose name holds a line
// break is still joined, whole and in order.
TEST_F(ConvertTask, APieceNamedWithALineBreakIsMergedToo)
{
    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    const QString broken = sources.filePath(QStringLiteral("two\nlines.mp4"));
    ASSERT_TRUE(QFile::copy(clip(), broken));
    auto parent = IM_MediaItem::create(itemWithFormat(clip(), 47)->mediaInfo());
    parent->setFormatId(47);
    for (const QString &path : {clip(), broken, clip()})
        parent->addChild(itemFor(path));
    parent->mediaInfo().videoCopied = true;
    parent->mediaInfo().audioCopied = true;
    const auto task = convert(parent, output(QStringLiteral("joined.mp4")));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_NEAR(probe(task->outputFile())->duration, 3.0, 0.15);
    EXPECT_EQ(filesIn(out.path()), QStringList {QStringLiteral("joined.mp4")});
}

TEST_F(ConvertTask, DvdTitle)
{
    auto title = itemFor(dvdFolder());
    ASSERT_TRUE(title);
    ASSERT_TRUE(title->isDVDTitle());
    tagEncodeParamEx p {};
    p.VideoParam.VideoEncodeSpeed = 3;
    EncFormatMgr::sharedManager()->formatItemForID(47)->getDefaultSettings(&p);
    title->setEncodeParam(&p);
    const auto task = convert(title, output(QStringLiteral("dvd.mp4")));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    const auto info = probe(task->outputFile());
    EXPECT_NEAR(info->duration, title->length(), 0.25);
    EXPECT_FALSE(info->programInfos.first().audioStreamInfos.isEmpty());
}

// The two settings reach the worker and the output: the file's tags follow "Keep Media Metadata";
// chapters and their titles follow "Keep Chapter Markers" alone, into MP4 (a chapter track) and MKV.
TEST_F(ConvertTask, KeepMetadataAndChapterSettingsReachTheOutput)
{
    const QString tagsKey = QStringLiteral("KeepTagsSetting");
    const QString chaptersKey = QStringLiteral("KeepChaptersSetting");
    QelTranscodeKit::setUserDefaultsConvertedKeepMediaMetadataKey(tagsKey);
    QelTranscodeKit::setUserDefaultsConvertedOpenChapterOfDvdKey(chaptersKey);
    struct Restore
    {
        ~Restore()
        {
            QelTranscodeKit::setUserDefaultsConvertedKeepMediaMetadataKey({});
            QelTranscodeKit::setUserDefaultsConvertedOpenChapterOfDvdKey({});
        }
    } restore;
    QTemporaryDir sources;
    const QString chapterList = sources.filePath(QStringLiteral("chapters.txt"));
    {
        QFile list(chapterList);
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(";FFMETADATA1\ntitle=Source title\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Opening\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Ending\n");
    }
    const QString source = sources.filePath(QStringLiteral("chapters.mkv"));
    ASSERT_TRUE(runFFmpeg({QStringLiteral("-i"), twoSecondClip(), QStringLiteral("-i"), chapterList,
                           QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map_metadata"),
                           QStringLiteral("1"), QStringLiteral("-map_chapters"), QStringLiteral("1"),
                           QStringLiteral("-c"), QStringLiteral("copy"), source}));
    const struct
    {
        const char *name;
        bool keepTags;
        bool keepChapters;
        int format;
        const char *extension;
    } cases[] = {{"chapters without tags, MP4", false, true, 47, ".mp4"},
                 {"chapters without tags, MKV", false, true, 57, ".mkv"},
                 {"chapters and tags, MP4", true, true, 47, ".mp4"},
                 {"tags without chapters, MP4", true, false, 47, ".mp4"},
                 {"neither, MP3", false, false, 69, ".mp3"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::standard().setObject(tagsKey, c.keepTags);
        UserDefaults::standard().setObject(chaptersKey, c.keepChapters);
        const QString path = output(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'))
                                    + QLatin1String(c.extension));
        const auto task = std::dynamic_pointer_cast<FFmpegConvertTask>(convert(itemWithFormat(source, c.format), path));
        ASSERT_TRUE(task);
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        EXPECT_EQ(outputTags(path).value(QStringLiteral("title")) == QLatin1String("Source title"), c.keepTags);
        if (c.format == 69)
            continue; // MP3 has no chapters to check
        QString warnings;
        const QStringList titles = chapterTitles(path, &warnings);
        if (c.keepChapters)
            EXPECT_EQ(titles, (QStringList {QStringLiteral("Opening"), QStringLiteral("Ending")}));
        else
            EXPECT_TRUE(titles.isEmpty()) << titles.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(warnings.contains(QStringLiteral("chapter track not found"))) << warnings.toStdString();
    }
}

// Tags the user kept on the item (the metadata editor's OK) are written into the output, whatever
// the keep-the-source's-tags setting says; tags only read from the source are not forced on it.
TEST_F(ConvertTask, KeptTagsAreWrittenIntoTheOutput)
{
    struct Case
    {
        const char *name;
        int format;
        QString (*source)();
        const char *track; // how the container writes "track 3 of 12"
    };
    const Case cases[] = {
        {"kept.mp4", 47, clip, "3/12"},
        {"kept.mp3", 69, quietTone, "3/12"},
        {"kept.mkv", 57, clip, "3/12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto item = itemWithFormat(c.source(), c.format);
        ASSERT_TRUE(item);
        ID3Info &tags = item->id3Info();
        tags.title = QStringLiteral("Über Title");
        tags.artist = QStringLiteral("The Artist");
        tags.album = QStringLiteral("An Album");
        tags.genre = QStringLiteral("Jazz");
        tags.releaseDate = QStringLiteral("2021-05-04");
        tags.trackNumber = QStringLiteral("3");
        tags.trackCount = QStringLiteral("12");
        OutputTags::setDataInfoToEncoding(*item);
        const auto task = convert(item, output(QString::fromLatin1(c.name)));
        ASSERT_TRUE(task);
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const QMap<QString, QString> written = outputTags(task->outputFile());
        EXPECT_EQ(written.value(QStringLiteral("title")), QStringLiteral("Über Title"));
        EXPECT_EQ(written.value(QStringLiteral("artist")), QStringLiteral("The Artist"));
        EXPECT_EQ(written.value(QStringLiteral("album")), QStringLiteral("An Album"));
        EXPECT_EQ(written.value(QStringLiteral("genre")), QStringLiteral("Jazz"));
        EXPECT_EQ(written.value(QStringLiteral("date")), QStringLiteral("2021-05-04"));
        EXPECT_EQ(written.value(QStringLiteral("track")), QString::fromLatin1(c.track));
    }

    // Read from the source but never kept: nothing of it is forced on the output.
    auto item = itemWithFormat(clip(), 47);
    item->id3Info().title = QStringLiteral("Only Read");
    const auto task = convert(item, output(QStringLiteral("unkept.mp4")));
    ASSERT_TRUE(task);
    EXPECT_FALSE(outputTags(task->outputFile()).contains(QStringLiteral("title")));
}

// Everything the metadata editor keeps reaches the output, not only the tags the worker's arguments
// carry: the cover art as an attached picture, the TV-show fields, the cast, the content rating and
// the description; for a compressed (sized) row as for a plain one.
TEST_F(ConvertTask, KeptCoverArtAndShowFieldsAreWrittenIntoTheOutput)
{
    const QString cover = output(QStringLiteral("cover.png"));
    {
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(cover));
    }
    struct Case
    {
        const char *name;
        int format;
        QString (*source)();
        int kind; // the editor's type: 10 TV show, 8 music
    };
    const Case cases[] = {
        {"show.mp4", 47, clip, 10},
        {"song.mp3", 69, quietTone, 8},
    };
    for (const auto &[c, sized] : {std::pair(cases[0], false), std::pair(cases[1], false), std::pair(cases[0], true),
                                   std::pair(cases[1], true)}) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(sized ? "compressed" : "plain");
        auto item = itemWithFormat(c.source(), c.format);
        ASSERT_TRUE(item);
        ID3Info &tags = item->id3Info();
        tags.videoKind = c.kind;
        tags.title = QStringLiteral("Pilot");
        tags.genre = QStringLiteral("Drama");
        tags.show = QStringLiteral("The Show");
        tags.season = 2;
        tags.episode = 5;
        tags.actors = QStringLiteral("Ann Actor|Bo Actor");
        tags.description = QStringLiteral("What happens in it.");
        tags.artist = QStringLiteral("The Artist");
        tags.picturePath = cover;
        tags.contentRating = 3; // PG-13
        OutputTags::setDataInfoToEncoding(*item);
        const QString path = output(QLatin1String(sized ? "sized-" : "") + QLatin1String(c.name));
        const auto task = sized ? QelTranscodeKit::createSizedConvertTask(item, path, 60000, &spy)
                                : QelTranscodeKit::createConvertTask(item, path, &spy);
        ASSERT_TRUE(task);
        task->start();
        ASSERT_TRUE(waitForEnd(*task, 180000));
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        EXPECT_TRUE(task->resultNote().isEmpty()) << task->resultNote().toStdString();

        const QList<QPair<QString, bool>> streams = outputStreams(task->outputFile());
        EXPECT_TRUE(streams.contains(qMakePair(QStringLiteral("video"), true))) << "no cover art";
        const QMap<QString, QString> written = outputTags(task->outputFile());
        EXPECT_EQ(written.value(QStringLiteral("title")), QStringLiteral("Pilot"));
        EXPECT_EQ(written.value(QStringLiteral("genre")), QStringLiteral("Drama"));
        if (c.kind == 10) {
            EXPECT_EQ(written.value(QStringLiteral("show")), QStringLiteral("The Show"));
            EXPECT_EQ(written.value(QStringLiteral("season_number")), QStringLiteral("2"));
            EXPECT_EQ(written.value(QStringLiteral("episode_sort")), QStringLiteral("5"));
            EXPECT_EQ(written.value(QStringLiteral("episode_id")), QStringLiteral("S02E05"));
            EXPECT_EQ(written.value(QStringLiteral("description")), QStringLiteral("What happens in it."));
            EXPECT_EQ(written.value(QStringLiteral("media_type")), QStringLiteral("10"));
            EXPECT_TRUE(written.value(QStringLiteral("itunmovi")).contains(QStringLiteral("Bo Actor")))
                << written.value(QStringLiteral("itunmovi")).toStdString();
            EXPECT_TRUE(written.value(QStringLiteral("itunextc")).contains(QStringLiteral("PG-13")))
                << written.value(QStringLiteral("itunextc")).toStdString();
        } else {
            EXPECT_EQ(written.value(QStringLiteral("artist")), QStringLiteral("The Artist"));
        }
    }
}

// The time left follows the work done over the time spent converting, not ffmpeg's own speed: that
// counts from ffmpeg's start by the wall clock, paused time and slow starts included. A stand-in
// ffmpeg reports half the work done at a hundredth of real time and then waits.
TEST_F(ConvertTask, TimeLeftIsTheWorkLeftAtTheRateSoFar)
{
    const StandInFFmpeg fake("#!/bin/sh\n"
                             "printf 'out_time_us=2500000\\nspeed=0.01x\\nprogress=continue\\n'\n"
                             "exec sleep 120\n");
    ASSERT_TRUE(fake.isReady());

    auto item = itemWithFormat(longClip(), 47); // 5 s
    auto task = QelTranscodeKit::createConvertTask(item, output(QStringLiteral("timed.mp4")), &spy);
    ASSERT_TRUE(task);
    task->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->progressPercent() == 50 || task->isStop(); }, 30000));
    ASSERT_EQ(task->progressPercent(), 50) << task->failureReason().toStdString();
    // ffmpeg's speed would say 250 s; the half done took as long as the start of the script.
    EXPECT_LT(task->tmRemain(), 30u);
    task->cancel();
    EXPECT_TRUE(waitForEnd(*task));
}

// The output is flushed to disk before it is renamed into place, and its folder after: a failed flush
// of the file fails the task and leaves nothing behind. Once the rename is done the output is in place
// and a file it replaced is gone: a failed flush of the folder keeps the output and says so on the row.
TEST_F(ConvertTask, FlushedIntoPlaceAndAFailedFlushFails)
{
    struct Hook
    {
        ~Hook() { OutputFlush::setFunctionForTesting({}); }
    } restore;
    const struct
    {
        const char *name;
        int fileError;
        int folderError;
        bool replaces; // a file is there already
    } cases[] = {{"synced.mp3", 0, 0, false},
                 {"file-fails.mp3", EIO, 0, false},
                 {"folder-fails.mp3", 0, ENOSPC, false},
                 {"folder-fails-replacing.mp3", 0, EIO, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList synced;
        OutputFlush::setFunctionForTesting([&](const QString &path, OutputFlush::What what) {
            if (what == OutputFlush::What::StartWriteback)
                return 0;
            const bool folder = what == OutputFlush::What::Folder;
            synced << (folder ? QStringLiteral("folder:") : QStringLiteral("file:")) + QFileInfo(path).fileName();
            return folder ? c.folderError : c.fileError;
        });
        QTemporaryDir folder;
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        const QByteArray old = "the file the user chose to replace";
        if (c.replaces) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        auto task = QelTranscodeKit::createConvertTask(itemWithFormat(clip(), 69), path, nullptr);
        task->start();
        ASSERT_TRUE(waitForEnd(*task));
        ASSERT_FALSE(synced.isEmpty());
        // The temporary file is flushed under its own name, before it takes the output's.
        EXPECT_TRUE(synced.first().startsWith(QStringLiteral("file:.")));
        EXPECT_TRUE(synced.first().contains(QStringLiteral(".part"))) << synced.first().toStdString();
        if (c.fileError == 0) {
            ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
            EXPECT_EQ(synced.last(), QStringLiteral("folder:") + QString::fromLatin1(c.name));
            EXPECT_EQ(filesIn(folder.path()), QStringList {QString::fromLatin1(c.name)});
            QFile result(path);
            ASSERT_TRUE(result.open(QIODevice::ReadOnly));
            EXPECT_GT(result.size(), old.size());
            EXPECT_NE(result.read(old.size()), old);
            EXPECT_EQ(task->resultNote().contains(QStringLiteral("may not be on the disk")), c.folderError != 0)
                << task->resultNote().toStdString();
        } else {
            EXPECT_EQ(task->state(), IM_ConvertTask::Failed);
            EXPECT_TRUE(task->failureReason().contains(QString::fromLocal8Bit(std::strerror(c.fileError))))
                << task->failureReason().toStdString();
            EXPECT_TRUE(filesIn(folder.path()).isEmpty())
                << filesIn(folder.path()).join(QLatin1Char(',')).toStdString();
        }
    }
}

// While the worker writes, its output is handed to the disk now and then, so that the flush at the end
// waits only for the last of it. A stand-in ffmpeg writes a little of its output and then waits.
TEST_F(ConvertTask, TheOutputIsWrittenBackWhileTheWorkerWrites)
{
    const StandInFFmpeg fake("#!/bin/sh\n"
                             "for last; do :; done\n"
                             "printf data > \"$last\"\n"
                             "exec sleep 120\n");
    ASSERT_TRUE(fake.isReady());
    std::mutex mutex;
    QStringList writtenBack;
    struct Restore
    {
        ~Restore() { OutputFlush::setFunctionForTesting({}); }
    } restore;
    OutputFlush::setFunctionForTesting([&](const QString &path, OutputFlush::What what) {
        if (what == OutputFlush::What::StartWriteback) {
            std::lock_guard lock(mutex);
            writtenBack << path;
        }
        return 0;
    });

    auto item = itemWithFormat(longClip(), 47);
    auto task = QelTranscodeKit::createConvertTask(item, output(QStringLiteral("growing.mp4")), &spy);
    ASSERT_TRUE(task);
    task->start();
    const auto count = [&] {
        std::lock_guard lock(mutex);
        return writtenBack.size();
    };
    // Twice: it goes on while the worker runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() >= 2 || task->isStop(); }, 30000));
    ASSERT_FALSE(task->isStop()) << task->failureReason().toStdString();
    const auto *ffmpeg = dynamic_cast<const FFmpegConvertTask *>(task.get());
    ASSERT_TRUE(ffmpeg);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(writtenBack.first(), ffmpeg->job().temporaryOutput);
    }
    task->cancel();
    EXPECT_TRUE(waitForEnd(*task));
}

// An exported subtitle that cannot take its name does not fail the conversion, but the task says so.
TEST_F(ConvertTask, SubtitleThatCannotBeWrittenIsReported)
{
    auto item = itemWithFormat(mkvWithSubtitles(), 58);
    item->encodeParam()->VideoParam.VideoWidth = 160;
    item->encodeParam()->VideoParam.VideoHeight = 120;
    // A folder in the subtitle's place: the rename onto it fails, whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(output(QStringLiteral("subs.srt/inside"))));
    auto task = QelTranscodeKit::createConvertTask(item, output(QStringLiteral("subs.mkv")), &spy);
    task->setExportSubtitle(true);
    task->start();
    ASSERT_TRUE(waitForEnd(*task));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_TRUE(task->resultNote().contains(QStringLiteral("subtitle"))) << task->resultNote().toStdString();
    EXPECT_EQ(filesIn(out.path()), QStringList {QStringLiteral("subs.mkv")}) << "no temporary subtitle is left";
    EXPECT_TRUE(logText().contains(QStringLiteral("subs.srt")));
}

// ffmpeg can end with 0 and a file that holds less than the job asked for: a WMV cut to a few KB
// still shows both streams to the probe, but ffmpeg ends with 0 and an MP4 that holds no stream at
// all. That is a failure, never a success with an empty file.
TEST_F(ConvertTask, AnOutputWithoutTheStreamsAskedForIsNoPlainSuccess)
{
    QTemporaryDir sources;
    const QString wmv = sources.filePath(QStringLiteral("whole.wmv"));
    ASSERT_TRUE(oneSecondClip(wmv, QStringLiteral("wmv2"), QStringLiteral("wmav2")));
    QFile whole(wmv);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    for (const int size : {3000, 4096, 6000}) {
        SCOPED_TRACE(size);
        const QString cut = sources.filePath(QStringLiteral("cut%1.wmv").arg(size));
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(size));
        file.close();
        auto item = itemWithFormat(cut, 47);
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->hasVideo() && item->hasAudio());
        const QString path = output(QStringLiteral("cut%1.mp4").arg(size));
        auto task = convert(item, path);
        ASSERT_TRUE(task);
        EXPECT_EQ(task->state(), IM_ConvertTask::Failed);
        EXPECT_TRUE(task->failureReason().contains(QStringLiteral("holds no video or audio")))
            << task->failureReason().toStdString();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(filesIn(out.path()).isEmpty()) << "no temporary file is left";
    }
}

// A Matroska or WebM file cut short still states its whole length; ffmpeg converts what it can read
// and ends with 0. The output then holds much less than the job was to encode: the task fails or
// succeeds with a note the row shows, never as a plain success. A whole file gets no note.
TEST_F(ConvertTask, ASourceCutShortIsNoPlainSuccess)
{
    QTemporaryDir sources;
    const QString webm = sources.filePath(QStringLiteral("whole.webm"));
    ASSERT_TRUE(runFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=size=160x120:rate=25:duration=2"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=2"),
                           QStringLiteral("-c:v"), QStringLiteral("libvpx-vp9"), QStringLiteral("-deadline"),
                           QStringLiteral("realtime"), QStringLiteral("-cpu-used"), QStringLiteral("8"),
                           QStringLiteral("-c:a"), QStringLiteral("libopus"), webm}));
    const struct
    {
        const char *name;
        QString whole;
        double fraction; // of the file's bytes kept
    } cases[] = {{"mkv_whole", gopClip(QStringLiteral(".mkv")), 1.0},
                 {"mkv_a_fifth", gopClip(QStringLiteral(".mkv")), 0.2},
                 {"mkv_half", gopClip(QStringLiteral(".mkv")), 0.5},
                 {"webm_a_third", webm, 0.33}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile whole(c.whole);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        const QString cut = sources.filePath(QLatin1String(c.name) + QLatin1Char('.') + QFileInfo(c.whole).suffix());
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(qsizetype(bytes.size() * c.fraction)));
        file.close();
        auto item = itemWithFormat(cut, 47);
        ASSERT_TRUE(item);
        const QString path = output(QLatin1String(c.name) + QStringLiteral(".mp4"));
        auto task = convert(item, path);
        ASSERT_TRUE(task);
        if (c.fraction == 1.0) {
            EXPECT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
            EXPECT_TRUE(task->resultNote().isEmpty()) << task->resultNote().toStdString();
            continue;
        }
        if (task->state() == IM_ConvertTask::Failed) {
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded);
        EXPECT_LT(probe(path)->duration, item->length() * 0.8) << "the cut is real";
        EXPECT_TRUE(task->resultNote().contains(QStringLiteral("much shorter than the source")))
            << task->resultNote().toStdString();
    }
}

// A video whose pictures are all damaged but whose container still describes them: ffmpeg decodes no
// picture, ends with 0 and writes the sound alone, or (AVI) beside a picture stream without a frame.
// The job did not give what was asked for: it fails, plain or compressed to a size, and leaves no file.
TEST_F(ConvertTask, AVideoWhosePicturesCannotBeDecodedFails)
{
    QTemporaryDir sources;
    const QString whole = sources.filePath(QStringLiteral("whole.mkv"));
    ASSERT_TRUE(oneSecondClip(whole, QStringLiteral("ffv1"), QStringLiteral("mp3")));
    // Every byte of every picture packet is changed; the track headers stay as they were.
    const QString damaged = sources.filePath(QStringLiteral("damaged.mkv"));
    ASSERT_TRUE(
        runFFmpeg({QStringLiteral("-i"), whole, QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-c"),
                   QStringLiteral("copy"), QStringLiteral("-bsf:v"), QStringLiteral("noise=1"), damaged}));
    const struct
    {
        const char *name;
        int format;
        QString extension;
        bool sized;
    } cases[] = {{"MP4", 47, QStringLiteral(".mp4"), false},
                 {"Xvid AVI", 62, QStringLiteral(".avi"), false},
                 {"Xvid AVI compressed to a size", 62, QStringLiteral(".avi"), true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto item = itemWithFormat(damaged, c.format);
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->hasVideo() && item->hasAudio()) << "the probe still sees both streams";
        const QString path = output(QLatin1String(c.name) + c.extension);
        IM_ConvertTaskPtr task;
        if (c.sized) {
            task = QelTranscodeKit::createSizedConvertTask(item, path, 200000, &spy);
            ASSERT_TRUE(task);
            task->start();
            ASSERT_TRUE(waitForEnd(*task));
        } else {
            task = convert(item, path);
            ASSERT_TRUE(task);
        }
        EXPECT_EQ(task->state(), IM_ConvertTask::Failed) << task->resultNote().toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
}

// The check before an output takes its name measures each kept stream against what was asked of
// it: a picture much shorter than asked under a sound of full length is noted (in a trim's words for
// a trim), a picture stream without a frame fails, and a picture that the source itself ends early
// (what was asked of it is as short) is no loss.
TEST_F(ConvertTask, EachKeptStreamIsMeasuredAgainstWhatWasAsked)
{
    QTemporaryDir sources;
    // 4 s of sound under 1 s of picture, and under a picture stream without a frame.
    const auto make = [&](const QString &name, const QString &pictureFilter, const QString &codec) {
        const QString path = sources.filePath(name);
        return runFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=160x96:rate=25:duration=4"), QStringLiteral("-f"),
                          QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=4"),
                          QStringLiteral("-vf"), pictureFilter, QStringLiteral("-c:v"), codec, QStringLiteral("-c:a"),
                          QStringLiteral("mp3"), path})
            ? path
            : QString();
    };
    const QString shortPicture
        = make(QStringLiteral("short.avi"), QStringLiteral("trim=end=1"), QStringLiteral("mpeg4"));
    const QString noPicture
        = make(QStringLiteral("none.avi"), QStringLiteral("trim=start=10"), QStringLiteral("mpeg4"));
    const QString shortMkv = make(QStringLiteral("short.mkv"), QStringLiteral("trim=end=1"), QStringLiteral("libx264"));
    const QString whole = make(QStringLiteral("whole.avi"), QStringLiteral("null"), QStringLiteral("mpeg4"));
    for (const QString &path : {shortPicture, noPicture, shortMkv, whole})
        ASSERT_FALSE(path.isEmpty());
    const QString fileNote
        = QStringLiteral("Converted; the result is much shorter than the source, which may be cut short or damaged");
    const struct
    {
        const char *name;
        QString file;
        double pictureAsked;
        bool trim;
        QString error; // a part of it; empty: placed
        QString note;
    } cases[] = {
        {"short picture", shortPicture, 4.0, false, {}, fileNote},
        {"short picture of a trim", shortPicture, 4.0, true, {}, TrimSectionCheck::shortSectionNote()},
        {"short picture, Matroska", shortMkv, 4.0, false, {}, fileNote},
        {"picture the source ends early", shortPicture, 1.0, false, {}, {}},
        {"no frame of picture", noPicture, 4.0, false, QStringLiteral("holds no picture"), {}},
        {"whole", whole, 4.0, true, {}, {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString temporary = output(QStringLiteral(".part%1.").arg(n) + QFileInfo(c.file).suffix());
        ASSERT_TRUE(QFile::copy(c.file, temporary));
        OutputPlacer::Request request;
        request.temporary = temporary;
        request.output = output(QStringLiteral("placed%1.").arg(n++) + QFileInfo(c.file).suffix());
        request.expectVideo = true;
        request.expectAudio = true;
        request.expectedSeconds = 4.0;
        request.expectedVideoSeconds = c.pictureAsked;
        request.expectedAudioSeconds = 4.0;
        if (c.trim)
            request.trimCheck.sections.append({0.0, 4.0}); // no source to measure: it holds every section
        const std::atomic<bool> cancelled {false};
        const OutputPlacer::Result result = OutputPlacer::place(request, cancelled);
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(result.error.contains(c.error)) << result.error.toStdString();
            EXPECT_FALSE(QFile::exists(request.output));
            EXPECT_FALSE(QFile::exists(temporary));
            continue;
        }
        EXPECT_EQ(result.error, QString());
        EXPECT_TRUE(QFile::exists(request.output));
        EXPECT_EQ(result.note, c.note);
    }
}
