// The list with the real conversion engine on small generated media.
#include "CommonFunUI.h"
#include "ConvertTestSupport.h"
#include "ConverterStatus.h"
#include "ConverteredViewCtrl.h"
#include "TestMedia.h"
#include "TextFormatting.h"
#include "VCompressSettingModel.h"
#include "tagEncodeParamEx.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ConvertTestSupport;

namespace {

// Fixture for whole runs: files go in through the list's import, the engine writes into a
// temporary directory, and each finished task is handed from the recording page to the converted
// list, so a test can compare rows, files on disk and recorded entries.
class EndToEnd : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        ASSERT_TRUE(out.isValid());
        // The output directory and the task count are stored before the list is constructed, so
        // the list can't start out with other values.
        CommonFunUI::setDir(out.path(), QStringLiteral("convertedPath"));
        UserDefaults::standard().setObject(QStringLiteral("ConvertTaskNumber"), 3);
        list = std::make_unique<ConvertingViewCtrl>();
        list->setDelegate(&page);
        converted.loadFinishItem();
        // The page is the list's delegate, and this callback passes finished tasks on to the
        // converted list. It captures the fixture, so it must not be called after the fixture is
        // gone.
        page.onFinish = [this](IM_ConvertTask &task) { converted.addConvertedMediaTask(task); };
    }
    void TearDown() override
    {
        // The list goes first, while the page it uses as delegate and the base fixture's state
        // still exist.
        list.reset();
        ConvertFixture::TearDown();
    }

    // Three generated files added through the list's import, with the fastest encoder preset.
    void addThreeFiles()
    {
        // The base names matter: the tests expect outputs named after them, and the merged file
        // takes the name of the first.
        const QStringList sources {clip(1.0, QStringLiteral("convert-e2e-a.mp4")),
                                   clip(1.0, QStringLiteral("convert-e2e-b.mp4")),
                                   clip(1.0, QStringLiteral("convert-e2e-c.mp4"))};
        list->loaderDragFiles(sources);
        // Rows appear asynchronously after the import, so their parameters can only be set once
        // all three are there.
        ASSERT_TRUE(waitFor([&] { return list->getMediaNodeArray().size() == 3; }, 30000));
        for (const auto &row : list->getMediaNodeArray())
            row->mediaItem()->encodeParam()->VideoParam.VideoEncodeSpeed = 3;
    }
    // Waits until the run flag is cleared and no task is left; both must hold at the same moment.
    // Gives false after 120 seconds.
    bool waitForRunEnd()
    {
        return waitFor([&] { return !list->isConvertAllRuning() && !list->isHasTask(); }, 120000);
    }

    QTemporaryDir out;
    RecordingPage page;
    ConverteredViewCtrl converted;
    std::unique_ptr<ConvertingViewCtrl> list;
};

// Finds a format's id by its exact title, looking only at formats whose category has a parent
// category with id 8. Formats lacking either level are skipped, and -1 means no match.
int audioFormat(const QString &title)
{
    for (const auto &format : EncFormatMgr::sharedManager()->formatItems()) {
        const auto category = format->category();
        if (category && category->category() && category->category()->cID() == 8 && format->title() == title)
            return format->iD();
    }
    return -1;
}

// The side data ffprobe reports for a file's first video stream.
QString videoSideData(const QString &file)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                   QStringLiteral("v:0"), QStringLiteral("-show_streams"), file});
    // A failed start or a run longer than 30 seconds gives an empty string.
    if (!ffprobe.waitForFinished(30000))
        return {};
    const QString text = QString::fromUtf8(ffprobe.readAllStandardOutput());
    // Everything before the first side data section is cut off, so the stream's ordinary fields
    // can't satisfy a search in the result.
    const qsizetype begin = text.indexOf(QStringLiteral("[SIDE_DATA]"));
    return begin < 0 ? QString() : text.mid(begin);
}

} // namespace

TEST_F(EndToEnd, ConvertAllGivesPlayableFilesAndConvertedEntries)
{
    addThreeFiles();
    // The first selection applies to all rows. The second, made after naming the third row,
    // changes that row alone, hence two mp4 files and one mp3 below.
    list->formatSelectorDidSelectItem(47);
    const int mp3 = audioFormat(QStringLiteral("MP3"));
    ASSERT_GE(mp3, 0);
    list->changeConverterFormatWithFormat(*list->getMediaNodeArray().at(2));
    list->formatSelectorDidSelectItem(mp3);
    list->formatSelectorWillDismiss();

    list->startConverterAll();
    // Checked right after the start, because a run that never began would also look ended to the
    // wait below.
    ASSERT_TRUE(list->isConvertAllRuning());
    ASSERT_TRUE(waitForRunEnd());
    for (const auto &row : list->getMediaNodeArray())
        EXPECT_EQ(row->converterStatus(), ConverterStatus::Successful) << row->displayName().toStdString();

    // Listing the whole directory also shows that no temporary or extra file stays behind.
    const QStringList outputs = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(outputs,
              (QStringList {QStringLiteral("convert-e2e-a.mp4"), QStringLiteral("convert-e2e-b.mp4"),
                            QStringLiteral("convert-e2e-c.mp3")}));
    for (const QString &name : outputs)
        EXPECT_NEAR(probedDuration(QDir(out.path()).filePath(name)), 1.0, 0.2) << name.toStdString();
    // One post for the run, not one for each of the three files, and no power inhibitor still held
    // afterwards.
    EXPECT_EQ(scheduledPosts, 1);
    EXPECT_EQ(power->heldInhibitors(), 0);

    ASSERT_TRUE(waitFor([&] { return converted.mediaItemArray().size() == 3 && !converted.isLoading(); }, 30000));
    QStringList recorded;
    for (const auto &node : converted.mediaItemArray())
        recorded << QFileInfo(ConverteredViewCtrl::recordOf(node)->filePath()).fileName();
    // Entries are compared regardless of their order in the converted list; the directory listing
    // is already sorted by name.
    recorded.sort();
    EXPECT_EQ(recorded, outputs);
}

TEST_F(EndToEnd, MergeGivesOneFileAsLongAsTheSources)
{
    addThreeFiles();
    list->formatSelectorDidSelectItem(47);
    list->setMergerAll(true);
    list->startConverterAll();
    ASSERT_TRUE(waitForRunEnd());
    const QStringList outputs = QDir(out.path()).entryList(QDir::Files);
    ASSERT_EQ(outputs, QStringList {QStringLiteral("convert-e2e-a_Merge(1).mp4")});
    // Three sources of 1.0 second each add up to 3.0, with 0.3 allowed either way.
    EXPECT_NEAR(probedDuration(QDir(out.path()).filePath(outputs.first())), 3.0, 0.3);
    for (const auto &row : list->getMediaNodeArray())
        EXPECT_EQ(row->converterStatus(), ConverterStatus::Successful);
    // The converted list gets one entry for the merged file, although three rows report success.
    ASSERT_TRUE(waitFor([&] { return converted.mediaItemArray().size() == 1; }, 30000));
}

// A row's Video Mode reaches its output: the spherical mapping and stereo layout of the mode are in
// the file as ffprobe reads them ("2D 180" as much as the others); a row left flat gives a flat file.
TEST_F(EndToEnd, VideoModesOfRowsReachTheOutputs)
{
    addThreeFiles();
    list->formatSelectorDidSelectItem(47);
    const auto rows = list->getMediaNodeArray();
    rows.at(0)->clickVRVideoModeSetting(QStringLiteral("2D 180"));
    rows.at(1)->clickVRVideoModeSetting(QStringLiteral("3D 360 TB"));
    list->startConverterAll();
    ASSERT_TRUE(waitForRunEnd());
    struct Expected
    {
        const char *file;
        const char *projection; // empty: no spherical mapping
        const char *stereo; // empty: no stereo layout
    };
    // A 180 degree picture covers only part of the sphere, which ffprobe reports as the tiled
    // projection. The third row's mode is never set, so it serves as the flat case.
    const Expected expected[] = {
        {"convert-e2e-a.mp4", "tiled equirectangular", "2D"},
        {"convert-e2e-b.mp4", "equirectangular", "top and bottom"},
        {"convert-e2e-c.mp4", "", ""},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.file);
        const QString file = QDir(out.path()).filePath(QLatin1String(e.file));
        ASSERT_TRUE(QFileInfo::exists(file));
        EXPECT_NEAR(probedDuration(file), 1.0, 0.2);
        const QString side = videoSideData(file);
        if (*e.projection) {
            EXPECT_TRUE(side.contains(QStringLiteral("side_data_type=Spherical Mapping"))) << side.toStdString();
            // The key in front and the newline behind pin the whole value:
            // "projection=equirectangular" does not match a line reading "projection=tiled
            // equirectangular".
            EXPECT_TRUE(side.contains(QStringLiteral("projection=%1\n").arg(QLatin1String(e.projection))))
                << side.toStdString();
            EXPECT_TRUE(side.contains(QStringLiteral("type=%1\n").arg(QLatin1String(e.stereo)))) << side.toStdString();
        } else {
            EXPECT_TRUE(side.isEmpty()) << side.toStdString();
        }
    }
}

// A row compressed to a size chosen in its dialog: the row shows that size and the file lands within
// 2 % under it.
TEST_F(EndToEnd, ACompressedRowLandsJustUnderItsTargetSize)
{
    const QString source = QString::fromStdString(
        TestMedia::cachedFfmpeg("convert-e2e-compress.mp4",
                                {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=6", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=44100:duration=6", "-c:v", "libx264", "-preset",
                                 "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "-f", "mp4"}));
    list->loaderDragFiles({source});
    ASSERT_TRUE(waitFor([&] { return list->getMediaNodeArray().size() == 1; }, 30000));
    list->formatSelectorDidSelectItem(47);
    MediaItemViewCtr &row = *list->getMediaNodeArray().first();
    VCompressSettingModel settings;
    // The model needs the media item and the slider position before its size, bit rate and
    // parameters are read, since those results belong to this source and setting.
    settings.setMediaItem(row.mediaItem());
    settings.setSliderValue(30);
    const qint64 target = settings.fileSize();
    ASSERT_GT(settings.bitRate(), 50);
    list->setCompressionInfo(row, settings.compressParam());
    // The row must show the target formatted by the same function, before anything has been
    // converted.
    EXPECT_EQ(row.details().dstSize, convertSizeToMacOSString(target));

    list->startConverterAll();
    ASSERT_TRUE(waitForRunEnd());
    ASSERT_EQ(row.converterStatus(), ConverterStatus::Successful);
    const QStringList outputs = QDir(out.path()).entryList(QDir::Files);
    ASSERT_EQ(outputs.size(), 1);
    const qint64 size = QFileInfo(QDir(out.path()).filePath(outputs.first())).size();
    EXPECT_LE(size, target);
    // For a target of 1,000,000 bytes, sizes from 980,000 to 1,000,000 pass.
    EXPECT_GE(double(size), 0.98 * double(target)) << "target " << target << " output " << size;
    // The full 6 seconds must remain, so the size can't have been reached by cutting the clip
    // short.
    EXPECT_NEAR(probedDuration(QDir(out.path()).filePath(outputs.first())), 6.0, 0.3);
}
