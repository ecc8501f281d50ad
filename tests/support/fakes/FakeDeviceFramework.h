/*
 * Lets tests run phone-handling code against phones that exist only in memory. A phone, its three
 * media managers, their folders and the media made by those folders share one FakeDeviceStore
 * through shared pointers, so a write started on a media object shows up later in the phone's
 * readFile, getFileInfo and writtenPaths. The store has its own mutex because write and read tasks
 * use it as well as the test; names, storage, folder lists and tags are guarded by separate
 * mutexes in their own classes. The backend only passes phones on to the callbacks it received in
 * start, so start has to come before plug and unplug.
 */
#pragma once

#include "DeviceBackend.h"
#include "IAsyncTaskDelegate.h"
#include "IMobileDevice.h"
#include "IMobileDeviceDelegate.h"
#include "ThreadAsyncTask.h"

#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>

// A device framework without devices: phones whose connection outcome, storages, files and write
// results a test sets, and a backend through which a test plugs and unplugs them.
//
//   auto phone = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, "Pixel", "SER1");
//   phone->connectOutcome = IMobileDevice::Connected;
//   backend->plug(phone);                           // the hub tells its delegates
//   backend->unplug(phone);                         // removed: the device and the hub's delegates hear it
//
// Writes copy nothing: the device records each written path with its source's size. A test can hold
// every write at its start (holdWrites) and let them go (releaseWrites).

class FakeMobileDevice;

// The device's shared state: its files (path -> size) and the write gate.
struct FakeDeviceStore
{
    // Guards the fields below; write tasks and the test both touch them.
    std::mutex mutex;
    // Signalled when a write reaches the gate and when the gate opens.
    std::condition_variable changed;
    QMap<QString, qint64> files;
    // A path written twice is listed twice here but has one entry in files, where the later size
    // replaces the earlier.
    QStringList writeOrder;
    bool holdWrites = false;
    int writesWaiting = 0;
    // Read when a write finishes, so a test may set it while the write is held. Empty and 1 both
    // record the file; another value, such as 0, is handed back as the result and nothing is
    // recorded.
    std::optional<int> writeResult; // result of every write; none: success
};

class FakeMedia : public IMedia, public std::enable_shared_from_this<FakeMedia>
{
public:
    // Creating a media object puts nothing in the store: its path appears among the files only
    // once a write has succeeded.
    FakeMedia(std::shared_ptr<FakeDeviceStore> store, qint64 id, QString path, qint64 size, bool video)
        : m_store(std::move(store))
        , m_id(id)
        , m_path(std::move(path))
        , m_size(size)
        , m_video(video)
    {
    }

    qint64 Id() const override { return m_id; }
    // Drops only the last suffix: "/Media/Music/a.b.mp3" gives "a.b".
    QString title() const override { return QFileInfo(m_path).completeBaseName(); }
    QString path() const override { return m_path; }
    qint64 filesize() const override { return m_size; }
    double duration() const override { return durationValue; }
    // Not numbered like a folder's category: a folder of category 1 makes video media, and such
    // media answers 2 here.
    int category() const override { return m_video ? 0x2 : 0x1; }
    bool isVideo() const override { return m_video; }
    void setTags(const MediaTags &tags) override
    {
        std::lock_guard lock(m_tagsMutex);
        m_tags = tags;
    }
    MediaTags tags() const override
    {
        std::lock_guard lock(m_tagsMutex);
        return m_tags;
    }

    IAsyncTaskPtr write(const QString &sourcePath, IAsyncTaskDelegate *delegate) override
    {
        // The task gets copies of what it needs instead of this, so a held write can outlive the
        // media object.
        auto store = m_store;
        const QString dest = m_path;
        // Measured when the write is asked for, not when it passes the gate. A source that does
        // not exist gives 0.
        const qint64 size = QFileInfo(sourcePath).size();
        return ThreadAsyncTask::run(
            [store, dest, size](const ThreadAsyncTask::Progress &progress) -> std::optional<int> {
                std::unique_lock lock(store->mutex);
                // Counted before waiting, so heldWrites sees a write stopped at the gate. With the
                // gate open, wait returns without releasing the mutex, and the count goes up and
                // down again unseen.
                ++store->writesWaiting;
                store->changed.notify_all();
                // The condition is checked again at each wake-up, since another write arriving
                // also signals and must not let this one through.
                store->changed.wait(lock, [&] { return !store->holdWrites; });
                --store->writesWaiting;
                // Progress is reported without the mutex, so a receiver that asks the device for a
                // file or for the held writes does not deadlock.
                lock.unlock();
                progress(50);
                lock.lock();
                if (!store->writeResult || *store->writeResult == 1) {
                    store->files.insert(dest, size);
                    store->writeOrder << dest;
                }
                return store->writeResult;
            },
            delegate);
    }

    double durationValue = 0;

private:
    std::shared_ptr<FakeDeviceStore> m_store;
    const qint64 m_id;
    const QString m_path;
    const qint64 m_size;
    const bool m_video;
    mutable std::mutex m_tagsMutex;
    MediaTags m_tags;
};

// A folder whose list has its own mutex, apart from the store's. Items added here are not files on
// the phone until they are written.
class FakeMediaFolder : public IMediaFolder
{
public:
    FakeMediaFolder(std::shared_ptr<FakeDeviceStore> store, QString path, int category)
        : m_store(std::move(store))
        , m_path(std::move(path))
        , m_category(category)
    {
    }
    QString title() const override { return QFileInfo(m_path).fileName(); }
    QString path() const override { return m_path; }
    int category() const override { return m_category; }
    QList<IMediaPtr> items() const override
    {
        std::lock_guard lock(m_mutex);
        return m_items;
    }
    IMediaPtr addByPath(const QString &devicePath) override
    {
        // New media has id 0 and size 0; only a folder of category 1 makes it a video.
        auto media = std::make_shared<FakeMedia>(m_store, 0, devicePath, 0, m_category == 1);
        std::lock_guard lock(m_mutex);
        m_items << media;
        return media;
    }
    IMediaPtr addByName(const QString &fileName, int) override
    {
        // "clip.mp4" in "/Media/Video" becomes "/Media/Video/clip.mp4". The number passed in is
        // ignored, and no lock is taken here because addByPath takes the non-recursive mutex
        // itself.
        return addByPath(m_path + QLatin1Char('/') + fileName);
    }
    // For media a test has built itself, with an id and size of its choice.
    void append(const IMediaPtr &media)
    {
        std::lock_guard lock(m_mutex);
        m_items << media;
    }

private:
    std::shared_ptr<FakeDeviceStore> m_store;
    const QString m_path;
    const int m_category;
    mutable std::mutex m_mutex;
    QList<IMediaPtr> m_items;
};

class FakeMediaManager : public IMediaManager
{
public:
    FakeMediaManager(std::shared_ptr<FakeDeviceStore> store, QString root, int category, int syncMethods)
        : m_store(std::move(store))
        , m_root(root)
        , m_syncMethods(syncMethods)
    {
        // One folder exists from the start and none is ever removed, which is what lets musics and
        // firstFolder take the first without checking.
        m_folders << std::make_shared<FakeMediaFolder>(m_store, root, category);
    }

    int syncState() const override { return m_syncState.load(); }
    IAsyncTaskPtr load() override
    {
        ++loadCount;
        // Set before the finished task is returned, so whoever reacts to that task already finds
        // the new state.
        m_syncState = 2;
        return ThreadAsyncTask::finished();
    }
    QList<IMediaFolderPtr> folders() const override
    {
        std::lock_guard lock(m_mutex);
        return {m_folders.begin(), m_folders.end()};
    }
    IMediaFolderPtr findByPath(const QString &devicePath) const override
    {
        std::lock_guard lock(m_mutex);
        for (const auto &folder : m_folders) {
            // Paths must match exactly: "/Media/Video/" does not find "/Media/Video". With
            // duplicates the earliest added folder wins.
            if (folder->path() == devicePath)
                return folder;
        }
        return nullptr;
    }
    IMediaFolderPtr addByPath(const QString &devicePath, int category) override
    {
        // Existing folders are not looked up, so adding the same path twice makes two folders.
        auto folder = std::make_shared<FakeMediaFolder>(m_store, devicePath, category);
        std::lock_guard lock(m_mutex);
        m_folders << folder;
        return folder;
    }
    IMediaFolderPtr musics() override
    {
        std::lock_guard lock(m_mutex);
        return m_folders.first();
    }
    std::shared_ptr<FakeMediaFolder> firstFolder() const
    {
        std::lock_guard lock(m_mutex);
        return m_folders.first();
    }
    int supportSyncMethods() const override { return m_syncMethods; }
    void beginTransaction() override { ++beginCount; }
    IAsyncTaskPtr commit() override
    {
        // The store's mutex, not the manager's, because writes append to the order under it. Two
        // writes, a commit, a third write and another commit leave 2 and 3 in commits.
        std::lock_guard lock(m_store->mutex);
        commits << m_store->writeOrder.size();
        return ThreadAsyncTask::finished();
    }

    std::atomic<int> loadCount {0};
    std::atomic<int> beginCount {0};
    QList<qsizetype> commits; // how many files had been written at each commit (store's mutex)

private:
    std::shared_ptr<FakeDeviceStore> m_store;
    const QString m_root;
    const int m_syncMethods;
    std::atomic<int> m_syncState {0};
    mutable std::mutex m_mutex;
    QList<std::shared_ptr<FakeMediaFolder>> m_folders;
};

class FakeMobileDevice : public IMobileDevice
{
public:
    // Only iOS gets a music root path and sync methods 4. Elsewhere the music root is empty, so
    // adding "a.mp3" by name there gives "/a.mp3".
    FakeMobileDevice(int platform, QString name, QString serial, QString version = QStringLiteral("11"))
        : store(std::make_shared<FakeDeviceStore>())
        , music(std::make_shared<FakeMediaManager>(store, platform == iOS ? QStringLiteral("/Media/Music") : QString(),
                                                   0, platform == iOS ? 4 : 0))
        , video(std::make_shared<FakeMediaManager>(store, QStringLiteral("/Media/Video"), 1, 0))
        , photo(std::make_shared<FakeMediaManager>(store, QStringLiteral("/DCIM/100APPLE"), 2, 0))
        , m_platform(platform)
    {
        m_info.displayName = std::move(name);
        m_info.serialNumber = std::move(serial);
        m_info.OSPlatform = platform;
        m_info.OSVersion = std::move(version);
        m_info.brand = QStringLiteral("Fake");
        DeviceStorage card;
        card.total = 4'000'000'000;
        // Leaves 3,000,000,000 of the total unused; a test needing a full phone replaces this
        // through setStorage.
        card.used = 1'000'000'000;
        card.StoreMediumrootPath = QStringLiteral("/storage/emulated/0");
        m_storage.card = card;
    }

    int OSPlatform() const override { return m_platform; }
    int connectPrepareCheck() const override { return prepareCheck.load(); }
    bool isiPodDevice() const override { return iPod; }
    void connect() override
    {
        ++connectCount;
        // The status is set before the delegates are told, so one that reads it in the callback
        // finds the outcome. They are told the same way whichever outcome the test chose.
        setConnectionStatus(connectOutcome.load());
        notifyDelegate([this](IMobileDeviceDelegate &delegate) { delegate.mobileDeviceEndConnected(*this); });
    }
    void cancelConnect() override { ++cancelCount; }
    void waitReady(std::function<bool()> handler) override
    {
        std::lock_guard lock(m_mutex);
        // One handler is kept: a later call replaces it, and nothing runs until becomeReady.
        readyHandler = std::move(handler);
    }
    // The phone now trusts the computer: a waiting handler runs.
    void becomeReady()
    {
        std::function<bool()> handler;
        {
            std::lock_guard lock(m_mutex);
            // Copied so that it runs without the mutex, as a handler may call waitReady or
            // deviceInfo, which lock it. The handler stays stored, so another becomeReady runs it
            // again.
            handler = readyHandler;
        }
        if (handler)
            handler();
    }

    DeviceInfo deviceInfo() const override
    {
        std::lock_guard lock(m_mutex);
        return m_info;
    }
    void setDisplayName(const QString &name)
    {
        std::lock_guard lock(m_mutex);
        m_info.displayName = name;
    }
    DeviceStorageInfos deviceStorageInfos() const override
    {
        std::lock_guard lock(m_mutex);
        return m_storage;
    }
    void setStorage(const DeviceStorageInfos &storage)
    {
        std::lock_guard lock(m_mutex);
        m_storage = storage;
    }

    IMediaManagerPtr musicManager() override { return music; }
    IMediaManagerPtr videoManager() override { return video; }
    IMediaManagerPtr photoManager() override { return photo; }

    IAsyncTaskPtr readFile(const QString &devicePath, const QString &localPath, IAsyncTaskDelegate *delegate) override
    {
        // This copy hides the member of the same name, so the task holds the store and not the
        // device.
        auto store = this->store;
        return ThreadAsyncTask::run(
            [store, devicePath, localPath](const ThreadAsyncTask::Progress &) -> std::optional<int> {
                std::lock_guard lock(store->mutex);
                if (!store->files.contains(devicePath))
                    return 0;
                QFile out(localPath);
                if (!out.open(QIODevice::WriteOnly))
                    return 0;
                // The content is made up from the recorded size: a size of 3 gives "xxx". The
                // bytes are built in memory, so the size must fit an int.
                out.write(QByteArray(int(store->files.value(devicePath)), 'x'));
                return std::nullopt;
            },
            delegate);
    }
    std::optional<qint64> getFileInfo(const QString &devicePath) override
    {
        std::lock_guard lock(store->mutex);
        if (!store->files.contains(devicePath))
            return std::nullopt;
        return store->files.value(devicePath);
    }
    QString pipeExecuteCmd(const QStringList &arguments) override
    {
        std::lock_guard lock(m_mutex);
        commands << arguments.join(QLatin1Char(' '));
        // Answers are found by the arguments joined with single spaces: {"shell", "ls"} looks up
        // "shell ls". A command without an answer gives an empty string.
        return shellAnswers.value(arguments.join(QLatin1Char(' ')));
    }

    void holdWrites()
    {
        std::lock_guard lock(store->mutex);
        // Stops writes that reach the gate from now on; one already past it goes on to its end.
        store->holdWrites = true;
    }
    void releaseWrites()
    {
        {
            std::lock_guard lock(store->mutex);
            store->holdWrites = false;
        }
        // Without this signal the held writes would sleep on although the flag is cleared. It
        // wakes them all, since several may be waiting.
        store->changed.notify_all();
    }
    // How many writes are held at their start (poll it with QTest::qWaitFor: conversions need the
    // main thread's events while writes are held).
    int heldWrites() const
    {
        std::lock_guard lock(store->mutex);
        return store->writesWaiting;
    }
    QStringList writtenPaths() const
    {
        std::lock_guard lock(store->mutex);
        return store->writeOrder;
    }

    // Must stay declared before the three managers: members are initialised in this order and the
    // managers copy this pointer.
    std::shared_ptr<FakeDeviceStore> store;
    std::shared_ptr<FakeMediaManager> music;
    std::shared_ptr<FakeMediaManager> video;
    std::shared_ptr<FakeMediaManager> photo;
    std::atomic<int> connectOutcome {Connected};
    std::atomic<int> prepareCheck {15};
    std::atomic<int> connectCount {0};
    std::atomic<int> cancelCount {0};
    bool iPod = false;
    QMap<QString, QString> shellAnswers; // command line -> output
    QStringList commands;

private:
    const int m_platform;
    mutable std::mutex m_mutex;
    DeviceInfo m_info;
    DeviceStorageInfos m_storage;
    std::function<bool()> readyHandler;
};

// Plugs and unplugs fake devices into a hub.
class FakeDeviceBackend : public DeviceBackend
{
public:
    int platformMask() const override { return 3; }
    void start(DeviceEvent arrived, DeviceEvent removed) override
    {
        m_arrived = std::move(arrived);
        m_removed = std::move(removed);
    }
    void stop() override { }
    void plug(const IMobileDevicePtr &device)
    {
        // Before start there is no callback, and plugging does nothing.
        if (m_arrived)
            m_arrived(device);
    }
    void unplug(const IMobileDevicePtr &device)
    {
        if (m_removed)
            m_removed(device);
    }

private:
    DeviceEvent m_arrived;
    DeviceEvent m_removed;
};
