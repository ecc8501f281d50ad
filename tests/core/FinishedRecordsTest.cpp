/*
 * Checks the records of finished downloads end to end: archiving, copying, naming, thumbnails,
 * Trash handling, the reports of a conversion, and the nodes and row values built on top. A test
 * usually sets the fields of a fake conversion task, hands it to a record with setConverterItem(),
 * calls the mediaConvert... methods as the task would, and then reads the record, the disk or the
 * database. Recording fakes take the place of the observer and the row, so order and thread of the
 * calls can be compared. The archive classes and the default database manager are shared by the
 * whole process, which is why the fixture sets them up again around the tests.
 */
#include "AppPaths.h"
#include "ConvertTaskLink.h"
#include "DataBaseManager.h"
#include "DownloadNode.h"
#include "DownloadNodeRow.h"
#include "DownloadedItem.h"
#include "DownloadedItemDelegate.h"
#include "DownloadedUI.h"
#include "FileInfoItem.h"
#include "FileOperations.h"
#include "GolobFun.h"
#include "KeyedUnarchiver.h"
#include "NotificationCenter.h"
#include "PersonsThings.h"
#include "PropertyList.h"
#include "SpecialFiles.h"
#include "TestHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// Runs the main loop until done() or the time is up.
bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    // Call it on the main thread, since processEvents() delivers the events of the calling thread.
    // It returns as soon as the queue is empty, so the loop polls done() rather than sleeping. The
    // last call of done() lets a condition that came true in the final pass still count as met.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A conversion task whose values the test sets.
class FakeTask : public ConvertTaskLink
{
public:
    // The getters hand back whatever the fields hold at that moment, so a test changes the fields
    // first and then calls the record's report method.
    int state() const override { return m_state; }
    int progressPercent() const override { return m_progress; }
    quint64 tmRemain() const override { return m_remain; }
    QString outputFile() const override { return m_output; }
    QSizeF dstResolutionSize() const override { return m_size; }
    void addDelegate(ConvertTaskObserver *observer) override
    {
        // Adding an observer twice leaves one entry, so a test can read the size of the list as
        // the number of distinct observers.
        if (std::find(observers.begin(), observers.end(), observer) == observers.end())
            observers.push_back(observer);
    }
    void removeDelegate(ConvertTaskObserver *observer) override
    {
        // Removing an observer that is not in the list changes nothing, because std::remove then
        // returns the end and the erased range is empty.
        observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
    }

    // The tests use 3 for a running conversion, 4 for a paused one, and 5, 6 and 7 for the three
    // ways it can end.
    int m_state = 0;
    int m_progress = 0;
    quint64 m_remain = 0;
    QString m_output;
    // The height has a fraction so that a test can tell truncation from rounding: 720.6 has to
    // become a resolution of 720, not 721.
    QSizeF m_size {1280, 720.6};
    // Plain pointers that are not owned. A record that goes away has to take itself out of this
    // list first, or a later report would reach a dead object.
    std::vector<ConvertTaskObserver *> observers;
};

// Records what a record tells its observers, and on which thread.
class Recorder : public DownloadedItemDelegate
{
public:
    // The text is built during the call, so the list keeps the values as they were then, even if
    // the record changes later.
    void taskDidChangeProgress(DownloadedItem &, int percent) override
    {
        events.push_back(QStringLiteral("progress %1").arg(percent));
        threads.push_back(QThread::currentThread());
    }
    // No thread is noted here, so threads can be shorter than events, and the two lists must not
    // be matched by index once a data change has been recorded.
    void fileInfoItemDataChange(DownloadedItem &) override { events.push_back(QStringLiteral("data")); }
    void taskDidChangeState(DownloadedItem &item) override
    {
        // The number is the record's task status at the time of the call, which means the record
        // has to set its status before it tells its observers.
        events.push_back(QStringLiteral("state %1").arg(item.taskStatus()));
        threads.push_back(QThread::currentThread());
    }
    QStringList events;
    std::vector<QThread *> threads;
};

// Takes the place of the visible row and writes down each call together with a text read from the
// record at that moment. A test can thus see both that the row was told and what it would have
// shown.
class RecordingRow : public DownloadNodeRow
{
public:
    void displayViewCtroller(DownloadedItem &item) override { calls << QStringLiteral("display ") + item.fileName(); }
    void taskProgressChanged(DownloadedItem &item) override
    {
        calls << QStringLiteral("progress ") + item.percentString();
    }
    QStringList calls;
};

// Builds a record whose values would expose a lossy round trip: 5,000,000,000 bytes do not fit in
// 32 bits, 3725.5 and 29.97 have fractions, and the paths contain a space. The resolution text is
// set on purpose, so the tests can show that archives and copies drop it.
std::shared_ptr<DownloadedItem> fullRecord()
{
    auto item = std::make_shared<DownloadedItem>();
    item->setFileID(17);
    item->setPageURL(QStringLiteral("https://video.example.org/watch?v=1"));
    item->setFilePath(home() + QStringLiteral("/Videos/Road trip/clip.mp4"));
    item->setSubtitlePath(home() + QStringLiteral("/Videos/Road trip/clip.en.srt"));
    item->setThumbnailPath(home() + QStringLiteral("/thumbs/clip.jpg"));
    item->setIconFilePath(home() + QStringLiteral("/icons/site.ico"));
    item->setStrResolution(QStringLiteral("1920x1080"));
    item->setTime(3725.5);
    item->setVideoSize(5'000'000'000LL);
    item->setResolution(1080);
    item->setVideoWidth(1920);
    item->setVideoHeight(1080);
    item->setVideoFrame(29.97);
    item->setVideoBitrate(8'000'000);
    return item;
}

// Joins the file fields into one string, so a single comparison covers them and a failure prints
// both sides. Seventeen significant digits are enough to tell any two doubles apart. The
// resolution text is left out because archives and copies do not carry it. The stored subtitle
// path is used since subtitlePath() also looks at the disk and could answer with another file.
std::string fileData(const FileInfoItem &item)
{
    return str(QStringList {QString::number(item.fileID()), item.pageURL(), item.filePath(), item.storedSubtitlePath(),
                            item.thumbnailPath(), item.iconFilePath(), QString::number(item.time(), 'g', 17),
                            QString::number(item.videoSize()), QString::number(item.resolution()),
                            QString::number(item.videoWidth()), QString::number(item.videoHeight()),
                            QString::number(item.videoFrame(), 'g', 17), QString::number(item.videoBitrate())}
                   .join(QStringLiteral(" | ")));
}

// Gives the tests the same start: registered archive classes and no default database manager left
// over from another test. Add new tests with TEST_F on this class if they archive records or touch
// the default manager.
class FinishedRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Done before each test because one of them unregisters these classes, and unarchiving a
        // record fails without them.
        DownloadedItem::registerArchiveClasses();
        // A test can still call defaultManager() after this, as the one-mode test does; passing
        // null just drops whichever manager was installed.
        DataBaseManager::installDefaultForTesting(nullptr);
    }
    void TearDown() override { DataBaseManager::installDefaultForTesting(nullptr); }
};

TEST_F(FinishedRecordsTest, ArchivesKeepEveryFieldButTheResolutionText)
{
    const auto original = fullRecord();
    // Both formats are tried since numbers and texts are encoded differently in each, and a field
    // could survive one and be lost in the other.
    for (auto format : {PropertyList::Format::Binary, PropertyList::Format::Xml}) {
        const auto data = KeyedArchiver::archivedData(*original, format);
        // A fatal check, because the next line dereferences the optional.
        ASSERT_TRUE(data.has_value());
        const auto result = KeyedUnarchiver::unarchive(*data);
        ASSERT_TRUE(result.ok) << str(result.error);
        const auto read = result.rootAs<DownloadedItem>();
        ASSERT_TRUE(read);
        EXPECT_EQ(fileData(*read), fileData(*original));
        // Checks for null rather than empty: the text was set in the original, is not in the
        // archive, and so keeps its initial value in the new record.
        EXPECT_TRUE(read->strResolution().isNull());
        // fullRecord() does not set this flag, so the check shows that decoding leaves it off.
        EXPECT_FALSE(read->isDownAndConvertOneMode());
    }
}

TEST_F(FinishedRecordsTest, ArchivesUseTheRecordKeysAndSkipEmptyTexts)
{
    // Just the identity, the path and the time are set. The other fields keep their defaults,
    // which is what separates keys that are written regardless from keys that are skipped when
    // empty.
    auto item = std::make_shared<FileInfoItem>();
    item->setFileID(3);
    item->setFilePath(QStringLiteral("/v/a.mp4"));
    item->setTime(1.5);
    const auto data = KeyedArchiver::archivedData(*item, PropertyList::Format::Xml);
    ASSERT_TRUE(data.has_value());
    const PlistResult plist = PropertyList::fromData(*data);
    ASSERT_TRUE(plist.ok);
    // A keyed archive is itself a property list with its objects in the $objects array. Entry 0 is
    // the $null marker, so the root record is entry 1 and at least two entries are needed.
    const QVariantList objects = plist.value.toMap().value(QStringLiteral("$objects")).toList();
    ASSERT_GE(objects.size(), 2);
    const QVariantMap record = objects.at(1).toMap();
    // Numbers are written even when they were not set: resolution, videoWidth and the like are
    // still at their defaults here, yet their keys are present.
    for (const char *key : {"Identity", "resolution", "videoWidth", "videoHeight", "videoBitrate", "videoTime",
                            "videoSize", "videoFrame", "strFilePath"})
        EXPECT_TRUE(record.contains(QString::fromLatin1(key))) << key;
    // Texts that were not set leave no key at all, not an empty string. Anything that reads the
    // archive has to cope with the missing keys.
    for (const char *key : {"strPageURL", "subtitlePath", "thumbnailPath", "iconFilePath", "strResolution"})
        EXPECT_FALSE(record.contains(QString::fromLatin1(key))) << key;

    const auto read = KeyedUnarchiver::unarchive(*data).rootAs<FileInfoItem>();
    ASSERT_TRUE(read);
    // The missing key comes back as a null string, so skipping it when writing loses nothing.
    EXPECT_TRUE(read->pageURL().isNull());
    EXPECT_EQ(read->fileID(), 3);
    EXPECT_EQ(read->time(), 1.5);
}

TEST_F(FinishedRecordsTest, AConvertedListWrittenByOneRunIsReadByTheNext)
{
    // The folder has to exist before the archive is written, hence the mkpath() on the parent of
    // the file.
    const QString path = home() + QStringLiteral("/.local/share/Vantiqa/ConverterFinishItem.plist");
    QDir().mkpath(QFileInfo(path).path());
    QList<std::shared_ptr<DownloadedItem>> written;
    written << fullRecord();
    auto second = std::make_shared<DownloadedItem>();
    // The name mixes a space with both kinds of quotes, and most other fields stay unset, so the
    // list holds one full and one sparse record.
    second->setFilePath(QStringLiteral("/v/it's \"two\".webm"));
    second->setTime(2);
    written << second;
    {
        // The root is a plain list whose entries are wrapped by keyedObjectVariant().
        // keyedObjectCast() is the way back when the list is read.
        QVariantList list;
        for (const auto &item : written)
            list << keyedObjectVariant(item);
        QString error;
        ASSERT_TRUE(KeyedArchiver::archiveRootObject(list, path, PropertyList::Format::Binary, &error)) << str(error);
    }
    // The next run knows the classes only through the registration every start makes.
    KeyedUnarchiver::unregisterClass(QStringLiteral("DownloadedItem"));
    KeyedUnarchiver::unregisterClass(QStringLiteral("FileInfoItem"));
    // With both classes unregistered the file has to be refused. This also proves that the later
    // success comes from the registration and not from something left in memory.
    EXPECT_FALSE(KeyedUnarchiver::unarchiveFile(path).ok);
    // The class names given here must match those in the archive, since the unarchiver finds the
    // C++ type by name.
    KeyedUnarchiver::registerClass<FileInfoItem>(QStringLiteral("FileInfoItem"));
    KeyedUnarchiver::registerClass<DownloadedItem>(QStringLiteral("DownloadedItem"));

    const auto result = KeyedUnarchiver::unarchiveFile(path);
    ASSERT_TRUE(result.ok) << str(result.error);
    const QVariantList list = result.value.toList();
    // A fatal check, because the loop below uses the same index for both lists.
    ASSERT_EQ(list.size(), written.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The cast gives null when the entry is not of this type, so it is checked before the
        // record is dereferenced.
        const auto item = keyedObjectCast<DownloadedItem>(list.at(i));
        ASSERT_TRUE(item) << "entry " << i;
        EXPECT_EQ(fileData(*item), fileData(*written[i]));
    }

    // And from the archive into the library and back.
    DataBaseManager db;
    // Uses the decoded record, not the one first written, so a value has to survive the archive
    // and the database in turn.
    const auto decoded = keyedObjectCast<DownloadedItem>(list.at(0));
    decoded->setStatus(5);
    ASSERT_EQ(db.insertDownloadedItem(*decoded), 1);
    const auto rows = db.getAllDownloadedItems();
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(str(rows->first()->filePath()), str(written[0]->filePath()));
    EXPECT_EQ(str(rows->first()->storedSubtitlePath()), str(written[0]->storedSubtitlePath()));
    // The library keeps whole seconds: 3725.5 went in and 3725 comes out, whereas the archive kept
    // the fraction. This is why the row is compared field by field instead of through fileData().
    EXPECT_EQ(rows->first()->time(), 3725.0);
    EXPECT_EQ(rows->first()->videoSize(), written[0]->videoSize());
    EXPECT_EQ(rows->first()->resolution(), 1080);
}

TEST_F(FinishedRecordsTest, ACopyIsIndependentAndLeavesTheResolutionTextOut)
{
    const auto original = fullRecord();
    const auto copy = original->copy();
    EXPECT_EQ(fileData(*copy), fileData(*original));
    EXPECT_TRUE(copy->strResolution().isEmpty());
    // Changes the copy and then looks at the original, which would show the new path if the two
    // shared their data.
    copy->setFilePath(QStringLiteral("/elsewhere.mp4"));
    EXPECT_NE(str(original->filePath()), "/elsewhere.mp4");

    // The cast picks the constructor that takes a FileInfoItem. Without it the overload for
    // DownloadedItem would be preferred and this way of building a record would go untested.
    const DownloadedItem fromInfo(static_cast<const FileInfoItem &>(*original));
    EXPECT_EQ(fileData(fromInfo), fileData(*original));
    EXPECT_TRUE(fromInfo.strResolution().isEmpty());
}

TEST_F(FinishedRecordsTest, NamesExtensionsAndSubtitles)
{
    DownloadedItem item;
    struct Case
    {
        const char *path;
        const char *name;
        const char *ext;
    };
    // The extension starts at the last dot, so my.clip.final.mkv gives the name my.clip.final and
    // the extension mkv. A dot at the very start belongs to the name, so .hidden has no extension.
    // An empty path gives empty texts for both.
    const Case cases[] = {{"/v/clip.mp4", "clip", "mp4"},
                          {"/v/my.clip.final.mkv", "my.clip.final", "mkv"},
                          {"/v/noext", "noext", ""},
                          {"/v/.hidden", ".hidden", ""},
                          {"", "", ""}};
    for (const Case &c : cases) {
        item.setFilePath(QString::fromUtf8(c.path));
        EXPECT_EQ(str(item.fileName()), c.name) << c.path;
        EXPECT_EQ(str(item.fileExt()), c.ext) << c.path;
        EXPECT_EQ(str(item.fileSuffix()), c.ext) << c.path;
    }

    const QString folder = home() + QStringLiteral("/subs");
    item.setFilePath(folder + QStringLiteral("/movie.mp4"));
    // Nothing is stored and no subtitle lies beside the video yet, so the answer is null.
    EXPECT_TRUE(item.subtitlePath().isNull());
    writeFile(folder + QStringLiteral("/movie.srt"));
    // With no stored path, a .srt file next to the video with the same base name is found on disk.
    EXPECT_EQ(str(item.subtitlePath()), str(folder + QStringLiteral("/movie.srt")));
    item.setSubtitlePath(folder + QStringLiteral("/gone.srt"));
    // The stored path names a file that does not exist, so the lookup falls back to movie.srt
    // beside the video.
    EXPECT_EQ(str(item.subtitlePath()), str(folder + QStringLiteral("/movie.srt")));
    writeFile(folder + QStringLiteral("/movie.fr.srt"));
    item.setSubtitlePath(folder + QStringLiteral("/movie.fr.srt"));
    // Now the stored file exists and wins, although movie.srt is still there.
    EXPECT_EQ(str(item.subtitlePath()), str(folder + QStringLiteral("/movie.fr.srt")));

    // 3725.9 seconds are 1 hour, 2 minutes and 5.9 seconds. The fraction is cut off, not rounded,
    // so the text ends in 05.
    item.setTime(3725.9);
    EXPECT_EQ(str(item.timeString()), "01:02:05");
    item.setPercent(42);
    EXPECT_EQ(str(item.percentString()), "42%");
}

TEST_F(FinishedRecordsTest, AudioFilesAndThumbnails)
{
    DownloadedItem item;
    // Nothing is created at these paths, so the answer has to come from the extension. A name
    // without one does not count as audio.
    for (const auto &[path, audio] : std::vector<std::pair<const char *, bool>> {
             {"/m/song.mp3", true}, {"/m/song.m4a", true}, {"/m/clip.mp4", false}, {"/m/noext", false}}) {
        item.setFilePath(QString::fromLatin1(path));
        EXPECT_EQ(item.isAudioFile(), audio) << path;
    }

    const QString picture = home() + QStringLiteral("/thumb.png");
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    DownloadedItem withThumb;
    withThumb.setThumbnailPath(picture);
    // The size 8 by 6 is unusual enough to show that the picture was read from the path and not
    // replaced or scaled.
    EXPECT_EQ(withThumb.thumbnail().size(), QSize(8, 6));

    DownloadedItem missing;
    missing.setThumbnailPath(home() + QStringLiteral("/none.png"));
    const QImage fallback = missing.thumbnail();
    // Compares sizes alone: all it shows is that a missing picture does not yield an image of the
    // size saved above.
    EXPECT_NE(fallback.size(), QSize(8, 6));
}

// A thumbnail of the app's Thumbnail folder that is not a regular file gives the placeholder at once
// (the library draws on the main thread) and is set aside.
TEST_F(FinishedRecordsTest, AThumbnailThatIsNotARegularFileGivesThePlaceholder)
{
    using namespace std::chrono_literals;
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::LinkToZero}) {
        SCOPED_TRACE(describe(kind));
        const QString folder = AppPaths::supportFolder() + QStringLiteral("/Thumbnail");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The kind is part of the name so that the two passes use different paths, and the count
        // of files set aside for one is not mixed with the other.
        const QString path = folder + QStringLiteral("/special-%1.png").arg(int(kind));
        ASSERT_TRUE(makeSpecialFile(path, kind));
        DownloadedItem item;
        item.setThumbnailPath(path);
        // Opening a FIFO that has no writer can block, and a device of zeros has no end, so an
        // ordinary read might not return. The call therefore runs under a limit of 20 seconds.
        const QImage shown = finishesWithin(20s, describe(kind), [&] { return item.thumbnail(); });
        // Compares the whole image, so a blank or partly read picture would not pass for the
        // placeholder.
        EXPECT_EQ(shown, GolobFun::defaultThumbnail());
        EXPECT_EQ(setAsideBeside(path).size(), 1);
    }
}

TEST_F(FinishedRecordsTest, UnusedFileNamesCountOnWithoutClobbering)
{
    const QString dir = home() + QStringLiteral("/names/");
    struct Case
    {
        QStringList existing;
        const char *asked;
        const char *expected;
    };
    // A free name is returned unchanged; a taken one gets the first free number before its last
    // dot. With clip.mp4 and clip(1).mp4 present, the answer is clip(2).mp4. A number already at
    // the end is dropped and counting restarts at 1, so clip(3).mp4 becomes clip(1).mp4, not
    // clip(4).mp4. The brackets stay part of the name when nothing stands before them, as in
    // (5).mp4, or when they do not hold digits, as in clip(a).mp4 and clip().mp4.
    const Case cases[] = {
        {{}, "clip.mp4", "clip.mp4"},
        {{QStringLiteral("clip.mp4"), QStringLiteral("clip(1).mp4")}, "clip.mp4", "clip(2).mp4"},
        {{QStringLiteral("clip(3).mp4")}, "clip(3).mp4", "clip(1).mp4"},
        {{QStringLiteral("(5).mp4")}, "(5).mp4", "(5)(1).mp4"},
        {{QStringLiteral("clip(a).mp4")}, "clip(a).mp4", "clip(a)(1).mp4"},
        {{QStringLiteral("clip().mp4")}, "clip().mp4", "clip()(1).mp4"},
        {{QStringLiteral("noext")}, "noext", "noext(1)"},
        {{QStringLiteral("a.b.mkv"), QStringLiteral("a.b(1).mkv")}, "a.b.mkv", "a.b(2).mkv"},
    };
    for (const Case &c : cases) {
        // Empties the folder before each case, since files from an earlier one would occupy names
        // and shift the numbers.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        for (const QString &name : c.existing)
            writeFile(dir + name);
        EXPECT_EQ(str(DownloadedItem::getUnUsedLocalFileName(dir + QString::fromUtf8(c.asked))),
                  str(dir + QString::fromUtf8(c.expected)))
            << c.asked;
    }
}

TEST_F(FinishedRecordsTest, RemainingTimeTexts)
{
    // Above 3600 seconds the text counts hours with one decimal, above 60 minutes, and below that
    // whole seconds. The exact limits 3600, 60 and 1 have singular texts of their own. The unit is
    // chosen before rounding, so 3599 / 60 = 59.98 reads 60.0 minutes, and 61 / 60 = 1.02 reads
    // 1.0 minutes. Zero is shown as 1 second.
    const std::pair<quint64, const char *> cases[] = {
        {7200, "2.0 hours remaining"},    {3601, "1.0 hours remaining"}, {3600, "1 hour remaining"},
        {3599, "60.0 minutes remaining"}, {90, "1.5 minutes remaining"}, {61, "1.0 minutes remaining"},
        {60, "1 minute remaining"},       {59, "59 seconds remaining"},  {2, "2 seconds remaining"},
        {1, "1 second remaining"},        {0, "1 second remaining"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(str(DownloadedItem::remainingTimeText(seconds)), text) << seconds;
}

TEST_F(FinishedRecordsTest, ProgressOnlyMovesForwardAndShowsTheTimeLeftWhileRunning)
{
    auto item = std::make_shared<DownloadedItem>();
    Recorder recorder;
    item->addDelegate(&recorder);
    // The same observer is added a second time on purpose; the event list further down would hold
    // doubles if the record kept both.
    item->addDelegate(&recorder);
    const auto taskPtr = std::make_shared<FakeTask>();
    FakeTask &task = *taskPtr;
    item->setConverterItem(taskPtr);
    // Handing over the task is enough to queue the record and to make it observe the task; no
    // report has arrived yet.
    EXPECT_EQ(item->taskStatus(), DownloadedItem::TaskQueued);
    ASSERT_EQ(task.observers.size(), 1u);

    task.m_state = 3;
    task.m_progress = 40;
    task.m_remain = 90;
    item->mediaConvertProgressTask(task);
    EXPECT_EQ(item->taskStatus(), DownloadedItem::TaskConverting);
    EXPECT_EQ(item->percent(), 40);
    // 90 seconds left are 90 / 60 = 1.5 minutes. The text comes from remainingTimeText() while the
    // task is in state 3.
    EXPECT_EQ(str(item->taskStateStr()), "1.5 minutes remaining");

    // A percentage below the one already shown is ignored: 30 after 40 leaves 40, and no event is
    // sent for it.
    task.m_progress = 30;
    item->mediaConvertProgressTask(task);
    EXPECT_EQ(item->percent(), 40);
    EXPECT_EQ(str(item->taskStateStr()), "1.5 minutes remaining");

    task.m_state = 4; // paused
    task.m_progress = 41;
    item->mediaConvertProgressTask(task);
    EXPECT_EQ(item->percent(), 41);
    // Progress still counts while paused, so 41 is taken over, but the time left is cleared
    // because it means nothing when the task stands still.
    EXPECT_TRUE(item->taskStateStr().isEmpty());
    // Two events for three reports: 40 and 41 were passed on once each and the step back to 30 was
    // not. This also shows that the double registration had no effect.
    EXPECT_EQ(recorder.events, (QStringList {QStringLiteral("progress 40"), QStringLiteral("progress 41")}));

    item->removeDelegate(&recorder);
    item->notifyDataChange();
    // The count is unchanged after notifyDataChange(), so the removed observer is no longer told,
    // and one removal undid both additions.
    EXPECT_EQ(recorder.events.size(), 2);
}

TEST_F(FinishedRecordsTest, EndOfAConversionByItsState)
{
    // Counts the notifications sent at the end of a conversion. It is set back to zero for each
    // case, so the checks below concern one conversion alone.
    int scheduled = 0;
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("TimeForScheduledTask"), nullptr, [&scheduled](const Notification &) { ++scheduled; });

    struct Case
    {
        int state;
        quint64 taskStatus;
        qint32 status;
        bool convertedKept;
    };
    // State 5 returns the record to no task, 6 marks it as failed and 7 as converted. In the first
    // two the status stays 0 and the output file is removed; state 7 sets the status to 5 and
    // keeps the output.
    const Case cases[] = {{5, DownloadedItem::TaskNone, 0, false},
                          {6, DownloadedItem::TaskFailed, 0, false},
                          {7, DownloadedItem::TaskConverted, 5, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        scheduled = 0;
        const QString output = home() + QStringLiteral("/out/clip-%1.mkv").arg(c.state);
        // The 1234 bytes give the file a known size, which must turn up as the record's video size
        // after a successful end.
        writeFile(output, QByteArray(1234, 'x'));
        auto item = std::make_shared<DownloadedItem>();
        item->setFilePath(home() + QStringLiteral("/dl/clip.mp4"));
        writeFile(item->filePath());
        item->setCovertedFilePath(output);
        item->setConvertParam({{QStringLiteral("formatID"), 47}});
        // A leftover text is put in beforehand, so that state 5 has something to clear; otherwise
        // the check for an empty text would prove nothing.
        item->setTaskStateStr(QStringLiteral("1 second remaining"));
        Recorder recorder;
        item->addDelegate(&recorder);
        const auto taskPtr = std::make_shared<FakeTask>();
        FakeTask &task = *taskPtr;
        task.m_output = output;
        item->setConverterItem(taskPtr);

        item->mediaConvertStartTask(task);
        EXPECT_EQ(item->taskStatus(), DownloadedItem::TaskQueued);
        task.m_state = c.state;
        item->mediaConvertEndTask(task);

        EXPECT_EQ(item->taskStatus(), c.taskStatus);
        EXPECT_EQ(item->status(), c.status);
        // The record lets go of the task in all three cases. The test's own taskPtr keeps it
        // alive, so the reference task remains valid after the call.
        EXPECT_EQ(item->converterItem(), nullptr);
        EXPECT_EQ(QFileInfo::exists(output), c.convertedKept);
        // The stored path goes together with the file: it is empty when the output was removed and
        // kept when the output was kept.
        EXPECT_EQ(item->covertedFilePath().isEmpty(), !c.convertedKept);
        // One event for the start and one for the end. The checks count them without looking at
        // their kind.
        EXPECT_EQ(recorder.events.size(), 2);
        // The downloaded file survives every ending here, including success, because the record is
        // not in the mode that replaces the download.
        EXPECT_TRUE(QFileInfo::exists(item->filePath()));
        if (c.state == 7) {
            EXPECT_EQ(item->percent(), 100);
            // Taken from the height of the task's output, 720.6, cut to a whole number.
            EXPECT_EQ(item->resolution(), 720);
            EXPECT_EQ(item->videoSize(), 1234);
            EXPECT_TRUE(item->convertParam().isEmpty());
            // Just the successful ending sends the notification, and it sends it once.
            EXPECT_EQ(scheduled, 1);
        } else {
            EXPECT_EQ(scheduled, 0);
        }
        if (c.state == 5) {
            EXPECT_TRUE(item->convertParam().isEmpty());
            EXPECT_TRUE(item->taskStateStr().isEmpty());
        }
    }
}

TEST_F(FinishedRecordsTest, OneModeMovesTheOutputIntoPlaceBeforeTrashingTheDownload)
{
    // The record has no database passed to it, so the default manager is where its changes must
    // show up. The rows are read back from this same manager at the end.
    DataBaseManager &db = DataBaseManager::defaultManager();
    auto item = std::make_shared<DownloadedItem>();
    const QString download = home() + QStringLiteral("/Downloaded/Sunset.webm");
    writeFile(download, "original");
    item->setFilePath(download);
    item->setStatus(5);
    // The row has to exist before the conversion ends, as the test expects it to be updated with
    // the new path, size and resolution.
    ASSERT_EQ(db.insertDownloadedItem(*item), 1);
    item->setIsDownAndConvertOneMode(true);

    // The output folder already holds a file of the download's name with the new extension.
    const QString outputs = home() + QStringLiteral("/Converted/");
    writeFile(outputs + QStringLiteral("Sunset.mp4"), "someone else's");
    writeFile(outputs + QStringLiteral("Sunset_out.mp4"), QByteArray(4321, 'c'));
    const auto taskPtr = std::make_shared<FakeTask>();
    FakeTask &task = *taskPtr;
    task.m_output = outputs + QStringLiteral("Sunset_out.mp4");
    task.m_size = QSizeF(1920, 1080);
    item->setConverterItem(taskPtr);
    // The state is set last, after the files and the task's output path are in place, because
    // ending the task moves the file at once.
    task.m_state = 7;
    item->mediaConvertEndTask(task);

    // The target takes the output's folder, the download's base name and the output's extension.
    // That gives Sunset.mp4, which is taken, so the next free name is Sunset(1).mp4.
    const QString target = outputs + QStringLiteral("Sunset(1).mp4");
    EXPECT_EQ(str(item->filePath()), str(target));
    EXPECT_FALSE(QFileInfo::exists(download));
    // The output was moved, not copied, so nothing remains under the name the converter gave it.
    EXPECT_FALSE(QFileInfo::exists(task.m_output));
    EXPECT_EQ(QFileInfo(target).size(), 4321);
    QFile other(outputs + QStringLiteral("Sunset.mp4"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    // The file that already had the wanted name keeps its content; its bytes are compared because
    // its mere existence would not reveal an overwrite.
    EXPECT_EQ(other.readAll(), QByteArray("someone else's"));
    EXPECT_EQ(item->status(), 5);
    EXPECT_EQ(item->resolution(), 1080);
    EXPECT_EQ(item->videoSize(), 4321);

    const auto rows = db.getAllDownloadedItems();
    ASSERT_TRUE(rows.has_value());
    // Still one row: the existing one was changed and no second one was added for the converted
    // file.
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(str(rows->first()->filePath()), str(target));
    EXPECT_EQ(rows->first()->videoSize(), 4321);
    EXPECT_EQ(rows->first()->resolution(), 1080);
}

TEST_F(FinishedRecordsTest, OneModeKeepsTheDownloadWhenTheOutputCannotBeMoved)
{
    // The download's name with the output's longer extension is over the 255-byte name limit.
    const QString base(251, QLatin1Char('n'));
    // 251 letters and .m4a make 255 bytes, which is just allowed. With .webm the name would have
    // 256, so the move into place has to fail on a file system with that limit.
    const QString download = home() + QStringLiteral("/dl/") + base + QStringLiteral(".m4a");
    writeFile(download, "original");
    const QString output = home() + QStringLiteral("/out/short.webm");
    writeFile(output, "converted");
    auto item = std::make_shared<DownloadedItem>();
    item->setFilePath(download);
    item->setIsDownAndConvertOneMode(true);
    const auto taskPtr = std::make_shared<FakeTask>();
    FakeTask &task = *taskPtr;
    task.m_output = output;
    item->setConverterItem(taskPtr);
    task.m_state = 7;
    item->mediaConvertEndTask(task);

    // After the failed move the record still points to the download, and both files stay on disk.
    // The order matters: had the download been trashed first, the record would have lost its file.
    EXPECT_EQ(str(item->filePath()), str(download));
    EXPECT_TRUE(QFileInfo::exists(download));
    EXPECT_TRUE(QFileInfo::exists(output));
    // The record still counts as finished, since the download it names is there and usable.
    EXPECT_EQ(item->status(), 5);
}

// A download is a file: what the person asks to delete with a row goes to the Trash only when it is a
// regular file. A folder (with the person's songs), a link (to a song of theirs or to a device) and a FIFO
// that a stored row names are never offered to the Trash and stay as they are; the words name each thing
// left, and a file the Trash refuses, in one line each.
TEST_F(FinishedRecordsTest, TheTrashRoadTakesRegularFilesOnlyAndNamesWhatItLeft)
{
    using Kind = DownloadedItem::TrashOutcome::Kind;
    const QString music = QDir::homePath() + QStringLiteral("/Music");
    const QString videos = QDir::homePath() + QStringLiteral("/Videos");
    writeFile(music + QStringLiteral("/song.mp3"));
    writeFile(music + QStringLiteral("/album/inside.mp3"));
    ASSERT_TRUE(QFile::link(music + QStringLiteral("/song.mp3"), music + QStringLiteral("/song link.mp3")));
    ASSERT_TRUE(makeSpecialFile(music + QStringLiteral("/pipe"), SpecialFile::Fifo));
    ASSERT_TRUE(makeSpecialFile(music + QStringLiteral("/zero"), SpecialFile::LinkToZero));
    writeFile(videos + QStringLiteral("/go.mp4"));
    writeFile(videos + QStringLiteral("/refused.mp4"));
    // Taken before any call, so that the comparison at the end covers the song, the album, the
    // links and the FIFO together.
    const QStringList before = snapshot(music) + snapshot(music + QStringLiteral("/album"));

    // A Trash that takes every file but one (a file on a disk without a Trash).
    QStringList offered;
    // Notes each path before deciding, so refused files are listed as well. It removes the file in
    // place of a real Trash and writes to error without checking it, so the caller has to pass a
    // valid pointer.
    const auto trash = [&offered](const QString &path, QString *error) {
        offered << path;
        if (path.endsWith(QStringLiteral("refused.mp4"))) {
            *error = QStringLiteral("this disk has no trash");
            return false;
        }
        return QFile::remove(path);
    };
    struct Case
    {
        const char *name;
        QString path;
        Kind kind;
        QString told;
    };
    // The kind is judged from the path itself and links are not followed: a link to a regular song
    // is a Link, not a file to trash. A slash at the end does not hide the folder's name, so
    // Music/album/ is told as album. A trashed file, a path with nothing there and an empty path
    // have no words, as there is nothing left to explain.
    const QList<Case> cases {
        {"a regular file", videos + QStringLiteral("/go.mp4"), Kind::Trashed, QString()},
        {"the person's folder of songs", music, Kind::Folder,
         QStringLiteral("\"Music\" is a folder, not a downloaded file, so it was left where it is.")},
        {"a folder named with a slash at its end", music + QStringLiteral("/album/"), Kind::Folder,
         QStringLiteral("\"album\" is a folder, not a downloaded file, so it was left where it is.")},
        {"a link to a song", music + QStringLiteral("/song link.mp3"), Kind::Link,
         QStringLiteral("\"song link.mp3\" is a link, not a downloaded file, so it was left where it is.")},
        {"a link to a device", music + QStringLiteral("/zero"), Kind::Link,
         QStringLiteral("\"zero\" is a link, not a downloaded file, so it was left where it is.")},
        {"a FIFO", music + QStringLiteral("/pipe"), Kind::NotAFile,
         QStringLiteral("\"pipe\" is not a file, so it was left where it is.")},
        {"a file the Trash refuses", videos + QStringLiteral("/refused.mp4"), Kind::Refused,
         QStringLiteral("\"refused.mp4\" could not be moved to the Trash, so it was kept where it is.")},
        {"nothing there", videos + QStringLiteral("/gone.mp4"), Kind::Nothing, QString()},
        {"no path", QString(), Kind::Nothing, QString()},
    };
    QList<DownloadedItem::TrashOutcome> all;
    QStringList told;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DownloadedItem::TrashOutcome outcome = DownloadedItem::moveFileToTrash(c.path, trash);
        EXPECT_EQ(outcome.kind, c.kind);
        // A single outcome gives its line without a line break at the end, or an empty text when
        // there is nothing to tell.
        EXPECT_EQ(str(DownloadedItem::keptFilesText({outcome})), str(c.told));
        // Gathers the outcomes without words too, while told takes just the texts. Comparing the
        // two at the end shows that silent outcomes leave no blank lines.
        all << outcome;
        if (!c.told.isEmpty())
            told << c.told;
    }
    // Of the nine cases, two reach the mover: the regular file it takes and the one it refuses.
    // Folders, links, the FIFO and missing paths are sorted out before it is called.
    EXPECT_EQ(offered, (QStringList {videos + QStringLiteral("/go.mp4"), videos + QStringLiteral("/refused.mp4")}));
    EXPECT_EQ(snapshot(music) + snapshot(music + QStringLiteral("/album")), before);
    EXPECT_TRUE(QFileInfo::exists(videos + QStringLiteral("/refused.mp4")));
    // Of several, one line each.
    EXPECT_EQ(str(DownloadedItem::keptFilesText(all)), str(told.join(QLatin1Char('\n'))));
}

// A file a record names that the Trash refuses (a disk without one) is never removed for good in its
// place, whatever it is; only a file in the app's own folders is.
TEST_F(FinishedRecordsTest, AFileTheTrashRefusesIsRemovedOnlyWhenItIsTheAppsOwn)
{
    // Replaces the mover for the whole process, so it has to be set back before another test
    // trashes a file.
    FileOperations::setTrashMoverForTesting([](const QString &, QString *error) {
        *error = QStringLiteral("this disk has no trash");
        return false;
    });
    struct Reset
    {
        // The destructor does the resetting because a failed ASSERT returns from the test at once
        // and would skip a line at its end.
        ~Reset() { FileOperations::setTrashMoverForTesting({}); }
    } reset;
    const QString persons = QDir::homePath() + QStringLiteral("/Movies");
    const QList<PersonsThing> things = layPersonsThings(persons);
    // With an empty list the loop below would do nothing and the comparison after it would pass
    // without having tested a thing.
    ASSERT_FALSE(things.isEmpty());
    const QStringList before = snapshot(persons);
    for (const PersonsThing &thing : things) {
        SCOPED_TRACE(thing.what);
        DownloadedItem::deleteFileToTrash(thing.path);
    }
    // Compared once after the loop, so it covers all the entries, whatever their type.
    EXPECT_EQ(snapshot(persons), before);
    // This file lies in the app's support folder, which is what makes the difference: the mover
    // refuses it just as before, but it is then deleted outright.
    const QString own = AppPaths::supportFolder() + QStringLiteral("/left.mp4");
    writeFile(own, "the app's");
    DownloadedItem::deleteFileToTrash(own);
    EXPECT_FALSE(QFileInfo::exists(own));
}

// A disk without a Trash refuses the download. It is then kept beside its converted file, never
// removed for good, and the record's finish says so.
TEST_F(FinishedRecordsTest, OneModeKeepsADownloadTheTrashRefusesAndSaysSo)
{
    QStringList offered;
    FileOperations::setTrashMoverForTesting([&offered](const QString &path, QString *error) {
        offered << path;
        *error = QStringLiteral("this disk has no trash");
        return false;
    });
    // Declared after offered, so it is destroyed first. The mover holds a reference to offered and
    // is thus taken out while that list still exists.
    struct Reset
    {
        ~Reset() { FileOperations::setTrashMoverForTesting({}); }
    } reset;
    struct Case
    {
        const char *download;
        const char *output;
        const char *target;
    };
    // The converted file is to be named after the download with its own extension, so
    // Sunset_640x360_MP4.mp4 becomes Sunset.mp4. That name is free, as the download ends in .webm.
    const Case cases[] {
        {"/dl/Sunset.webm", "/dl/Sunset_640x360_MP4.mp4", "/dl/Sunset.mp4"},
        // The converted file's name is the download's own: the download stays, the converted file
        // takes the next free name.
        {"/dl/Beach.mp4", "/dl/Beach_640x360_MP4.mp4", "/dl/Beach(1).mp4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.download);
        offered.clear();
        const QString download = home() + QString::fromUtf8(c.download);
        writeFile(download, "original");
        auto item = std::make_shared<DownloadedItem>();
        item->setFilePath(download);
        item->setIsDownAndConvertOneMode(true);
        const auto taskPtr = std::make_shared<FakeTask>();
        taskPtr->m_output = home() + QString::fromUtf8(c.output);
        writeFile(taskPtr->m_output, QByteArray(321, 'c'));
        item->setConverterItem(taskPtr);
        taskPtr->m_state = 7;
        item->mediaConvertEndTask(*taskPtr);

        // The list holds one entry, so the download was offered once and the converted file not at
        // all.
        EXPECT_EQ(offered, QStringList {download}) << "the download was offered to the Trash";
        const QString target = home() + QString::fromUtf8(c.target);
        EXPECT_EQ(str(item->filePath()), str(target));
        // The size tells the files apart: 321 bytes are the converted file, while the download
        // holds the 8 bytes of its text.
        EXPECT_EQ(QFileInfo(target).size(), 321);
        QFile kept(download);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Reading the content proves that the converted file was not moved over the download,
        // which matters most in the second case, where both want the same name.
        EXPECT_EQ(kept.readAll(), QByteArray("original"));
        EXPECT_EQ(item->status(), 5);
        // The record is finished with status 5 as usual; this text is where the person learns that
        // two files remain.
        EXPECT_EQ(str(item->taskFinishStr()),
                  str(QStringLiteral("Converted; the download was kept beside it, as the Trash could not take it")));
    }
}

TEST_F(FinishedRecordsTest, ReportsFromWorkerThreadsAreAppliedOnTheMainThread)
{
    auto item = std::make_shared<DownloadedItem>();
    Recorder recorder;
    item->addDelegate(&recorder);
    const auto taskPtr = std::make_shared<FakeTask>();
    FakeTask &task = *taskPtr;
    item->setConverterItem(taskPtr);
    task.m_state = 3;
    task.m_progress = 55;
    task.m_remain = 3600;
    // The reports go through the pointer the record registered with the task, as a real task would
    // send them. The task's fields are set before the thread starts and are not changed
    // afterwards, so it does not matter on which thread they are read.
    std::thread worker([&] {
        task.observers.front()->mediaConvertStartTask(task);
        task.observers.front()->mediaConvertProgressTask(task);
    });
    worker.join();
    // Nothing changed on the worker thread.
    EXPECT_EQ(item->percent(), 0);
    // The queued reports are applied once the main loop runs. Two events are expected, one for the
    // start and one for the progress.
    ASSERT_TRUE(waitFor([&] { return recorder.events.size() == 2; }));
    EXPECT_EQ(item->percent(), 55);
    EXPECT_EQ(str(item->taskStateStr()), "1 hour remaining");
    // Checks the thread of both events, as the recorder notes it for state and progress alike.
    for (QThread *thread : recorder.threads)
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());

    // A record released before its report reaches the main thread drops it quietly.
    auto shortLived = std::make_shared<DownloadedItem>();
    const auto otherPtr = std::make_shared<FakeTask>();
    FakeTask &other = *otherPtr;
    shortLived->setConverterItem(otherPtr);
    other.m_state = 3;
    std::thread late([&] { other.observers.front()->mediaConvertProgressTask(other); });
    late.join();
    // The report is still queued when the last reference to the record goes. The record has to
    // leave the task's observer list as it is destroyed, which the next check confirms.
    shortLived.reset();
    EXPECT_TRUE(other.observers.empty());
    // Runs the loop so that the queued report would be delivered now. There is no value to
    // compare; the test passes if this does not touch the released record.
    QCoreApplication::processEvents();
}

TEST_F(FinishedRecordsTest, NodesSortPlaylistChildrenFromTheSecondOn)
{
    const auto group = DownloadNode::create(nullptr, QStringLiteral("Trip "), QStringLiteral("PL1"));
    // Builds a node around a record with a given place in the playlist. Index and letter run in
    // parallel, so a wrong order is easy to read in a failure.
    const auto child = [](qint64 index, const QString &name) {
        auto item = std::make_shared<DownloadedItem>();
        item->setPlaylistIndex(index);
        item->setFilePath(QStringLiteral("/v/%1.mp4").arg(name));
        return DownloadNode::create(item, QStringLiteral("Trip "), QStringLiteral("PL1"));
    };
    const auto third = child(3, QStringLiteral("c"));
    const auto first = child(1, QStringLiteral("a"));
    const auto second = child(2, QStringLiteral("b"));
    // A null child is ignored, so the count after the next addition is 1, not 2.
    group->addChildrenNode(nullptr);
    group->addChildrenNode(third);
    ASSERT_EQ(group->childrenNode().size(), 1);
    EXPECT_EQ(third->parentNode(), group);
    group->addChildrenNode(first);
    group->addChildrenNode(second);
    // Added in the order 3, 1, 2 and found in the order 1, 2, 3, so the playlist index decides and
    // not the time of adding.
    EXPECT_EQ(group->childrenNode(), (QList {first, second, third}));

    // Running download tasks sort by their own position property.
    const auto tasks = DownloadNode::create(nullptr, QStringLiteral("T"), QStringLiteral("PL2"));
    const auto task = [](qint64 index) {
        auto object = std::make_shared<QObject>();
        // A dynamic property on a plain QObject is enough here, since the node reads the position
        // by the property's name.
        object->setProperty("indexInPlaylist", index);
        return DownloadNode::create(object);
    };
    const auto t5 = task(5), t2 = task(2);
    tasks->addChildrenNode(t5);
    tasks->addChildrenNode(t2);
    EXPECT_EQ(tasks->childrenNode(), (QList {t2, t5}));
    // A node made from a task has no record, so code that walks through nodes has to expect null
    // here.
    EXPECT_EQ(t2->downloadItem(), nullptr);
    // Both getters lead to the same object; compared by address because their pointer types may
    // differ.
    EXPECT_EQ(t2->mediaDownloadTask().get(), t2->downloadData().get());

    group->removeChildrenNode(second);
    // Removing a child also clears its link to the parent, and the remaining children keep their
    // order.
    EXPECT_EQ(second->parentNode(), nullptr);
    EXPECT_EQ(group->childrenNode(), (QList {first, third}));
}

TEST_F(FinishedRecordsTest, HeaderRowsSumTheirGroup)
{
    const auto group = DownloadNode::create(nullptr, QStringLiteral("Trip: "), QStringLiteral("PL1"));
    QList<std::shared_ptr<DownloadNode>> members;
    // Fractions of one half show where the truncation happens: adding first gives 4.5 and then 4,
    // whereas cutting after each step gives 3.
    const double durations[] = {1.5, 1.5, 1.5};
    for (int i = 0; i < 3; ++i) {
        auto item = std::make_shared<DownloadedItem>();
        item->setFilePath(QStringLiteral("/v/part%1.mp4").arg(i));
        item->setPageURL(QStringLiteral("https://www.example.org/list?i=%1").arg(i));
        item->setTime(durations[i]);
        item->setVideoSize(1000 * (i + 1));
        // The dates run backwards, from 10 January for the first member to 8 January for the
        // third, so the earliest date does not belong to the header's own record.
        item->setAddDate(QDateTime(QDate(2024, 1, 10 - i), QTime(12, 0), QTimeZone::utc()));
        item->setPlaylistIndex(i);
        auto node = DownloadNode::create(item, QStringLiteral("Trip: "), QStringLiteral("PL1"));
        group->addChildrenNode(node);
        members << node;
    }
    group->setDisplayNodeArray(members);
    const auto header = members.first();
    // The header is the first member itself, marked by this flag, and not a separate node. It
    // therefore has a record of its own besides the values of the group.
    header->setIsPlaylistNode(true);

    // The header puts the group's title before its own file name, while a plain member shows the
    // name alone.
    EXPECT_EQ(str(DownloadedUI::fileName(*header)), "Trip: part0");
    EXPECT_EQ(str(DownloadedUI::fileName(*members[1])), "part1");
    // Truncated after each addition: 1 + 1 + 1, not 4.
    EXPECT_EQ(DownloadedUI::time(*header), 3);
    EXPECT_EQ(DownloadedUI::time(*members[1]), 1);
    EXPECT_EQ(DownloadedUI::videoSize(*header), 6000);
    // The size is the group's sum, 1000 + 2000 + 3000, for a plain member as well. Time and date
    // differ in this: there a plain member gives its own value.
    EXPECT_EQ(DownloadedUI::videoSize(*members[2]), 6000);
    // The header shows the earliest date of the group, 8 January, although its own record was
    // added on the 10th.
    EXPECT_EQ(DownloadedUI::addDate(*header), QDateTime(QDate(2024, 1, 8), QTime(12, 0), QTimeZone::utc()));
    EXPECT_EQ(DownloadedUI::addDate(*members[1]), QDateTime(QDate(2024, 1, 9), QTime(12, 0), QTimeZone::utc()));
    EXPECT_EQ(str(DownloadedUI::hostURL(*header)), "www.example.org");
    EXPECT_EQ(str(DownloadedUI::fileSuffix(*header)), "mp4");

    // A record outside any playlist shows its own values.
    auto single = std::make_shared<DownloadedItem>();
    single->setVideoSize(77);
    single->setTime(9.9);
    single->setPageURL(QStringLiteral("not a url"));
    const auto alone = DownloadNode::create(single);
    EXPECT_EQ(DownloadedUI::videoSize(*alone), 77);
    // The time of a single record is cut to whole seconds too, so 9.9 becomes 9.
    EXPECT_EQ(DownloadedUI::time(*alone), 9);
    // A text without a host gives an empty string, not the text itself.
    EXPECT_TRUE(DownloadedUI::hostURL(*alone).isEmpty());
}

TEST_F(FinishedRecordsTest, NodesPassTheirRecordsChangesToTheRowOnTheMainThread)
{
    auto item = std::make_shared<DownloadedItem>();
    item->setFilePath(QStringLiteral("/v/show.mp4"));
    auto node = DownloadNode::create(item);
    // The test keeps its own reference to the row, so the calls can still be read after the node
    // is gone.
    auto row = std::make_shared<RecordingRow>();
    node->setDownloadViewCtrl(row);
    // The record is given a plain pointer, so this does not keep the node alive; the node has to
    // withdraw when it is destroyed.
    item->addDelegate(node.get());

    const auto taskPtr = std::make_shared<FakeTask>();
    FakeTask &task = *taskPtr;
    item->setConverterItem(taskPtr);
    task.m_state = 3;
    task.m_progress = 12;
    item->mediaConvertStartTask(task);
    item->mediaConvertProgressTask(task);
    // No event loop runs between the reports and this check, so on the main thread the row is told
    // directly. The start leads to a full display, the progress to a progress call alone.
    EXPECT_EQ(row->calls, (QStringList {QStringLiteral("display show"), QStringLiteral("progress 12%")}));

    // Called on another thread, the node moves the work to the main thread.
    row->calls.clear();
    std::thread worker([&] { node->taskDidChangeState(*item); });
    worker.join();
    // The worker has finished, yet the row has heard nothing: the call waits in the main thread's
    // queue until the loop runs in the next line.
    EXPECT_TRUE(row->calls.isEmpty());
    ASSERT_TRUE(waitFor([&] { return row->calls.size() == 1; }));

    // A node that goes away stops observing.
    node.reset();
    item->mediaConvertProgressTask(task);
    EXPECT_EQ(row->calls.size(), 1);
}

} // namespace
