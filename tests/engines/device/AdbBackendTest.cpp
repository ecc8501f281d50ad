#include "AdbDevice.h"
#include "AdbDeviceBackend.h"
#include "AdbHelper.h"
#include "AdbMediaManager.h"
#include "DeviceWorkingFiles.h"
#include "FakeAdbPhone.h"
#include "IAsyncTaskDelegate.h"
#include "StubAdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class BackendEvents
{
public:
    QStringList arrived;
    QStringList removed;
    QList<IMobileDevicePtr> devices;
};

} // namespace

TEST(AdbBackend, ListsDevicesAndFollowsTheirStates)
{
    StubAdb adb;
    adb.write(QStringLiteral("devices.txt"),
              "List of devices attached\nR58 \"Tab\" X\tunauthorized\nemulator-5554\tdevice\n\n");
    AdbDeviceBackend backend(60000);
    BackendEvents events;
    std::atomic<int> seen {0};
    backend.start(
        [&](const IMobileDevicePtr &d) {
            events.arrived << d->deviceInfo().serialNumber;
            events.devices << d;
            ++seen;
        },
        [&](const IMobileDevicePtr &d) { events.removed << d->deviceInfo().serialNumber; });
    // The first look runs on the backend's thread at once; then the test goes on by hand.
    for (int i = 0; i < 500 && seen < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    backend.stop();
    EXPECT_EQ(events.arrived, QStringList({QStringLiteral("R58 \"Tab\" X"), QStringLiteral("emulator-5554")}));
    ASSERT_EQ(events.devices.size(), 2);
    auto tablet = std::static_pointer_cast<AdbDevice>(events.devices[0]);
    EXPECT_EQ(tablet->adbState(), QStringLiteral("unauthorized"));

    // The tablet is authorised (its waiting handler runs); the emulator goes away.
    bool ready = false;
    tablet->waitReady([&] { return ready = true; });
    adb.write(QStringLiteral("devices.txt"), "List of devices attached\nR58 \"Tab\" X\tdevice\n");
    backend.pollOnce();
    EXPECT_TRUE(ready);
    EXPECT_EQ(events.removed, QStringList({QStringLiteral("emulator-5554")}));
    EXPECT_EQ(adb.calls().value(0), QStringList({QStringLiteral("start-server")}));
    EXPECT_EQ(adb.calls().value(1), QStringList({QStringLiteral("devices")}));
}

TEST(AdbBackend, StopsOnlyTheServerItStarted)
{
    struct Case
    {
        const char *serverSays;
        bool stopped;
    };
    const Case cases[] = {
        {"* daemon not running; starting now at tcp:5037\n* daemon started successfully\n", true},
        {"", false}, // a server was running already: the user's, left alone
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serverSays);
        StubAdb adb;
        adb.write(QStringLiteral("devices.txt"), "List of devices attached\n");
        adb.write(QStringLiteral("server.txt"), c.serverSays);
        {
            AdbDeviceBackend backend(60000);
            backend.pollOnce();
            backend.pollOnce();
            EXPECT_EQ(backend.startedServer(), c.stopped);
            backend.stop();
        }
        QList<QStringList> calls = adb.calls();
        ASSERT_GE(calls.size(), 3);
        EXPECT_EQ(calls.count(QStringList({QStringLiteral("start-server")})), 1); // asked once
        EXPECT_EQ(calls.contains(QStringList({QStringLiteral("kill-server")})), c.stopped);
        EXPECT_EQ(calls.count(QStringList({QStringLiteral("kill-server")})), c.stopped ? 1 : 0);
    }
}

TEST(AdbBackend, ConnectionOutcomesFollowTheAdbState)
{
    StubAdb adb;
    struct Case
    {
        const char *state;
        int status;
    };
    const Case cases[] = {{"device", IMobileDevice::Connected},
                          {"unauthorized", IMobileDevice::NotAuthorised},
                          {"offline", IMobileDevice::Asleep}};
    for (const Case &c : cases) {
        auto device = std::make_shared<AdbDevice>(QStringLiteral("S1"), QString::fromLatin1(c.state), QString());
        device->connect();
        EXPECT_EQ(device->connectionStatus(), c.status) << c.state;
    }
    // A connected phone was asked for its name, version and brand with the serial.
    const QStringList first = adb.calls().value(0);
    EXPECT_EQ(first,
              QStringList({QStringLiteral("-s"), QStringLiteral("S1"), QStringLiteral("shell"),
                           QStringLiteral("getprop"), QStringLiteral("ro.product.model")}));
}

TEST(AdbBackend, PullGoesThroughATemporaryNameAndChecksTheSize)
{
    StubAdb adb;
    const QString serial = QStringLiteral("my \"phone\" 1");
    const QString remote = QStringLiteral("/sdcard/DCIM/it's a \"clip\".mp4");
    auto device = std::make_shared<AdbDevice>(serial, QStringLiteral("device"), QString());
    const QString local = QDir(adb.dir()).filePath(QStringLiteral("copy of clip.mp4"));

    adb.write(QStringLiteral("pulled.bin"), "12345");
    adb.write(QStringLiteral("stat.txt"), "5\n");
    device->readFile(remote, local, nullptr)->waitDone();
    EXPECT_EQ(QFileInfo(local).size(), 5);

    const QList<QStringList> calls = adb.calls();
    ASSERT_EQ(calls.size(), 2);
    // The size is asked through the phone's shell, so the path is quoted for it.
    EXPECT_EQ(calls[0],
              QStringList({QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("stat"),
                           QStringLiteral("-c"), QStringLiteral("%s"),
                           QStringLiteral("'/sdcard/DCIM/it'\"'\"'s a \"clip\".mp4'")}));
    ASSERT_EQ(calls[1].size(), 5);
    EXPECT_EQ(calls[1].mid(0, 4), QStringList({QStringLiteral("-s"), serial, QStringLiteral("pull"), remote}));
    EXPECT_TRUE(calls[1][4].startsWith(local + QStringLiteral(".part-")));

    // A copy that comes short is thrown away, and no file is left under the name.
    const QString short_ = QDir(adb.dir()).filePath(QStringLiteral("short.mp4"));
    adb.write(QStringLiteral("stat.txt"), "9\n");
    auto task = device->readFile(remote, short_, nullptr);
    task->waitDone();
    EXPECT_EQ(task->result(), std::optional<int>(0));
    EXPECT_FALSE(QFileInfo::exists(short_));
    EXPECT_EQ(QDir(adb.dir()).entryList({QStringLiteral("short.mp4*")}, QDir::Files), QStringList());
}

namespace {

QString localFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

IMediaPtr newVideoEntry(AdbDevice &device, const QString &devicePath)
{
    return device.videoManager()->addByPath(QFileInfo(devicePath).path(), 1)->addByPath(devicePath);
}

} // namespace

// A push goes to a hidden name of its own beside the file's place and is moved there once whole; the
// phone's scanner is then asked to list the file under its name.
TEST(AdbBackend, PushWritesTheFileAndAsksTheScannerToListIt)
{
    FakeAdbPhone phone;
    const QString source = localFile(QDir(phone.dir()).filePath(QStringLiteral("my song.mp3")), "abc");
    auto device
        = std::make_shared<AdbDevice>(QString::fromLatin1(FakeAdbPhone::kSerial), QStringLiteral("device"), QString());
    const QString dest = QStringLiteral("/storage/emulated/0/Music/my \"song\".mp3");
    IMediaPtr entry
        = device->musicManager()->addByPath(QStringLiteral("/storage/emulated/0/Music"), 0)->addByPath(dest);
    auto task = entry->write(source, nullptr);
    task->waitDone();
    EXPECT_FALSE(task->result().has_value());
    EXPECT_EQ(entry->filesize(), 3);
    EXPECT_EQ(phone.filesBelow(QStringLiteral("/storage/emulated/0/Music")), QStringList {QFileInfo(dest).fileName()});
    EXPECT_EQ(bytesOf(phone.storage(dest)), QByteArray("abc"));
    EXPECT_EQ(entry->unfinishedCopy(), QString());

    const QList<QStringList> calls = phone.calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].mid(0, 4),
              QStringList(
                  {QStringLiteral("-s"), QString::fromLatin1(FakeAdbPhone::kSerial), QStringLiteral("push"), source}));
    EXPECT_TRUE(calls[0].value(4).startsWith(QStringLiteral("/storage/emulated/0/Music/.my \"song\".mp3.part-")))
        << calls[0].value(4).toStdString();
    EXPECT_EQ(calls[2].mid(2, 5),
              QStringList({QStringLiteral("shell"), QStringLiteral("am"), QStringLiteral("broadcast"),
                           QStringLiteral("-a"), QStringLiteral("android.intent.action.MEDIA_SCANNER_SCAN_FILE")}));
    EXPECT_EQ(calls[2].last(), QStringLiteral("'file:///storage/emulated/0/Music/my%20%22song%22.mp3'"));
}

// The cable pulled in the middle of a push: nothing stands under the file's name; what got there stays
// under the push's own hidden name, which the entry names, and goes once the phone is back. A file that
// took the name while the push ran is somebody else's: it is not replaced, and the push leaves nothing.
// A push that is stopped removes what it wrote.
TEST(AdbBackend, APushThatDoesNotEndLeavesNothingUnderTheFilesName)
{
    FakeAdbPhone phone;
    const QString source = localFile(QDir(phone.dir()).filePath(QStringLiteral("clip.mp4")), QByteArray(300000, 'v'));
    auto device
        = std::make_shared<AdbDevice>(QString::fromLatin1(FakeAdbPhone::kSerial), QStringLiteral("device"), QString());
    const QString folder = QStringLiteral("/storage/emulated/0/Video");
    const QString dest = folder + QStringLiteral("/clip.mp4");

    phone.cut(QStringLiteral("clip.mp4"), 100000);
    IMediaPtr entry = newVideoEntry(*device, dest);
    IAsyncTaskPtr task = entry->write(source, nullptr);
    task->waitDone();
    EXPECT_EQ(task->result(), std::optional<int>(0));
    ASSERT_FALSE(phone.isPlugged());
    const QString left = entry->unfinishedCopy();
    ASSERT_TRUE(left.startsWith(folder + QStringLiteral("/.clip.mp4.part-"))) << left.toStdString();
    EXPECT_EQ(phone.filesBelow(folder), QStringList {QFileInfo(left).fileName()});
    EXPECT_LT(QFileInfo(phone.storage(left)).size(), 300000);
    EXPECT_FALSE(device->removeFile(left)); // not while the phone is away
    phone.plug();
    EXPECT_TRUE(device->removeFile(left));
    EXPECT_EQ(phone.filesBelow(folder), QStringList());

    localFile(phone.storage(dest), "theirs");
    entry = newVideoEntry(*device, dest);
    task = entry->write(source, nullptr);
    task->waitDone();
    EXPECT_EQ(task->result(), std::optional<int>(0));
    EXPECT_EQ(entry->unfinishedCopy(), QString());
    EXPECT_EQ(phone.filesBelow(folder), QStringList {QStringLiteral("clip.mp4")});
    EXPECT_EQ(bytesOf(phone.storage(dest)), QByteArray("theirs"));
    QFile::remove(phone.storage(dest));

    // Slowly, so that the stop comes while the push runs.
    phone.write(QStringLiteral("chunk"), "4096");
    phone.write(QStringLiteral("pace"), "0.05");
    entry = newVideoEntry(*device, dest);
    task = entry->write(source, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !phone.filesBelow(folder).isEmpty(); }, 30000));
    task->cancel();
    task->waitDone();
    EXPECT_EQ(task->result(), std::optional<int>(4));
    EXPECT_EQ(entry->unfinishedCopy(), QString());
    EXPECT_EQ(phone.filesBelow(folder), QStringList());
}

// A push cut off with the cable, then the app closed: what the push left under its working name is in
// the stored record, not only in the entry that is gone with the app. The phone's next connection (a
// new device object, as after a restart) removes it, and every other working file of ours in the folders
// copies go to; the phone user's files, hidden or not, and working names outside those folders stay.
// A connection while a push runs leaves that push's working file alone.
TEST(AdbBackend, WhatACutOffPushLeftGoesAtThePhonesNextConnection)
{
    FakeAdbPhone phone;
    const QString serial = QString::fromLatin1(FakeAdbPhone::kSerial);
    const QString source = localFile(QDir(phone.dir()).filePath(QStringLiteral("clip.mp4")), QByteArray(300000, 'v'));
    const QString video = QStringLiteral("/storage/emulated/0/Video");
    const QString music = QStringLiteral("/storage/emulated/0/Music");
    QString left;
    {
        auto device = std::make_shared<AdbDevice>(serial, QStringLiteral("device"), QString());
        phone.cut(QStringLiteral("clip.mp4"), 100000);
        IMediaPtr entry = newVideoEntry(*device, video + QStringLiteral("/clip.mp4"));
        IAsyncTaskPtr task = entry->write(source, nullptr);
        task->waitDone();
        left = entry->unfinishedCopy();
        ASSERT_FALSE(left.isEmpty());
    }
    EXPECT_EQ(DeviceWorkingFiles::recorded(serial), QStringList {left});
    EXPECT_GT(QFileInfo(phone.storage(left)).size(), 0);
    // Another run's working file in a copy folder (its record lost), and files that only look alike.
    const QString otherRun = music + QStringLiteral("/.song.mp3.part-0f8fad5b-d9cb-469f-a165-70867728950e");
    localFile(phone.storage(otherRun), "cut");
    const QStringList kept
        = {music + QStringLiteral("/.song.mp3.part-mine"), music + QStringLiteral("/song.mp3"),
           QStringLiteral("/storage/emulated/0/DCIM/.a.mp4.part-0f8fad5b-d9cb-469f-a165-70867728950e")};
    for (const QString &path : kept)
        localFile(phone.storage(path), "theirs");

    phone.plug();
    auto again = std::make_shared<AdbDevice>(serial, QStringLiteral("device"), QString());
    again->connect();
    EXPECT_EQ(again->connectionStatus(), IMobileDevice::Connected);
    EXPECT_FALSE(QFileInfo::exists(phone.storage(left)));
    EXPECT_FALSE(QFileInfo::exists(phone.storage(otherRun)));
    for (const QString &path : kept)
        EXPECT_EQ(bytesOf(phone.storage(path)), QByteArray("theirs")) << path.toStdString();
    EXPECT_EQ(DeviceWorkingFiles::recorded(serial), QStringList());

    // Slowly, so that the connection comes while the push runs.
    phone.write(QStringLiteral("chunk"), "4096");
    phone.write(QStringLiteral("pace"), "0.02");
    IMediaPtr entry = newVideoEntry(*again, video + QStringLiteral("/clip.mp4"));
    IAsyncTaskPtr task = entry->write(source, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !phone.filesBelow(video).isEmpty(); }, 30000));
    auto third = std::make_shared<AdbDevice>(serial, QStringLiteral("device"), QString());
    third->connect();
    task->waitDone();
    EXPECT_FALSE(task->result().has_value());
    EXPECT_EQ(phone.filesBelow(video), QStringList {QStringLiteral("clip.mp4")});
    EXPECT_EQ(bytesOf(phone.storage(video + QStringLiteral("/clip.mp4"))), bytesOf(source));
    EXPECT_EQ(DeviceWorkingFiles::recorded(serial), QStringList());
}

// The move into place refuses a name that a file took after the first look, in the same step as the
// move ("mv -n"): that file is kept and the push leaves nothing. A phone whose mv knows no -n still
// gets its file.
TEST(AdbBackend, TheMoveIntoPlaceNeverReplacesAFileThatTookTheName)
{
    FakeAdbPhone phone;
    const QString source = localFile(QDir(phone.dir()).filePath(QStringLiteral("clip.mp4")), QByteArray(5000, 'v'));
    auto device
        = std::make_shared<AdbDevice>(QString::fromLatin1(FakeAdbPhone::kSerial), QStringLiteral("device"), QString());
    const QString folder = QStringLiteral("/storage/emulated/0/Video");
    const QString dest = folder + QStringLiteral("/clip.mp4");

    // Another app writes the file just before the move.
    phone.replaceCommand(QStringLiteral("mv"), R"SH(#!/bin/sh
eval "last=\${$#}"
[ -e "$last" ] || printf theirs > "$last"
exec /bin/mv "$@"
)SH");
    IMediaPtr entry = newVideoEntry(*device, dest);
    IAsyncTaskPtr task = entry->write(source, nullptr);
    task->waitDone();
    EXPECT_EQ(task->result(), std::optional<int>(0));
    EXPECT_EQ(phone.filesBelow(folder), QStringList {QStringLiteral("clip.mp4")});
    EXPECT_EQ(bytesOf(phone.storage(dest)), QByteArray("theirs"));
    EXPECT_EQ(entry->unfinishedCopy(), QString());
    EXPECT_TRUE(entry->writeFoundNameTaken());
    QFile::remove(phone.storage(dest));

    // An old phone's mv: no options at all.
    phone.replaceCommand(QStringLiteral("mv"), R"SH(#!/bin/sh
case "$1" in -*) echo "mv: unknown option $1" >&2; exit 1 ;; esac
exec /bin/mv "$@"
)SH");
    entry = newVideoEntry(*device, dest);
    task = entry->write(source, nullptr);
    task->waitDone();
    EXPECT_FALSE(task->result().has_value());
    EXPECT_FALSE(entry->writeFoundNameTaken());
    EXPECT_EQ(phone.filesBelow(folder), QStringList {QStringLiteral("clip.mp4")});
    EXPECT_EQ(bytesOf(phone.storage(dest)), bytesOf(source));
}

TEST(AdbBackend, MediaStoreAndStorageFromTheirOutput)
{
    StubAdb adb;
    adb.write(QStringLiteral("content.txt"),
              "Row: 0 _id=12, _data=/storage/emulated/0/DCIM/a, b.mp4, _size=2048, duration=4000, title=a, b, "
              "date_modified=1700000000\nRow: 1 _id=0, _data=/x.mp4, _size=1, duration=0, title=x, date_modified=0\n");
    adb.write(QStringLiteral("df.txt"),
              "Filesystem 1K-blocks Used Available Use% Mounted on\n/dev/fuse 1000 400 600 40% /storage/emulated\n");
    auto device = std::make_shared<AdbDevice>(QStringLiteral("S3"), QStringLiteral("device"), QString());
    device->videoManager()->load()->waitDone();
    const QList<IMediaFolderPtr> folders = device->videoManager()->folders();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders[0]->path(), QStringLiteral("/storage/emulated/0/DCIM"));
    ASSERT_EQ(folders[0]->items().size(), 1);
    const IMediaPtr clip = folders[0]->items()[0];
    EXPECT_EQ(clip->path(), QStringLiteral("/storage/emulated/0/DCIM/a, b.mp4"));
    EXPECT_EQ(clip->title(), QStringLiteral("a, b"));
    EXPECT_EQ(clip->filesize(), 2048);
    EXPECT_DOUBLE_EQ(clip->duration(), 4.0);

    device->loadStorage()->waitDone();
    const DeviceStorageInfos storage = device->deviceStorageInfos();
    ASSERT_TRUE(storage.card.has_value());
    EXPECT_EQ(storage.card->total, 1000 * 1024);
    EXPECT_EQ(storage.card->used, 400 * 1024);
}
