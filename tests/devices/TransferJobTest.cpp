#include "AdbDevice.h"
#include "DeviceNotifications.h"
#include "DevicesTestSupport.h"
#include "FakeAdbPhone.h"
#include "NotificationCenter.h"
#include "TransferFileItem.h"
#include "TransferMediaTask.h"
#include "TransferTaskManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Shares ownership of the job and its rows, so a test can still read their states after the queue
// has dropped the job.
struct JobRun
{
    std::shared_ptr<TransferMediaTask> job;
    QList<std::shared_ptr<TransferDataItem>> rows;
};

// Returns as soon as the job is started, without waiting for it. Rows keep the order of paths, so
// run.rows[i] belongs to paths[i] in the checks that follow.
JobRun startJob(TransferTaskManager &queue, const IMobileDevicePtr &device, const QStringList &paths)
{
    JobRun run;
    for (const QString &path : paths) {
        auto row = transferRow(path);
        row->setTaskStatus(DownloadedItem::TaskQueued);
        run.rows << row;
    }
    run.job = TransferMediaTask::create();
    run.job->setDestDevice(device);
    run.job->addWithTransferItemArray(run.rows);
    queue.addItem(run.job);
    queue.startTask(run.job);
    return run;
}

// Asks for both conditions because tests read the job's state and the rows' statuses: an ended job
// alone does not say that its rows have settled.
bool finished(const JobRun &run)
{
    return run.job->state() == TransferMediaTask::Ended && rowsSettled(run.rows);
}

std::shared_ptr<FakeMobileDevice> connectedPhone(int platform)
{
    auto phone = std::make_shared<FakeMobileDevice>(platform, QStringLiteral("Phone"), QStringLiteral("SER1"));
    phone->setConnectionStatus(IMobileDevice::Connected);
    return phone;
}

} // namespace

// Covers four outcomes in one job: two conversions, one plain copy and one refusal. The refused
// picture comes last, and the job still has to end with it failed.
TEST(TransferJob, MixedFilesToAndroidConvertWhatThePhoneCannotPlay)
{
    TransferFiles files;
    InstantConversions conversions;
    auto phone = connectedPhone(IMobileDevice::Android);
    TransferTaskManager queue;
    RowWatcher videoWatcher;
    JobRun run = startJob(queue, phone,
                          {files.make(QStringLiteral("clip.avi")), files.make(QStringLiteral("song.wma")),
                           files.make(QStringLiteral("track.mp3")), files.make(QStringLiteral("photo.jpg"))});
    // The watcher is attached after the start, so earlier updates may pass unseen; the checks
    // below look only at the last text and the last state.
    run.rows[0]->addDelegate(&videoWatcher);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(run); }, 15000));

    // The AVI and the WMA were converted first; the MP3 went as it is; the picture is refused.
    EXPECT_EQ(conversions.tasks.size(), 2);
    // The list is compared in order, so files must be written in row order, each in the folder for
    // its kind and with the extension of the converted file.
    EXPECT_EQ(phone->writtenPaths(),
              QStringList({QStringLiteral("/storage/emulated/0/Video/clip.mp4"),
                           QStringLiteral("/storage/emulated/0/Music/song.mp3"),
                           QStringLiteral("/storage/emulated/0/Music/track.mp3")}));
    const QList<quint64> expected = {DownloadedItem::TaskConverted, DownloadedItem::TaskConverted,
                                     DownloadedItem::TaskConverted, DownloadedItem::TaskFailed};
    for (int i = 0; i < run.rows.size(); ++i)
        EXPECT_EQ(run.rows[i]->taskStatus(), expected[i]) << i;
    EXPECT_EQ(run.rows[3]->transferItem()->errorText(), QStringLiteral("unsurport file"));
    EXPECT_EQ(run.rows[0]->percent(), 100);
    ASSERT_FALSE(videoWatcher.texts.isEmpty());
    // Finishing changes the row's state but sends no further text, so the last text is still the
    // one from the transfer.
    EXPECT_EQ(videoWatcher.texts.last(), QStringLiteral("Transferring to device..."));
    EXPECT_EQ(videoWatcher.states.last(), DownloadedItem::TaskConverted);

    // The converted files are gone once written.
    for (const QString &output : conversions.outputs)
        EXPECT_FALSE(QFileInfo::exists(output)) << output.toStdString();
    // The row was given the address of a local object, so it is detached before that object goes
    // out of scope.
    run.rows[0]->removeDelegate(&videoWatcher);
}

// Both sources are called clip.avi and differ only by folder. If the converted file were named
// from the source name alone, the second conversion would overwrite the first while it was still
// being written to the phone.
TEST(TransferJob, TwoSourcesOfOneNameConvertToDifferentFiles)
{
    TransferFiles files;
    QDir().mkpath(files.path(QStringLiteral("a")));
    QDir().mkpath(files.path(QStringLiteral("b")));
    InstantConversions conversions;
    auto phone = connectedPhone(IMobileDevice::iOS);
    // iOS writes run on while the job goes on: both converted files exist at once.
    phone->holdWrites();
    TransferTaskManager queue;
    JobRun run
        = startJob(queue, phone, {files.make(QStringLiteral("a/clip.avi")), files.make(QStringLiteral("b/clip.avi"))});
    // Two held writes mean that both conversions are done and neither output has been released
    // yet, which is the moment when a clash of names would show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone->heldWrites() >= 2; }, 10000));
    ASSERT_EQ(conversions.outputs.size(), 2);
    EXPECT_NE(conversions.outputs[0], conversions.outputs[1]);
    EXPECT_TRUE(QFileInfo::exists(conversions.outputs[0]));
    phone->releaseWrites();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(run); }, 15000));
    // Converted files may be removed only after their write ends, so this is checked after the
    // release and the end of the job.
    EXPECT_FALSE(QFileInfo::exists(conversions.outputs[1]));
}

// Seven files are one more than a batch holds, which gives a full batch and a last one with a
// single file.
TEST(TransferJob, IOSWritesCommitInBatchesOfSix)
{
    TransferFiles files;
    auto phone = connectedPhone(IMobileDevice::iOS);
    TransferTaskManager queue;
    QStringList paths;
    for (int i = 0; i < 7; ++i)
        paths << files.make(QStringLiteral("song%1.mp3").arg(i));
    JobRun run = startJob(queue, phone, paths);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(run); }, 15000));
    // Six files written at the first commit, the seventh at the last.
    EXPECT_EQ(phone->music->commits, QList<qsizetype>({6, 7}));
    // One transaction is begun for each batch: songs 0 to 5 in the first, song 6 in the second.
    EXPECT_EQ(phone->music->beginCount.load(), 2);
    for (const auto &row : run.rows)
        EXPECT_EQ(row->taskStatus(), DownloadedItem::TaskConverted);
    // An iOS write stops at 99 until its batch is committed.
    EXPECT_EQ(run.rows[0]->percent(), 99);
}

TEST(TransferJob, IOSWithoutTransactionsStillEndsTheLastBatch)
{
    TransferFiles files;
    auto phone = connectedPhone(IMobileDevice::iOS);
    // The manager is replaced before the job starts, so that the whole job runs against this one.
    phone->music = std::make_shared<FakeMediaManager>(phone->store, QStringLiteral("/Media/Music"), 0, 0);
    TransferTaskManager queue;
    QStringList paths;
    for (int i = 0; i < 7; ++i)
        paths << files.make(QStringLiteral("song%1.mp3").arg(i));
    JobRun run = startJob(queue, phone, paths);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(run); }, 15000));
    EXPECT_TRUE(phone->music->commits.isEmpty());
    // Row 6 is alone in the last batch. With no commit to settle it, its success shows that the
    // job closes a partly filled batch by itself.
    EXPECT_EQ(run.rows[6]->taskStatus(), DownloadedItem::TaskConverted);
}

// Android files go one at a time, so holding the first write leaves the other two not begun when
// the phone goes away.
TEST(TransferJob, UnpluggingMidJobEndsEveryRow)
{
    TransferFiles files;
    auto phone = connectedPhone(IMobileDevice::Android);
    phone->holdWrites();
    TransferTaskManager queue;
    JobRun run = startJob(queue, phone,
                          {files.make(QStringLiteral("one.mp3")), files.make(QStringLiteral("two.mp3")),
                           files.make(QStringLiteral("three.mp3"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone->heldWrites() >= 1; }, 10000));
    // What the Transfer page does when the hub reports the removal.
    phone->markRemoved();
    // The stop comes before the release; otherwise the job could go on to the second file. It also
    // has to return while a write is still held, since the release follows on this same thread.
    queue.stopAllItem();
    phone->releaseWrites();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(run); }, 15000));
    // The write in flight ends by its result; the files never begun go back to idle.
    EXPECT_EQ(run.rows[0]->taskStatus(), DownloadedItem::TaskConverted);
    EXPECT_EQ(run.rows[1]->taskStatus(), DownloadedItem::TaskNone);
    EXPECT_EQ(run.rows[2]->taskStatus(), DownloadedItem::TaskNone);
    EXPECT_TRUE(queue.jobs().isEmpty());
}

// On iOS a file counts as transferred only with its batch. Here both writes complete after the
// stop, but their batch is never committed, so both rows fail, whereas an Android write in flight
// keeps its own result.
TEST(TransferJob, StoppingAnOpenIOSBatchFailsItsFilesInsteadOfLeavingThemTransferring)
{
    TransferFiles files;
    auto phone = connectedPhone(IMobileDevice::iOS);
    TransferTaskManager queue;
    phone->holdWrites();
    JobRun run = startJob(queue, phone, {files.make(QStringLiteral("a.mp3")), files.make(QStringLiteral("b.mp3"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone->heldWrites() >= 2; }, 10000));
    queue.stopAllItem();
    phone->releaseWrites();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(run); }, 15000));
    EXPECT_TRUE(phone->music->commits.isEmpty());
    for (const auto &row : run.rows)
        EXPECT_EQ(row->taskStatus(), DownloadedItem::TaskFailed);
}

// Two files of 600 bytes go to a card with 1000 free. The first fits and leaves 400, so the second
// is refused. Measured against the original 1000, each would have passed.
TEST(TransferJob, EachWriteUsesUpTheFreeSpaceTheNextIsMeasuredAgainst)
{
    TransferFiles files;
    auto phone = connectedPhone(IMobileDevice::Android);
    DeviceStorageInfos storage;
    DeviceStorage card;
    card.total = 10000;
    card.used = 9000; // 1000 bytes free
    storage.card = card;
    phone->setStorage(storage);
    TransferTaskManager queue;
    JobRun run
        = startJob(queue, phone, {files.make(QStringLiteral("a.mp3"), 600), files.make(QStringLiteral("b.mp3"), 600)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(run); }, 15000));
    EXPECT_EQ(run.rows[0]->taskStatus(), DownloadedItem::TaskConverted);
    EXPECT_EQ(run.rows[1]->taskStatus(), DownloadedItem::TaskFailed);
    EXPECT_EQ(run.rows[1]->transferItem()->errorText(), QStringLiteral("device no space"));
}

TEST(TransferJob, ASecondJobWaitsForTheFirst)
{
    TransferFiles files;
    auto phone = connectedPhone(IMobileDevice::Android);
    phone->holdWrites();
    TransferTaskManager queue;
    JobRun first = startJob(queue, phone, {files.make(QStringLiteral("a.mp3"))});
    JobRun second = startJob(queue, phone, {files.make(QStringLiteral("b.mp3"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone->heldWrites() >= 1; }, 10000));
    // The second job was started too, but it keeps the state it had when filled for as long as the
    // first one is blocked on its held write.
    EXPECT_EQ(second.job->state(), quint64(TransferMediaTask::Filled));
    phone->releaseWrites();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(first) && finished(second); }, 15000));
    EXPECT_EQ(phone->writtenPaths().size(), 2);
}

// With a.mp3 and a(1).mp3 already in the store, the number counts up from 1 to the first name not
// taken, which is a(2).mp3. Existing files are not overwritten.
TEST(TransferJob, AnExistingAndroidFileGetsTheFirstFreeNumberedName)
{
    TransferFiles files;
    auto phone = connectedPhone(IMobileDevice::Android);
    phone->store->files.insert(QStringLiteral("/storage/emulated/0/Music/a.mp3"), 5);
    phone->store->files.insert(QStringLiteral("/storage/emulated/0/Music/a(1).mp3"), 5);
    TransferTaskManager queue;
    JobRun run = startJob(queue, phone, {files.make(QStringLiteral("a.mp3"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(run); }, 15000));
    EXPECT_EQ(phone->writtenPaths(), QStringList({QStringLiteral("/storage/emulated/0/Music/a(2).mp3")}));
}

TEST(TransferJob, StopCancelsARunningConversion)
{
    TransferFiles files;
    InstantConversions conversions(0); // conversions stay running until told
    auto phone = connectedPhone(IMobileDevice::Android);
    TransferTaskManager queue;
    JobRun run = startJob(queue, phone, {files.make(QStringLiteral("clip.avi"))});
    // The emptiness check comes first, so tasks[0] is read only once a task exists. The wait for
    // beginCount makes sure the job has begun the conversion before the test marks it as started.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !conversions.tasks.isEmpty() && conversions.tasks[0]->beginCount > 0; }, 5000));
    conversions.tasks[0]->fakeStart();
    queue.stopAllItem();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(run); }, 15000));
    EXPECT_EQ(conversions.tasks[0]->state(), int(IM_ConvertTask::Cancelled));
    EXPECT_TRUE(phone->writtenPaths().isEmpty());
}

TEST(TransferJob, QuittingDuringAConversionCancelsIt)
{
    TransferFiles files;
    InstantConversions conversions(0);
    auto phone = connectedPhone(IMobileDevice::Android);
    TransferTaskManager queue;
    JobRun run = startJob(queue, phone, {files.make(QStringLiteral("clip.avi"))});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !conversions.tasks.isEmpty() && conversions.tasks[0]->beginCount > 0; }, 5000));
    conversions.tasks[0]->fakeStart();
    // The state is checked straight after the post, with no event loop in between, so the
    // cancellation has to happen inside the notification call. The queue is not told to stop: the
    // job must end from the cancelled conversion alone.
    NotificationCenter::defaultCenter().post(DeviceNotifications::kAppWillQuitNotification);
    EXPECT_EQ(conversions.tasks[0]->state(), int(IM_ConvertTask::Cancelled));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(run); }, 15000));
    EXPECT_EQ(run.rows[0]->transferItem()->itemStatus(), quint64(TransferFileItem::ConversionFailed));
}

// The factory yields no task at all. The job must then fail the row, and not fall back to sending
// an AVI the phone cannot play.
TEST(TransferJob, AFileWhoseConversionCannotBeMadeIsNotWrittenAsItIs)
{
    TransferFiles files;
    QelTranscodeKit::setTaskFactoryForTesting([](const IM_MediaItemPtr &, const QString &) { return nullptr; });
    auto phone = connectedPhone(IMobileDevice::Android);
    TransferTaskManager queue;
    JobRun run = startJob(queue, phone, {files.make(QStringLiteral("clip.avi"))});
    // The result is kept and asserted later, because a failing ASSERT returns at once and would
    // leave the null factory in place for the tests that follow.
    const bool ended = QTest::qWaitFor([&] { return finished(run); }, 15000);
    QelTranscodeKit::setTaskFactoryForTesting({});
    ASSERT_TRUE(ended);
    EXPECT_TRUE(phone->writtenPaths().isEmpty());
    EXPECT_EQ(run.rows[0]->transferItem()->itemStatus(), quint64(TransferFileItem::ConversionFailed));
    EXPECT_EQ(run.rows[0]->taskStatus(), DownloadedItem::TaskFailed);
}

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

// Goes by the serial of the fake phone, so a FakeAdbPhone must exist before this is called. Each
// call makes a new device object, as plugging the phone in again would.
std::shared_ptr<AdbDevice> connectedAdbPhone()
{
    auto phone = std::make_shared<AdbDevice>(QString::fromLatin1(FakeAdbPhone::kSerial), QStringLiteral("device"),
                                             QStringLiteral("Fake Phone"));
    phone->connect();
    return phone;
}

// What the Transfer page does with the rows a device's going interrupted, once the device is back: a
// new job for them, each file checked as a resumed one.
JobRun resumeJob(TransferTaskManager &queue, const IMobileDevicePtr &device,
                 const QList<std::shared_ptr<TransferDataItem>> &rows)
{
    JobRun run;
    run.rows = rows;
    for (const auto &row : rows) {
        // The item from the interrupted attempt carries its failure, so it is dropped and the new
        // job starts the row afresh.
        row->setTransferItem(nullptr);
        row->setTaskStatus(DownloadedItem::TaskQueued);
    }
    run.job = TransferMediaTask::create();
    run.job->setDestDevice(device);
    // Fills the job's items, which is why they can be marked as resumed only after this call; the
    // marking must also be done before the job starts.
    run.job->addWithTransferItemArray(rows);
    for (const auto &item : run.job->items())
        item->setIsResumed(true);
    queue.addItem(run.job);
    queue.startTask(run.job);
    return run;
}

} // namespace

// Three films to an Android phone, the cable pulled in the middle of the second and plugged back: the
// rows go on, and the phone ends with each file once, whole, under its own name. The cut-off copy never
// stood under the file's name and is gone; the user's own files (one of the same name as a film among
// them) are untouched.
TEST(TransferJob, APhoneCutOffMidCopyEndsWithEachFileOnceAndWholeUnderItsName)
{
    FakeAdbPhone phone;
    TransferFiles files;
    QStringList sources;
    for (const char *name : {"c1.mp4", "c2.mp4", "c3.mp4"})
        sources << files.make(QString::fromLatin1(name), 300000);
    const QString video = QStringLiteral("/storage/emulated/0/Video");
    writeBytes(phone.storage(video + QStringLiteral("/c3.mp4")), "the user's own c3");
    writeBytes(phone.storage(video + QStringLiteral("/.nomedia")), QByteArray());
    // Set before the job starts: the cable goes after 100000 of the 300000 bytes of c2.mp4, so c1
    // is complete, c2 is partial and c3 has not been begun.
    phone.cut(QStringLiteral("c2.mp4"), 100000);

    TransferTaskManager queue;
    auto device = connectedAdbPhone();
    ASSERT_EQ(device->connectionStatus(), IMobileDevice::Connected);
    JobRun first = startJob(queue, device, sources);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(first); }, 60000));
    EXPECT_FALSE(phone.isPlugged());
    EXPECT_EQ(first.rows[0]->taskStatus(), DownloadedItem::TaskConverted);
    // The film that was cut off and the one that never started both count as failed at the device,
    // which tells them apart from files refused for their own sake.
    for (int i : {1, 2}) {
        EXPECT_EQ(first.rows[i]->taskStatus(), DownloadedItem::TaskFailed);
        EXPECT_TRUE(first.rows[i]->transferItem()->failedAtTheDevice());
    }
    EXPECT_FALSE(phone.filesBelow(video).contains(QStringLiteral("c2.mp4")));

    phone.plug();
    device->markRemoved();
    auto again = connectedAdbPhone();
    // Only the failed rows go into the new job; sending c1 again would leave a second copy of it
    // on the phone.
    JobRun resumed = resumeJob(queue, again, {first.rows[1], first.rows[2]});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(resumed); }, 60000));
    for (const auto &row : resumed.rows) {
        EXPECT_EQ(row->taskStatus(), DownloadedItem::TaskConverted) << row->taskStateStr().toStdString();
        EXPECT_EQ(row->deviceLeftovers(), QStringList());
    }
    // An exact list, so a partial file left under any other name would fail it too. The order
    // matters: "(" sorts before ".", which puts c3(1).mp4 ahead of c3.mp4.
    EXPECT_EQ(phone.filesBelow(video),
              QStringList({QStringLiteral(".nomedia"), QStringLiteral("c1.mp4"), QStringLiteral("c2.mp4"),
                           QStringLiteral("c3(1).mp4"), QStringLiteral("c3.mp4")}));
    EXPECT_EQ(bytesOf(phone.storage(video + QStringLiteral("/c1.mp4"))), bytesOf(sources[0]));
    EXPECT_EQ(bytesOf(phone.storage(video + QStringLiteral("/c2.mp4"))), bytesOf(sources[1]));
    EXPECT_EQ(bytesOf(phone.storage(video + QStringLiteral("/c3(1).mp4"))), bytesOf(sources[2]));
    EXPECT_EQ(bytesOf(phone.storage(video + QStringLiteral("/c3.mp4"))), QByteArray("the user's own c3"));
}
