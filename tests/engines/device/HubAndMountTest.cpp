#include "IMobileDeviceDelegate.h"
#include "MountedMedia.h"
#include "MountedStorageBackend.h"
#include "MountedStorageDevice.h"
#include "QelDeviceHub.h"
#include "TestHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/mount.h>
#include <unistd.h>

namespace {

class RecordingHubDelegate : public QelDeviceHubDelegate
{
public:
    void mobileDeviceInserted(const IMobileDevicePtr &device) override { inserted << device; }
    void mobileDeviceRemoved(const IMobileDevicePtr &device) override { removed << device; }
    QList<IMobileDevicePtr> inserted;
    QList<IMobileDevicePtr> removed;
};

class RecordingDeviceDelegate : public IMobileDeviceDelegate
{
public:
    void mobileDeviceDisConnected(IMobileDevice &) override { ++disconnected; }
    int disconnected = 0;
};

// A backend a test drives by hand.
class ManualBackend : public DeviceBackend
{
public:
    int platformMask() const override { return 1; }
    void start(DeviceEvent arrived, DeviceEvent removed) override
    {
        this->arrived = std::move(arrived);
        this->removed = std::move(removed);
    }
    void stop() override { }
    DeviceEvent arrived;
    DeviceEvent removed;
};

} // namespace

TEST(DeviceHub, EveryDelegateHearsDevicesComeAndGo)
{
    QelDeviceHub hub;
    auto backend = std::make_unique<ManualBackend>();
    ManualBackend *manual = backend.get();
    hub.addBackend(std::move(backend));
    RecordingHubDelegate page;
    RecordingHubDelegate importWindow;
    hub.addDeletegate(&page);
    hub.addDeletegate(&importWindow);
    hub.addDeletegate(&page);
    hub.startQelDeviceHubListen();

    auto device = std::make_shared<MountedStorageDevice>(QStringLiteral("/media/u/CAM"), QStringLiteral("CAM"));
    RecordingDeviceDelegate deviceDelegate;
    device->setDeviceDelegate(&deviceDelegate);
    manual->arrived(device);
    manual->arrived(device); // reported twice: one device
    EXPECT_EQ(page.inserted.size(), 1);
    EXPECT_EQ(importWindow.inserted.size(), 1);
    EXPECT_EQ(hub.getConnectDevices().size(), 1);

    hub.removeDelegate(&importWindow);
    manual->removed(device);
    EXPECT_EQ(page.removed.size(), 1);
    EXPECT_TRUE(importWindow.removed.isEmpty());
    EXPECT_TRUE(device->IsDeviceRemoved());
    EXPECT_EQ(deviceDelegate.disconnected, 1);
    EXPECT_TRUE(hub.getConnectDevices().isEmpty());
}

// A window that stops listening to the hub may be destroyed at once: removing it waits for a message
// that a backend thread is delivering to it. A delegate removed by an earlier delegate's message in the
// same round hears nothing more.
TEST(DeviceHub, RemovingADelegateWaitsForItsMessageAndSkipsOneRemovedMeanwhile)
{
    struct SlowDelegate : QelDeviceHubDelegate
    {
        std::atomic<bool> started {false};
        std::atomic<bool> finished {false};
        void mobileDeviceInserted(const IMobileDevicePtr &) override
        {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            finished = true;
        }
        void mobileDeviceRemoved(const IMobileDevicePtr &) override { }
    };
    QelDeviceHub hub;
    auto backend = std::make_unique<ManualBackend>();
    ManualBackend *manual = backend.get();
    hub.addBackend(std::move(backend));
    hub.startQelDeviceHubListen();
    SlowDelegate slow;
    hub.addDeletegate(&slow);
    auto device = std::make_shared<MountedStorageDevice>(QStringLiteral("/media/u/CAM"), QStringLiteral("CAM"));
    std::thread backendThread([manual, device] { manual->arrived(device); });
    while (!slow.started)
        std::this_thread::yield();
    hub.removeDelegate(&slow);
    EXPECT_TRUE(slow.finished);
    backendThread.join();

    struct Remover : QelDeviceHubDelegate
    {
        QelDeviceHub *hub = nullptr;
        QelDeviceHubDelegate *other = nullptr;
        void mobileDeviceInserted(const IMobileDevicePtr &) override { }
        void mobileDeviceRemoved(const IMobileDevicePtr &) override
        {
            hub->removeDelegate(other);
            hub->removeDelegate(this);
        }
    } remover;
    RecordingHubDelegate later;
    remover.hub = &hub;
    remover.other = &later;
    hub.addDeletegate(&remover);
    hub.addDeletegate(&later);
    manual->removed(device);
    EXPECT_TRUE(later.removed.isEmpty());
}

TEST(MountedStorage, CameraMountsBecomeDevices)
{
    EXPECT_EQ(MountedStorageBackend::parseMountPoints(
                  QStringLiteral("36 35 98:0 / /media/u/MY\\040PHONE rw,noatime - vfat /dev/sdb1 rw\n"
                                 "37 35 98:0 / / rw - ext4 /dev/sda1 rw\n")),
              QStringList({QStringLiteral("/media/u/MY PHONE"), QStringLiteral("/")}));
    EXPECT_FALSE(MountedStorageBackend::isDeviceMount(QStringLiteral("/")));

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("DCIM"));
    auto device = std::make_shared<MountedStorageDevice>(dir.path(), QStringLiteral("PHONE"));
    device->connect();
    EXPECT_EQ(device->connectionStatus(), IMobileDevice::Connected);
    // A write lands complete under its name, and nothing else is left beside it.
    const QString source = dir.filePath(QStringLiteral("song.mp3"));
    QFile file(source);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(3000, 'm'));
    file.close();
    IMediaPtr entry = device->musicManager()->musics()->addByPath(dir.filePath(QStringLiteral("Music/song.mp3")));
    entry->write(source, nullptr)->waitDone();
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("Music/song.mp3"))).size(), 3000);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Music"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_EQ(device->getFileInfo(dir.filePath(QStringLiteral("Music/song.mp3"))), std::optional<qint64>(3000));
}

// A card's free space is asked of its own folder. Where the mount table does not list the folder's
// volume (a chroot lists only what was mounted inside it) the card is neither full nor read-only.
// The child run puts such a table in place of its own, in a mount namespace of its own.
TEST(MountedStorage, ACardsSpaceIsReadFromItsFolderNotTheMountTable)
{
    static const char *const cardVariable = "VANTIQA_TEST_CARD_WITHOUT_MOUNT_TABLE";
    if (const QByteArray card = qgetenv(cardVariable); !card.isEmpty()) {
        // Nothing mounted here may reach another namespace sharing /proc with this one.
        ASSERT_EQ(::mount(nullptr, "/proc", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << errno;
        ASSERT_EQ(::mount("none", "/proc", "tmpfs", 0, nullptr), 0) << "cannot hide /proc: " << errno;
        // What a chroot's process sees: its own /proc, nothing for the volume of its root.
        QDir().mkpath(QStringLiteral("/proc/self"));
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        const bool hidden = table.open(QIODevice::WriteOnly)
            && table.write("40 39 0:5 / /proc rw,nosuid,nodev,noexec,relatime - proc proc rw\n") > 0;
        table.close();
        const DeviceStorageInfos infos
            = MountedStorageDevice(QString::fromLocal8Bit(card), QStringLiteral("CARD")).deviceStorageInfos();
        // The sanitizer reads /proc at exit.
        ASSERT_EQ(::umount("/proc"), 0) << errno;
        EXPECT_TRUE(hidden);
        ASSERT_TRUE(infos.card);
        EXPECT_GT(infos.card->total, 0);
        EXPECT_GT(infos.card->freeSize(), 0);
        EXPECT_LE(infos.card->freeSize(), infos.card->total);
        EXPECT_TRUE(infos.card->canWrite);
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    ASSERT_FALSE(unshare.isEmpty()) << "unshare (util-linux) is missing";
    // Root asks for a mount namespace only: a chroot refuses a user namespace. The root folder keeps
    // its propagation, as a chroot's root is no mount to change; the child makes /proc private itself.
    QStringList arguments;
    if (::geteuid() != 0)
        arguments << QStringLiteral("--user") << QStringLiteral("--map-root-user");
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    arguments << QStringLiteral("--mount") << QStringLiteral("--propagation") << QStringLiteral("unchanged")
              << QCoreApplication::applicationFilePath()
              << QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()));
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(cardVariable), dir.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(unshare, arguments);
    ASSERT_TRUE(child.waitForFinished(120000)) << "the child run hung";
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

namespace {

QString makeFile(const QString &path, qsizetype size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'm')) != size)
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

struct SyncCall
{
    QString path;
    bool folder;
};

// Records the flushes of copies; failOn makes the matching one fail with EIO.
struct SyncRecorder
{
    std::mutex mutex;
    QList<SyncCall> calls;
    std::optional<bool> failOn;
    std::function<void()> duringFileSync;

    SyncRecorder()
    {
        MountedMedia::setSyncFunctionForTesting([this](const QString &path, bool folder) {
            if (!folder && duringFileSync)
                duringFileSync();
            std::lock_guard lock(mutex);
            calls << SyncCall {path, folder};
            return failOn == folder ? EIO : 0;
        });
    }
    ~SyncRecorder() { MountedMedia::setSyncFunctionForTesting({}); }
};

} // namespace

// A transfer to a card is done only once the data is on it: the copy is flushed before it takes its
// name and its folder after, and a flush that fails fails the transfer and leaves nothing behind.
// Meanwhile a clean-up of the card leaves the copy under way alone.
TEST(MountedStorage, AWriteIsOnTheDeviceBeforeItCountsAsDone)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("DCIM"));
    auto device = std::make_shared<MountedStorageDevice>(dir.path(), QStringLiteral("PHONE"));
    const QString source = makeFile(dir.filePath(QStringLiteral("src/song.mp3")), 3000);
    const QString dest = dir.filePath(QStringLiteral("Music/song.mp3"));
    IMediaPtr entry = device->musicManager()->musics()->addByPath(dest);
    {
        SyncRecorder syncs;
        int removedMeanwhile = -1;
        syncs.duringFileSync = [&] { removedMeanwhile = MountedMedia::removeLeftoverCopies(dir.path()); };
        entry->write(source, nullptr)->waitDone();
        EXPECT_EQ(QFileInfo(dest).size(), 3000);
        EXPECT_EQ(removedMeanwhile, 0) << "the clean-up removed the copy under way";
        ASSERT_EQ(syncs.calls.size(), 2);
        EXPECT_FALSE(syncs.calls[0].folder);
        EXPECT_TRUE(MountedMedia::isTemporaryName(QFileInfo(syncs.calls[0].path).fileName()))
            << syncs.calls[0].path.toStdString();
        EXPECT_EQ(QFileInfo(syncs.calls[0].path).absolutePath(), QFileInfo(dest).absolutePath());
        EXPECT_TRUE(syncs.calls[1].folder);
        EXPECT_EQ(syncs.calls[1].path, dest);
    }
    ASSERT_TRUE(QFile::remove(dest));
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "the folder's flush fails" : "the file's flush fails");
        SyncRecorder syncs;
        syncs.failOn = folder;
        IAsyncTaskPtr task = entry->write(source, nullptr);
        task->waitDone();
        EXPECT_NE(task->result(), std::nullopt) << "the transfer counts as done";
        if (!folder) {
            EXPECT_FALSE(QFileInfo::exists(dest));
        }
        QFile::remove(dest);
        EXPECT_EQ(filesBelow(dir.path()), QStringList {QStringLiteral("src/song.mp3")});
    }
}

// A write stopped half way leaves nothing on the device: neither the file nor its hidden copy.
TEST(MountedStorage, AStoppedWriteLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString source = makeFile(dir.filePath(QStringLiteral("src/clip.mp4")), 3 * (1 << 20) + 10);
    const QString dest = dir.filePath(QStringLiteral("Video/clip.mp4"));
    std::atomic<bool> stop {false};
    QList<int> percents;
    // Raised once the first megabyte is over: the copy ends at its next step.
    EXPECT_FALSE(MountedMedia::copyFile(
        source, dest,
        [&](int percent) {
            percents << percent;
            stop = true;
        },
        &stop));
    EXPECT_EQ(percents.size(), 1);
    EXPECT_EQ(filesBelow(dir.path()), QStringList {QStringLiteral("src/clip.mp4")});

    // Through the device's write: cancelled, it ends as cancelled on the device (4).
    auto device = std::make_shared<MountedStorageDevice>(dir.path(), QStringLiteral("PHONE"));
    IMediaPtr entry = device->videoManager()->addByPath(dir.filePath(QStringLiteral("Video")), 0)->addByPath(dest);
    ASSERT_TRUE(entry);
    IAsyncTaskPtr task = entry->write(source, nullptr);
    task->cancel();
    task->waitDone();
    if (task->result() == std::optional<int>(4)) { // else it was over before the cancel came
        EXPECT_EQ(filesBelow(dir.path()), QStringList {QStringLiteral("src/clip.mp4")});
    } else {
        EXPECT_EQ(QFileInfo(dest).size(), QFileInfo(source).size());
    }
}

// A file that takes the copy's name while the copy runs is somebody else's: the copy does not take its
// place and leaves nothing of its own.
TEST(MountedStorage, ACopyNeverReplacesAFileThatTookItsNameMeanwhile)
{
    QTemporaryDir dir;
    const QString source = makeFile(dir.filePath(QStringLiteral("src/clip.mp4")), 3 * (1 << 20) + 10);
    const QString dest = dir.filePath(QStringLiteral("Video/clip.mp4"));
    MountedMedia::CopyReport report;
    EXPECT_FALSE(MountedMedia::copyFile(
        source, dest,
        [&](int) {
            QFile theirs(dest);
            if (!theirs.exists() && theirs.open(QIODevice::WriteOnly))
                theirs.write("theirs");
        },
        nullptr, {}, &report));
    EXPECT_TRUE(report.nameTaken);
    EXPECT_FALSE(report.noSpace);
    EXPECT_EQ(filesBelow(dir.path()), (QStringList {QStringLiteral("Video/clip.mp4"), QStringLiteral("src/clip.mp4")}));
    QFile written(dest);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("theirs"));
}

// Copies the device took away half done left hidden temporary files on it: they go when it comes back,
// and nothing else does.
TEST(MountedStorage, LeftoversOfCopiesGoWhenTheDeviceComesBack)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("DCIM"));
    const QString uuid = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    const QStringList leftovers {QStringLiteral("Music/.song.mp3.part-") + uuid,
                                 QStringLiteral("DCIM/100CAM/.clip one.mp4.part-") + uuid};
    const QStringList kept {QStringLiteral("Music/song.mp3.part-") + uuid, QStringLiteral("Music/.notes.part"),
                            QStringLiteral("Music/.song.mp3.part-1234"), QStringLiteral("DCIM/100CAM/clip.mp4")};
    for (const QString &name : leftovers + kept)
        makeFile(dir.filePath(name), 10);
    auto device = std::make_shared<MountedStorageDevice>(dir.path(), QStringLiteral("PHONE"));
    device->connect();
    EXPECT_EQ(device->connectionStatus(), IMobileDevice::Connected);
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(filesBelow(dir.path()), expected);
}

// A page that stops following a device may be destroyed at once: clearing the delegate waits for a
// message that another thread is delivering to it, instead of leaving that thread inside a dead
// object.
TEST(DeviceDelegate, ClearingWaitsForAMessageBeingDelivered)
{
    struct SlowDelegate : IMobileDeviceDelegate
    {
        std::atomic<bool> started {false};
        std::atomic<bool> finished {false};
        void mobileDeviceDisConnected(IMobileDevice &) override
        {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            finished = true;
        }
    };
    auto device = std::make_shared<MountedStorageDevice>(QStringLiteral("/media/u/CAM"), QStringLiteral("CAM"));
    SlowDelegate delegate;
    device->setDeviceDelegate(&delegate);
    std::thread deviceThread([&device] {
        device->notifyDelegate([&device](IMobileDeviceDelegate &d) { d.mobileDeviceDisConnected(*device); });
    });
    while (!delegate.started)
        std::this_thread::yield();
    device->setDeviceDelegate(nullptr);
    EXPECT_TRUE(delegate.finished);
    deviceThread.join();

    // A delegate may replace itself from inside a message.
    struct Replacing : IMobileDeviceDelegate
    {
        void mobileDeviceDisConnected(IMobileDevice &d) override { d.setDeviceDelegate(nullptr); }
    } replacing;
    device->setDeviceDelegate(&replacing);
    device->notifyDelegate([&device](IMobileDeviceDelegate &d) { d.mobileDeviceDisConnected(*device); });
    EXPECT_EQ(device->deviceDelegate(), nullptr);
}
