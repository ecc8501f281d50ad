#pragma once

#include "CameraDeviceManager.h"
#include "ThumbnailCenter.h"
#include "VolumeSource.h"
#include "ZQMediaLoader.h"

#include <QHash>
#include <QTimer>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Shared by the volume, camera and DVD tests: a volume source the test drives, a thumbnail center
// that records requests, and small helpers.
namespace CameraTestSupport {

// A volume source whose list the test sets.
class FakeVolumeSource : public VolumeSource
{
public:
    void set(const QList<VolumeInfo> &volumes) { publish(volumes); }
    int startCount = 0;

protected:
    void startWatching() override { ++startCount; }
};

// Records the thumbnail requests; makes no pictures.
class FakeThumbnailCenter : public ThumbnailCenter
{
public:
    QStringList requested;
    QList<QSize> sizes;
    void thumbnailWithMediaPath(const QString &mediaPath, ThumbnailTarget *, const QSize &picSize) override
    {
        requested << mediaPath;
        sizes << picSize;
    }
    void thumbnailWithMediaPathLevel(const QString &, ThumbnailTarget *, int, double) override { }
    void thumbnailWithDVDPath(const QString &, ThumbnailTarget *, double, int, int) override { }
    QString pickThumbnailWithMediaPath(const QString &mediaPath, double, int) override
    {
        return pictures.value(mediaPath);
    }
    QHash<QString, QString> pictures; // media path -> picture file
};

// A loader the test drives by hand: requests wait until the test starts and finishes them. A
// cancelled request ends (with "isCancel") from the event loop, like the real loader's.
class ManualMediaLoader : public ZQMediaLoader
{
public:
    struct Request
    {
        RequestId id = 0;
        QStringList paths;
        ZQMediaLoaderDelegate *delegate = nullptr;
        std::weak_ptr<const void> alive;
        bool cancelled = false;
        bool ended = false;
    };
    std::vector<Request> requests;
    int cancelAllCalls = 0;

    int mediaLoadState() const override
    {
        for (const Request &r : requests) {
            if (!r.ended)
                return 1;
        }
        return 0;
    }
    using ZQMediaLoader::loadFiles;
    RequestId loadFiles(const QVariantList &files, int, ZQMediaLoaderDelegate *delegate) override
    {
        Request r;
        r.id = RequestId(requests.size() + 1);
        for (const QVariant &f : files)
            r.paths << pathOfFile(f);
        r.delegate = delegate;
        if (delegate)
            r.alive = delegate->lifetimeToken();
        requests.push_back(r);
        return r.id;
    }
    RequestId loadDVD(const QString &path, ZQMediaLoaderDelegate *delegate) override
    {
        return loadFiles(QVariantList {path}, 0, delegate);
    }
    void cancelLoads() override
    {
        ++cancelAllCalls;
        for (const Request &r : requests)
            cancelLoad(r.id);
    }
    void cancelLoad(RequestId id) override
    {
        Request &r = requests.at(id - 1);
        if (r.ended || r.cancelled)
            return;
        r.cancelled = true;
        QTimer::singleShot(0, &m_context, [this, id] { end(id, {}); });
    }
    void setPerFileTimeLimit(std::chrono::milliseconds) override { }
    std::chrono::milliseconds perFileTimeLimit() const override { return std::chrono::milliseconds(30000); }

    // The start callbacks: the load, then each file.
    void start(RequestId id)
    {
        Request &r = requests.at(id - 1);
        if (auto *d = delegateOf(r))
            d->mediaLoaderDidStartLoad(*this, {});
        for (const QString &path : r.paths) {
            if (auto *d = delegateOf(r))
                d->mediaLoaderDidStartLoadFile(*this, {{ZQMediaLoaderKeys::CurrentFileKey, path}});
        }
    }
    void end(RequestId id, const IM_MediaItemList &items)
    {
        Request &r = requests.at(id - 1);
        if (r.ended)
            return;
        r.ended = true;
        const QVariantMap info {{ZQMediaLoaderKeys::LoadedItemsKey, QVariant::fromValue(items)},
                                {ZQMediaLoaderKeys::IsCancelKey, r.cancelled}};
        if (auto *d = delegateOf(r))
            d->mediaLoaderDidEndLoad(*this, info);
    }

private:
    static ZQMediaLoaderDelegate *delegateOf(const Request &r)
    {
        return r.delegate && !r.alive.expired() ? r.delegate : nullptr;
    }
    QObject m_context;
};

// Runs the event loop until pred holds or the time is up; answers pred.
inline bool waitUntil(const std::function<bool()> &pred, int milliseconds = 10000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Creates the files (relative paths, folders made as needed) under root; a path ending in "/" is a folder.
inline void makeTree(const QString &root, const QStringList &paths)
{
    for (const QString &relative : paths) {
        const QString path = QDir(root).filePath(relative);
        if (relative.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
}

inline VolumeInfo volume(const QString &id, const QString &mountPath, const QString &device = {})
{
    VolumeInfo v;
    v.id = id;
    v.device = device.isEmpty() ? QStringLiteral("/dev/") + id : device;
    v.mountPath = mountPath;
    v.volumeName = QFileInfo(mountPath).fileName();
    v.vendor = QStringLiteral("Camco");
    v.model = QStringLiteral("HD-1");
    return v;
}

// A camera manager over fakes: a hand-driven loader and a recording thumbnail center, installed as
// the shared ones while it lives, and a volume list the test sets.
struct FakeCameraWorld
{
    ManualMediaLoader *loader = nullptr;
    FakeThumbnailCenter *thumbnails = nullptr;
    FakeVolumeSource *volumes = nullptr;
    std::unique_ptr<CameraDeviceManager> manager;

    // present: the volumes the source knows before the manager starts (cards plugged in at start-up).
    explicit FakeCameraWorld(const QList<VolumeInfo> &present = {})
    {
        auto fakeLoader = std::make_unique<ManualMediaLoader>();
        loader = fakeLoader.get();
        ZQMediaLoader::setDefaultMediaLoader(std::move(fakeLoader));
        auto fakeThumbnails = std::make_unique<FakeThumbnailCenter>();
        thumbnails = fakeThumbnails.get();
        ThumbnailCenter::setDefaultThumbnailCenter(std::move(fakeThumbnails));
        auto source = std::make_unique<FakeVolumeSource>();
        volumes = source.get();
        source->set(present);
        manager = std::make_unique<CameraDeviceManager>(std::move(source));
    }
    ~FakeCameraWorld()
    {
        manager.reset();
        ZQMediaLoader::setDefaultMediaLoader(nullptr);
        ThumbnailCenter::setDefaultThumbnailCenter(nullptr);
    }
    FakeCameraWorld(const FakeCameraWorld &) = delete;
    FakeCameraWorld &operator=(const FakeCameraWorld &) = delete;
};

} // namespace CameraTestSupport
