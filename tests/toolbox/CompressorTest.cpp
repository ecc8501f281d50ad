#include "IM_MediaItemExtended.h"
#include "MediaProbe.h"
#include "OutputFlush.h"
#include "QelTranscodeKit.h"
#include "TargetSizeConvertTask.h"
#include "ToolMedia.h"
#include "VCompressSettingModel.h"
#include "VCompressToolModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>

namespace {

IM_MediaItemPtr itemFor(const QString &path)
{
    const auto info = MediaProbe::probeFile(path);
    const IM_MediaItemList items = info ? MediaProbe::itemsForFile(info) : IM_MediaItemList();
    return items.isEmpty() ? nullptr : items.first();
}

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Compresses source into folder at the settings view's slider value (0 to 100) and waits for the
// end. Returns the size asked for, or 0 when the compression could not start or did not end.
qint64 compressAndWait(VCompressToolModel &model, const QString &source, const QString &folder, int slider)
{
    if (!model.importFileDidEnd({itemFor(source)}))
        return 0;
    VCompressSettingModel settings;
    settings.setMediaItem(model.mediaItem());
    settings.setSliderValue(slider);
    const qint64 target = settings.fileSize();
    if (target <= 0
        || model.startCompress(folder, settings.compressParam(), target) != VCompressToolModel::StartResult::Started)
        return 0;
    const bool ended = QTest::qWaitFor(
        [&] {
            return model.windowState() == VCompressToolModel::WindowState::Success
                || model.windowState() == VCompressToolModel::WindowState::Failed;
        },
        240000);
    return ended ? target : 0;
}

} // namespace

TEST(CompressorTest, FreeNamesCountOnFromTheTitlesBase)
{
    QTemporaryDir dir;
    for (const char *name : {"clip.mp4", "clip(1).mp4", "clip(2).mp4", "clip(new).mp4", "(3).mp4"})
        touch(dir.filePath(QString::fromLatin1(name)));
    struct Row
    {
        const char *title;
        const char *expected;
    };
    const QList<Row> rows = {
        {"clip", "clip(3)"}, {"clip(2)", "clip(3)"}, {"clip(new)", "clip(new)(1)"},
        {"fresh", "fresh"},  {"(3)", "(3)(1)"},
    };
    for (const Row &row : rows) {
        IM_MediaItem item;
        item.setDstTitle(QString::fromLatin1(row.title));
        item.setDstName(QString::fromLatin1(row.title) + QStringLiteral(".mp4"));
        VCompressToolModel::autoRenameMediaItem(item, dir.path());
        EXPECT_EQ(item.dstTitle(), QString::fromLatin1(row.expected)) << row.title;
        EXPECT_EQ(item.dstName(), QString::fromLatin1(row.expected) + QStringLiteral(".mp4"));
    }
}

TEST(CompressorTest, TheFreeNameIsLookedForInTheFolderWrittenTo)
{
    QTemporaryDir dir;
    const QString remembered = dir.filePath(QStringLiteral("remembered"));
    const QString chosen = dir.filePath(QStringLiteral("chosen"));
    QDir().mkpath(remembered);
    QDir().mkpath(chosen);
    VCompressToolModel::setDefCompressOutputPath(remembered);
    EXPECT_EQ(VCompressToolModel::compressOutputPath(), remembered);

    const QString source
        = ToolMedia::clip(QStringLiteral("cmp-bars-3s.mp4"), QStringLiteral("smptebars=s=320x240"), 3, true);
    const QString input = dir.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QFile::copy(source, input));
    touch(QDir(chosen).filePath(QStringLiteral("clip.mp4")));

    VCompressToolModel model;
    ASSERT_TRUE(model.importFileDidEnd({itemFor(input)}));
    ASSERT_EQ(model.startCompress(chosen, {}, 100000), VCompressToolModel::StartResult::Started);
    EXPECT_EQ(model.outputFile(), QDir(chosen).filePath(QStringLiteral("clip(1).mp4")));
    model.task()->syncCancel();
    EXPECT_EQ(model.windowState(), VCompressToolModel::WindowState::Normal);
    EXPECT_TRUE(QFileInfo::exists(QDir(chosen).filePath(QStringLiteral("clip.mp4"))));
    EXPECT_FALSE(QFileInfo::exists(model.outputFile()));

    // A folder that cannot be made is refused before anything starts.
    const QString blocker = dir.filePath(QStringLiteral("plainfile"));
    touch(blocker);
    EXPECT_EQ(model.startCompress(blocker + QStringLiteral("/out"), {}, 100000),
              VCompressToolModel::StartResult::NotWritable);
}

namespace {

// A conversion whose stop, like a real one's, ends later: cancel only asks, and waiting for the
// stop is recorded (a caller on the main thread must not wait).
class SlowStopTask : public IM_ConvertTask
{
public:
    static std::shared_ptr<SlowStopTask> create(IM_MediaItemPtr item, const QString &output)
    {
        return makeShared(new SlowStopTask(std::move(item), output));
    }
    int cancels = 0;
    int waits = 0;
    void fakeStart() { workStarted(); }
    void fakeEnd(State state) { workEnded(state); }

protected:
    SlowStopTask(IM_MediaItemPtr item, const QString &output)
        : IM_ConvertTask(std::move(item), output)
    {
    }
    void beginWork() override { }
    void cancelWork() override { ++cancels; }
    void waitForWork() override
    {
        ++waits;
        workEnded(Cancelled);
    }
};

} // namespace

// Compressing again while a conversion still stops does not wait for it on the main thread: the old
// one is cancelled and let go when it ends, and the window follows the new one only.
TEST(CompressorTest, ARestartDoesNotWaitForTheEarlierConversionToStop)
{
    QTemporaryDir dir;
    QList<std::shared_ptr<SlowStopTask>> tasks;
    QelTranscodeKit::setTaskFactoryForTesting([&](const IM_MediaItemPtr &item, const QString &output) {
        tasks << SlowStopTask::create(item, output);
        return IM_ConvertTaskPtr(tasks.last());
    });
    const std::shared_ptr<void> unhook(nullptr, [](void *) { QelTranscodeKit::setTaskFactoryForTesting({}); });
    const QString source
        = ToolMedia::clip(QStringLiteral("cmp-bars-3s.mp4"), QStringLiteral("smptebars=s=320x240"), 3, true);

    VCompressToolModel model;
    ASSERT_TRUE(model.importFileDidEnd({itemFor(source)}));
    ASSERT_EQ(model.startCompress(dir.path(), {}, 100000), VCompressToolModel::StartResult::Started);
    ASSERT_EQ(tasks.size(), 1);
    tasks.first()->fakeStart();
    EXPECT_EQ(model.windowState(), VCompressToolModel::WindowState::Convert);

    ASSERT_EQ(model.startCompress(dir.path(), {}, 100000), VCompressToolModel::StartResult::Started);
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_EQ(tasks.first()->cancels, 1);
    EXPECT_EQ(tasks.first()->waits, 0) << "the restart waited for the earlier conversion to stop";
    EXPECT_EQ(model.task(), tasks.last());
    EXPECT_EQ(model.windowState(), VCompressToolModel::WindowState::Prepare);

    // The earlier one ends later: the window stays with the new one, and the old task is let go.
    std::weak_ptr<SlowStopTask> earlier = tasks.first();
    tasks.first()->fakeEnd(IM_ConvertTask::Cancelled);
    tasks.removeFirst();
    EXPECT_EQ(model.windowState(), VCompressToolModel::WindowState::Prepare);
    EXPECT_TRUE(QTest::qWaitFor([&] { return earlier.expired(); }, 5000));
    tasks.first()->fakeStart();
    EXPECT_EQ(model.windowState(), VCompressToolModel::WindowState::Convert);
    tasks.first()->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_EQ(model.windowState(), VCompressToolModel::WindowState::Success);
}

TEST(CompressorTest, TitlesLoseSlashesAndColonsAndGetTheDefaultFormat)
{
    QTemporaryDir dir;
    const QString source
        = ToolMedia::clip(QStringLiteral("cmp-bars-3s.mp4"), QStringLiteral("smptebars=s=320x240"), 3, true);
    const IM_MediaItemPtr item = itemFor(source);
    ASSERT_TRUE(item);
    item->setDstTitle(QStringLiteral("a:b/c"));
    VCompressToolModel model;
    EXPECT_FALSE(model.importFileDidEnd({}));
    ASSERT_TRUE(model.importFileDidEnd({item}));
    EXPECT_EQ(item->dstTitle(), QStringLiteral("a-b-c"));
    EXPECT_EQ(item->formatId(), VCompressToolModel::kDefaultFormatId);
    EXPECT_EQ(model.sourceFormat(), QStringLiteral("MP4"));

    VCompressToolModel::adjustMediaItem(*item, {{QStringLiteral("kVCompressBitRateKey"), 321}});
    EXPECT_EQ(item->encodeParam()->VideoParam.VideoBitrate, 321000);
    EXPECT_EQ(item->encodeParam()->VideoParam.VideoQuality, 0);
    EXPECT_FALSE(item->mediaInfo().videoCopied);
    VCompressToolModel::adjustMediaItem(*item, {});
    EXPECT_EQ(item->encodeParam()->VideoParam.VideoBitrate, 1500000);
}

TEST(CompressorTest, CorrectionRunsAimInsideTheBand)
{
    using A = TargetSizeConvertTask::Attempt;
    // First guess: what the size leaves after the fixed bytes, over the length.
    EXPECT_EQ(TargetSizeConvertTask::nextBitRate({}, 1000000, 100000, 8.0), qint64((990000 - 100000) * 8 / 8.0));
    EXPECT_EQ(TargetSizeConvertTask::nextBitRate({}, 1000000, 0, 0), 0);
    // One run 10 % over with no fixed part: scaled down by the ratio.
    const qint64 scaled = TargetSizeConvertTask::nextBitRate({A {1000000, 1100000}}, 1000000, 0, 8.0);
    EXPECT_NEAR(double(scaled), 900000.0, 1.0);
    // Two runs: the line through them.
    const qint64 secant
        = TargetSizeConvertTask::nextBitRate({A {1000000, 1100000}, A {800000, 900000}}, 1000000, 0, 8.0);
    EXPECT_NEAR(double(secant), 890000.0, 1.0);
    // A run that gave nothing but the fixed part halves the rate rather than dividing by zero.
    EXPECT_EQ(TargetSizeConvertTask::nextBitRate({A {400000, 50000}}, 1000000, 50000, 8.0), 200000);
    // Never more than four times off the last rate.
    EXPECT_EQ(TargetSizeConvertTask::nextBitRate({A {100000, 100}}, 100000000, 0, 8.0), 400000);
}

// The result is flushed to disk under its hidden name before it takes the output's, and its folder
// after; a failed flush of the file fails the compression and leaves nothing behind. A failed flush of
// the folder comes after the rename: the result is in place (a file it replaced is gone), so it stays
// and the task says that it may not be on the disk yet.
TEST(CompressorTest, TheResultIsFlushedIntoPlaceAndAFailedFlushFails)
{
    struct Restore
    {
        ~Restore() { OutputFlush::setFunctionForTesting({}); }
    } restore;
    const QString source
        = ToolMedia::clip(QStringLiteral("cmp-flush-2s.mp4"), QStringLiteral("testsrc2=s=320x240"), 2, true);
    const struct
    {
        int fileError;
        int folderError;
    } cases[] = {{0, 0}, {EIO, 0}, {0, EIO}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileError);
        SCOPED_TRACE(c.folderError);
        std::mutex mutex;
        QStringList flushed;
        OutputFlush::setFunctionForTesting([&](const QString &path, OutputFlush::What what) {
            if (what == OutputFlush::What::StartWriteback)
                return 0;
            const bool folder = what == OutputFlush::What::Folder;
            std::lock_guard lock(mutex);
            flushed << (folder ? QStringLiteral("folder:") : QStringLiteral("file:")) + QFileInfo(path).fileName();
            return folder ? c.folderError : c.fileError;
        });
        QTemporaryDir dir;
        VCompressToolModel model;
        ASSERT_GT(compressAndWait(model, source, dir.path(), 40), 0);
        std::lock_guard lock(mutex);
        ASSERT_FALSE(flushed.isEmpty());
        EXPECT_TRUE(flushed.first().startsWith(QStringLiteral("file:."))
                    && flushed.first().contains(QStringLiteral(".part")))
            << flushed.first().toStdString();
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        if (c.fileError == 0) {
            ASSERT_EQ(model.windowState(), VCompressToolModel::WindowState::Success)
                << model.task()->failureReason().toStdString();
            EXPECT_EQ(flushed.size(), 2) << flushed.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(flushed.last(), QStringLiteral("folder:") + QFileInfo(model.outputFile()).fileName());
            EXPECT_EQ(left, QStringList {QFileInfo(model.outputFile()).fileName()});
            EXPECT_EQ(model.task()->resultNote().contains(QStringLiteral("may not be on the disk")), c.folderError != 0)
                << model.task()->resultNote().toStdString();
        } else {
            EXPECT_EQ(model.windowState(), VCompressToolModel::WindowState::Failed);
            EXPECT_TRUE(model.task()->failureReason().contains(QString::fromLocal8Bit(std::strerror(EIO))))
                << model.task()->failureReason().toStdString();
            EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(',')).toStdString();
        }
    }
}

TEST(CompressorTest, ClipsLandWithinTwoPercentOfTheTargetSize)
{
    QTemporaryDir dir;
    struct Row
    {
        const char *name;
        const char *source;
        bool audio;
        int slider; // the settings view's slider, 0 to 100
    };
    const QList<Row> rows = {
        {"cmp-testsrc-6s.mp4", "testsrc2=s=320x240", true, 40},
        {"cmp-mandel-6s.mp4", "mandelbrot=s=320x240", false, 25},
        {"cmp-life-6s.mp4", "life=s=320x240:mold=10:ratio=0.5:death_color=#c83232:life_color=#00ff00", true, 60},
    };
    for (int index = 0; index < rows.size(); ++index) {
        const Row &row = rows.at(index);
        const QString source
            = ToolMedia::clip(QString::fromLatin1(row.name), QString::fromLatin1(row.source), 6, row.audio);
        VCompressToolModel model;
        const qint64 target = compressAndWait(model, source, dir.path(), row.slider);
        ASSERT_GT(target, 0);
        ASSERT_EQ(model.windowState(), VCompressToolModel::WindowState::Success)
            << model.task()->failureReason().toStdString();
        const qint64 size = QFileInfo(model.outputFile()).size();
        const double ratio = double(size) / double(target);
        const auto *sized = static_cast<TargetSizeConvertTask *>(model.task().get());
        std::cout << "[compress] " << row.name << " source " << QFileInfo(source).size() << " target " << target
                  << " output " << size << " (" << (ratio - 1.0) * 100.0 << " %), second-pass sizes";
        for (qint64 attempt : sized->attemptSizes())
            std::cout << ' ' << attempt;
        std::cout << std::endl;
        EXPECT_GE(ratio, 0.98) << row.name;
        EXPECT_LE(ratio, 1.02) << row.name;
        EXPECT_TRUE(ToolMedia::decodesCleanly(model.outputFile()));
        // No pass statistics or temporary files are left beside the output.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1 + index);
    }
}
