/*
 * Checks how files are sent to a device, from a single item up to the job that places it. A
 * TransferFileItem takes one file through conversion and writing and tells its delegates, one of
 * which is the row on screen; TransferMediaTask chooses the storage, path and name, and
 * TransferFun reads the tags and judges formats. Fake phones and instant conversions stand in for
 * hardware and engine. Several tests call the conversion and device callbacks by hand, so a given
 * result or percentage can be checked without a real transfer.
 */
#include "DevicesTestSupport.h"
#include "TestMedia.h"
#include "ThreadAsyncTask.h"
#include "TransferFileItem.h"
#include "TransferFileItemDelegate.h"
#include "TransferFun.h"
#include "TransferMediaTask.h"

#include <QThread>

namespace {

// Callbacks may come from a worker thread, so the percentages are kept under the mutex and the
// finishes in an atomic. Tests read through progress(), which returns a copy taken under the lock.
class ItemRecorder : public TransferFileItemDelegate
{
public:
    void transferItemProgress(TransferFileItem &, int percent) override
    {
        std::lock_guard lock(mutex);
        percents << percent;
    }
    // Counted rather than flagged, so that an end told twice is noticed.
    void transferItemFinished(TransferFileItem &) override { ++finishes; }
    QList<int> progress()
    {
        std::lock_guard lock(mutex);
        return percents;
    }
    std::mutex mutex;
    QList<int> percents;
    std::atomic<int> finishes {0};
};

std::shared_ptr<FakeMobileDevice> onlinePhone(int platform)
{
    auto phone = std::make_shared<FakeMobileDevice>(platform, QStringLiteral("P"), QStringLiteral("S"));
    phone->setConnectionStatus(IMobileDevice::Connected);
    return phone;
}

} // namespace

TEST(TransferItem, FailuresBeforeTheWrite)
{
    TransferFiles files;
    // Lives across all the cases, so its task list adds up the conversions of the whole table.
    InstantConversions conversions;
    struct Case
    {
        const char *name;
        quint64 type;
        qint64 freeSpace;
        bool sizeKnown;
        quint64 status;
        const char *error;
    };
    // The first case asks for 100 bytes with 10 free. The other two have ample space, so only the
    // type or the size can stop them.
    const Case cases[] = {
        {"no space", TransferFileItem::Video, 10, true, TransferFileItem::Failed, "device no space"},
        {"other file", TransferFileItem::Other, 1'000'000, true, TransferFileItem::Failed, "unsurport file"},
        {"unreadable size", TransferFileItem::Audio, 1'000'000, false, TransferFileItem::SizeUnusable, "fileSize<1"},
    };
    for (const Case &c : cases) {
        // The unreadable file is only a path in the temporary folder; nothing is created there.
        const QString path
            = c.sizeKnown ? files.make(QStringLiteral("f.avi"), 100) : files.path(QStringLiteral("gone.wma"));
        auto item = c.type == TransferFileItem::Video ? TransferFileItem::initWithVideoFilePath(path)
            : c.type == TransferFileItem::Audio       ? TransferFileItem::initWithAudioFilePath(path)
                                                      : TransferFileItem::initWithOtherFilePath(path);
        auto recorder = std::make_shared<ItemRecorder>();
        item->addDelegate(recorder);
        auto phone = onlinePhone(IMobileDevice::Android);
        item->setDestMobileDevice(phone);
        item->setIsNeedConverter(true);
        item->startTransfer(c.freeSpace);
        EXPECT_EQ(item->itemStatus(), c.status) << c.name;
        EXPECT_EQ(item->errorText(), QString::fromLatin1(c.error)) << c.name;
        // A failure before any write must still be told exactly once, or whoever waits for the
        // item would never go on.
        EXPECT_EQ(recorder->finishes.load(), 1) << c.name;
    }
    // Only the file of unreadable size got as far as its conversion.
    EXPECT_EQ(conversions.tasks.size(), 1);
}

TEST(TransferItem, DeviceResultsMapToStatuses)
{
    struct Case
    {
        std::optional<int> result;
        quint64 status;
        int finishes;
    };
    // No result at all and 1 both count as written, while 0 and 2 are failures. A result of 5 is
    // not an end: the item keeps writing and nobody is told that it finished.
    const Case cases[] = {
        {std::nullopt, TransferFileItem::Written, 1},
        {0, TransferFileItem::Failed, 1},
        {2, TransferFileItem::Failed, 1},
        {3, TransferFileItem::WriteEndedEarly, 1},
        {4, TransferFileItem::CancelledOnDevice, 1},
        {5, TransferFileItem::Writing, 0},
        {1, TransferFileItem::Written, 1},
    };
    for (const Case &c : cases) {
        auto item = TransferFileItem::initWithAudioFilePath(QStringLiteral("/x.mp3"));
        auto recorder = std::make_shared<ItemRecorder>();
        item->addDelegate(recorder);
        auto phone = onlinePhone(IMobileDevice::Android);
        item->setDestMobileDevice(phone);
        // Starting from Writing makes the case of 5 meaningful: the status has to stay as it was,
        // while every other case has to move it.
        item->setItemStatus(TransferFileItem::Writing);
        auto task = ThreadAsyncTask::finished(c.result);
        // The callback is called directly with a task that is already finished, so no thread runs
        // and the status can be read at once.
        item->asyncTaskFinished(*task, c.result);
        EXPECT_EQ(item->itemStatus(), c.status) << c.result.value_or(-1);
        EXPECT_EQ(recorder->finishes.load(), c.finishes) << c.result.value_or(-1);
        // Every result reports 100 first, failures included. value(0) gives 0 for an empty list,
        // so a missing report fails the test instead of reading out of range.
        EXPECT_EQ(recorder->progress().value(0), 100);
    }
}

TEST(TransferItem, ProgressIsHalvedAfterAConversionAndThrottled)
{
    auto item = TransferFileItem::initWithVideoFilePath(QStringLiteral("/x.avi"));
    auto recorder = std::make_shared<ItemRecorder>();
    item->addDelegate(recorder);
    item->setIsNeedConverter(true);
    auto task = ThreadAsyncTask::finished();
    // The conversion's 40 is passed on as it is. The write that follows fills the upper half, so
    // its 40 becomes 50 + 40 / 2 = 70.
    item->mediaConvertProgress(40);
    item->mediaConvertProgress(45); // within 240 ms of the last: dropped
    // Sleeps a little past the gap, otherwise the write's progress would be dropped like the 45.
    QThread::msleep(TransferFileItem::kProgressGapMs + 20);
    item->asyncTaskProgressChanged(*task, 40);
    EXPECT_EQ(recorder->progress(), QList<int>({40, 70}));
}

TEST(TransferItem, ARowFollowsItsItemOnTheMainThread)
{
    auto row = transferRow(QStringLiteral("/x.mp3"));
    RowWatcher watcher;
    row->addDelegate(&watcher);
    auto item = TransferFileItem::initWithAudioFilePath(QStringLiteral("/x.mp3"));
    // The row is called from another thread, as in a real transfer, while its watcher expects to
    // hear of it on the main thread.
    std::thread worker([&] {
        row->transferItemProgress(*item, 30);
        // The status is set before the row is told, because the callback carries only the item and
        // the row has to take the outcome from it.
        item->setItemStatus(TransferFileItem::Written);
        row->transferItemFinished(*item);
    });
    worker.join();
    // The wait runs the main thread's event loop; a plain sleep would never deliver what the
    // worker queued for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->taskStatus() == DownloadedItem::TaskConverted; }, 2000));
    EXPECT_EQ(row->percent(), 30);
    EXPECT_EQ(watcher.percents, QList<int>({30}));
    EXPECT_EQ(watcher.states, QList<quint64>({DownloadedItem::TaskConverted}));
    // The row was given the address of a local watcher that is destroyed before the row, so it has
    // to be taken off first.
    row->removeDelegate(&watcher);
}

TEST(TransferDestinations, StoragePathsAndStyles)
{
    auto phone = onlinePhone(IMobileDevice::Android);
    DeviceStorageInfos storage;
    DeviceStorage card;
    card.total = 99; // too small to be real: the built-in memory counts
    card.used = 0;
    storage.card = card;
    DeviceStorage memory;
    memory.total = 5000;
    memory.used = 1000;
    storage.memory = memory;
    DeviceStorage external;
    external.total = 100000;
    // Written so that exactly 600 bytes plus the reserve are free, which puts the two files below
    // on either side of the limit.
    external.used = 100000 - (600 + TransferMediaTask::kCardReserve);
    external.StoreMediumrootPath = QStringLiteral("/storage/1234-ABCD");
    storage.externalCard = external;
    phone->setStorage(storage);
    auto job = TransferMediaTask::create();
    job->setDestDevice(phone);
    // Reads the sizes and roots from the device; the paths and placements below rest on them.
    job->reGetAllSdcardPathAndFreeSize();
    // The 99-byte card is passed over, which leaves the built-in memory: 5000 - 1000 = 4000.
    EXPECT_EQ(job->freeSizeInCard(), 4000);
    // The flag picks the root: false for the built-in storage, true for the external card. An
    // empty folder gives the root with its closing slash.
    EXPECT_EQ(job->sdCardUpdatePath(QStringLiteral("Music"), false), QStringLiteral("/storage/emulated/0/Music"));
    EXPECT_EQ(job->sdCardUpdatePath(QString(), true), QStringLiteral("/storage/1234-ABCD/"));
    // Android 11 is above 4.4.1 when compared as numbers.
    EXPECT_TRUE(job->isVersionAbove441());

    TransferFiles files;
    auto fits = transferRow(files.make(QStringLiteral("fits.mp3"), 600));
    // One byte more than the card can take beside its reserve, so this file goes to the built-in
    // storage.
    auto wma = transferRow(files.make(QStringLiteral("song.wma"), 601));
    job->addWithTransferItemArray({fits, wma});
    // Exactly the size plus the reserve free on the card: the card takes it.
    EXPECT_EQ(fits->transferItem()->writeDestFilePath(), QStringLiteral("/storage/1234-ABCD/Music/fits.mp3"));
    EXPECT_EQ(fits->transferItem()->writeSDCardStyle(), 2u);
    EXPECT_FALSE(fits->transferItem()->isNeedConverter());
    // The name already ends in mp3, because the path is that of the converted file and not of the
    // source.
    EXPECT_EQ(wma->transferItem()->writeDestFilePath(), QStringLiteral("/storage/emulated/0/Music/song.mp3"));
    EXPECT_TRUE(wma->transferItem()->isNeedConverter());
}

TEST(TransferDestinations, MediaTypesAndDevicePlayback)
{
    // The extension alone decides, in either case of letters: 1 for video, 2 for audio, 3 for a
    // picture and 0 when there is none.
    EXPECT_EQ(TransferMediaTask::filePathMediaType(QStringLiteral("/a/b.MKV")), 1);
    EXPECT_EQ(TransferMediaTask::filePathMediaType(QStringLiteral("/a/b.wma")), 2);
    EXPECT_EQ(TransferMediaTask::filePathMediaType(QStringLiteral("/a/b.png")), 3);
    EXPECT_EQ(TransferMediaTask::filePathMediaType(QStringLiteral("/a/b")), 0);
    // The first argument matters as much as the extension: mov is accepted for 2 and refused for
    // 1. For audio, 80 accepts even an unknown extension while 7 refuses mp3.
    EXPECT_TRUE(TransferFun::isVideoSupportByDevice(2, QStringLiteral("MOV")));
    EXPECT_FALSE(TransferFun::isVideoSupportByDevice(1, QStringLiteral("mov")));
    EXPECT_TRUE(TransferFun::isAudioSupportByDevice(80, QStringLiteral("xyz")));
    EXPECT_FALSE(TransferFun::isAudioSupportByDevice(7, QStringLiteral("mp3")));
}

TEST(TransferDestinations, UntaggedSourceGetsItsFileNameAsTitle)
{
    TransferFiles files;
    // Ten bytes of the letter a hold no tags, yet loading succeeds and the title is the file name
    // with its extension. Only a file that is not there makes it fail.
    const QString path = files.make(QStringLiteral("untagged.mp3"), 10);
    FakeMedia media(std::make_shared<FakeDeviceStore>(), 0, QStringLiteral("/x"), 0, false);
    EXPECT_TRUE(TransferFun::loadMediaInfoWithFilePath(media, path));
    EXPECT_EQ(media.tags().title, QStringLiteral("untagged.mp3"));
    EXPECT_EQ(media.tags().mediaType, 1);
    EXPECT_EQ(media.tags().category, 1);
    EXPECT_FALSE(TransferFun::loadMediaInfoWithFilePath(media, files.path(QStringLiteral("none.mp3"))));
}

TEST(TransferDestinations, TagsOfATaggedSourceGoOnTheNewEntry)
{
    // The clip is made once and then reused. It has an artist but no album artist, so the fallback
    // below has something to do, and -f mp3 fixes the format whatever the temporary name is.
    const std::string tagged = TestMedia::cached("device-tagged.mp3", [](const std::string &tmp) {
        return TestMedia::run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", "-metadata",
                               "title=Evening Song", "-metadata", "artist=The Quiet", "-f", "mp3", tmp})
            == 0;
    });
    FakeMedia media(std::make_shared<FakeDeviceStore>(), 0, QStringLiteral("/x"), 0, false);
    ASSERT_TRUE(TransferFun::loadMediaInfoWithFilePath(media, QString::fromStdString(tagged)));
    const MediaTags tags = media.tags();
    EXPECT_EQ(tags.title, QStringLiteral("Evening Song"));
    // The album artist and the sort fields fall back to what they stand for.
    EXPECT_EQ(tags.albumArtist, QStringLiteral("The Quiet"));
    EXPECT_EQ(tags.titleSort, QStringLiteral("Evening Song"));
    EXPECT_EQ(tags.mediaType, 1);
    // The tone lasts one second; the loose bound allows for an encoded length that is not exact.
    EXPECT_GT(tags.duration, 0.5);
}

// The storage a job writes to when it picks a root itself, and the names and folders it offers.
TEST(TransferDestinations, ChosenRootsNamesAndFolders)
{
    struct Case
    {
        const char *what;
        QString version;
        qint64 externalTotal;
        bool externalWritable;
        QString root;
        int style;
    };
    // The first row is the only one that reaches the card, and each of the others changes one
    // thing in it: the version, the size or the right to write. The size must be above 1024, so
    // 1024 itself is refused.
    const Case cases[] = {
        {"an older system writes a card that says it can be written", QStringLiteral("4.4"), 2048, true,
         QStringLiteral("/storage/CARD"), 1},
        {"a newer system does not write the card the old way", QStringLiteral("11"), 2048, true,
         QStringLiteral("/storage/emulated/0"), 1},
        {"a card of 1024 bytes is no card", QStringLiteral("4.4"), 1024, true, QStringLiteral("/storage/emulated/0"),
         1},
        {"a card that cannot be written", QStringLiteral("4.4"), 2048, false, QStringLiteral("/storage/emulated/0"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto phone = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("P"),
                                                        QStringLiteral("S"), c.version);
        DeviceStorageInfos storage = phone->deviceStorageInfos();
        DeviceStorage external;
        external.total = c.externalTotal;
        external.canWrite = c.externalWritable;
        external.StoreMediumrootPath = QStringLiteral("/storage/CARD");
        storage.externalCard = external;
        phone->setStorage(storage);
        // No case expects 7, so finding 1 afterwards proves that choosing the root also set the
        // style on the phone.
        phone->setWriteSDCardStyle(7);
        auto chooser = TransferMediaTask::create();
        chooser->setDestDevice(phone);
        EXPECT_EQ(chooser->getSdCardUpdatePath(), c.root);
        EXPECT_EQ(phone->WriteSDCardStyle(), c.style);
        EXPECT_EQ(chooser->sdCardUpdatePath(QStringLiteral("Music")), c.root + QStringLiteral("/Music"));
    }

    // The number picks the folder; for 0, which has no folder of its own, the flag decides between
    // music and video.
    EXPECT_EQ(TransferMediaTask::userSelectedPath(7, false), QStringLiteral("/TVShows"));
    EXPECT_EQ(TransferMediaTask::userSelectedPath(6, true), QStringLiteral("/iTunesU"));
    EXPECT_EQ(TransferMediaTask::userSelectedPath(5, true), QStringLiteral("/Podcasts"));
    EXPECT_EQ(TransferMediaTask::userSelectedPath(8, true), QStringLiteral("/Audio Book"));
    EXPECT_EQ(TransferMediaTask::userSelectedPath(0, true), QStringLiteral("/Music"));
    EXPECT_EQ(TransferMediaTask::userSelectedPath(0, false), QStringLiteral("/Video"));

    // A number in brackets at the end is raised by one, otherwise (1) is added. In "(2).mp3" the
    // brackets are the whole name, so they are kept as the name and get a number of their own.
    EXPECT_EQ(TransferMediaTask::getUnUsedDestFile(QStringLiteral("/Music/a.mp3")), QStringLiteral("/Music/a(1).mp3"));
    EXPECT_EQ(TransferMediaTask::getUnUsedDestFile(QStringLiteral("/Music/a(2).mp3")),
              QStringLiteral("/Music/a(3).mp3"));
    EXPECT_EQ(TransferMediaTask::getUnUsedDestFile(QStringLiteral("/Music/(2).mp3")),
              QStringLiteral("/Music/(2)(1).mp3"));
    TransferFiles files;
    const QString taken = files.make(QStringLiteral("song.mp3"), 12);
    EXPECT_EQ(TransferMediaTask::getFileSizeForSourceFile(taken), 12);
    // A missing file gives -1, which cannot be taken for a size.
    EXPECT_EQ(TransferMediaTask::getFileSizeForSourceFile(files.path(QStringLiteral("none.mp3"))), -1);
    EXPECT_EQ(TransferMediaTask::getUnUsedLocalFileName(taken), files.path(QStringLiteral("song(1).mp3")));
    auto job = TransferMediaTask::create();
    job->setDestFolder(QStringLiteral("/Media/In"));
    // Only the file name of the source is kept; its folder is replaced by the destination.
    EXPECT_EQ(job->getDestFilePath(taken), QStringLiteral("/Media/In/song.mp3"));
}

// What a device has not loaded yet is loaded once; a stopped job loads nothing.
TEST(TransferDestinations, LoadingTheDestinationLoadsWhatIsMissingOnce)
{
    auto phone = onlinePhone(IMobileDevice::Android);
    auto stopped = TransferMediaTask::create();
    stopped->setDestDevice(phone);
    // Stopped before it loads anything, so the load itself has to look at the stop and leave the
    // phone alone.
    stopped->stop();
    stopped->loadDestDeviceInfo();
    EXPECT_EQ(phone->music->loadCount.load(), 0);
    // The stopped job is not used again. The counts belong to the phone, so a load by either job
    // would show in them.
    auto job = TransferMediaTask::create();
    job->setDestDevice(phone);
    job->loadDestDeviceInfo();
    job->loadDestDeviceInfo();
    EXPECT_EQ(phone->music->loadCount.load(), 1);
    EXPECT_EQ(phone->video->loadCount.load(), 1);
}
