/*
 * Runs one worker pass over the ticked videos: each copy is held, made and checked, a thumbnail is
 * asked for if it is not empty, then the copies go to the shared loader in one call and the worker
 * sleeps until the loader answers, time runs out or a cancel comes. Listener calls and the answers
 * of the loader and the thumbnail center run on the main thread. The mutex and m_changed link
 * loaderEnded and cancel to the waiting worker. A thumbnail can arrive before or after its item is
 * loaded, so loaderEnded and thumbnailEnded both fetch pictures.
 */
#include "DeviceMediaExport.h"

#include "DeviceImportCopies.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "MainThread.h"
#include "OwnImage.h"
#include "ThumbnailCenter.h"

#include <QFileInfo>
#include <QImage>

#include <thread>

namespace {

// The last tenth leaves room for the wait: with 4 files handed over, each has 0.225 and the last
// starts at 0.675; the longest wait (41 steps, percent 131) puts the bar at 0.675 + 0.225 x 1.31,
// about 0.97, still below 1.
constexpr float kCopyShare = 0.9f;
constexpr int kWaitSecondsPerFile = 10;
constexpr int kAndroidCreepLimit = 90;
constexpr std::chrono::milliseconds kLoaderBusyStep {500};
const QSize kExportThumbnailSize {240, 135};

} // namespace

// The loader and the thumbnail center call back on the main thread into this object; it forwards to
// the export while the export exists.
class DeviceMediaExport::Receiver : public ZQMediaLoaderDelegate, public ThumbnailTarget
{
public:
    explicit Receiver(DeviceMediaExport &owner)
        : m_owner(owner)
    {
    }
    void mediaLoaderDidEndLoad(ZQMediaLoader &, const QVariantMap &userInfo) override { m_owner.loaderEnded(userInfo); }
    void onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int) override
    {
        m_owner.thumbnailEnded(mediaPath, thumbnailTime);
    }

private:
    DeviceMediaExport &m_owner;
};

std::shared_ptr<DeviceMediaExport> DeviceMediaExport::create(ZQMobileDeviceItemPtr device, Listener listener)
{
    // std::make_shared cannot reach the private constructor. A shared pointer must own the object,
    // since start() calls shared_from_this().
    return std::shared_ptr<DeviceMediaExport>(new DeviceMediaExport(std::move(device), std::move(listener)));
}

DeviceMediaExport::DeviceMediaExport(ZQMobileDeviceItemPtr device, Listener listener)
    : m_device(std::move(device))
    , m_listener(std::move(listener))
    , m_receiver(std::make_unique<Receiver>(*this))
{
}

DeviceMediaExport::~DeviceMediaExport() = default;

void DeviceMediaExport::start()
{
    m_isCancelLoad = false;
    m_loadedCount = 0;
    m_loadEnded = false;
    std::shared_ptr<DeviceMediaExport> self = shared_from_this();
    GlobalQueue::async([self]() mutable {
        self->run();
        // The loader and the thumbnail center reach the receiver on the main thread: let it go there.
        dispatchOnMainThread([last = std::move(self)] {});
    });
}

void DeviceMediaExport::cancel()
{
    {
        // Set under the mutex, so that the worker in waitForLoader cannot miss it between testing
        // its condition and going to sleep.
        std::lock_guard lock(m_mutex);
        m_isCancelLoad = true;
    }
    m_changed.notify_all();
}

QVariantList DeviceMediaExport::loadFailedFiles() const
{
    std::lock_guard lock(m_mutex);
    return m_loadFailedFiles;
}

std::optional<double> DeviceMediaExport::barProgressFor(int percent, double currentBar) const
{
    if (percent <= 0 && currentBar <= percent)
        return std::nullopt;
    // With 4 files the third one starts at 0.45, so 50 % of it gives 0.45 + 0.225 x 0.5 = 0.5625.
    const double bar = double(m_curProgress.load()) + double(m_deltaProgress.load()) * percent / 100.0;
    // The wait for the loader counts 90 + n of the last file's share, after a tick may have shown its
    // copy's 100 %: the bar stays rather than going back.
    if (bar < currentBar)
        return std::nullopt;
    return bar;
}

std::optional<int> DeviceMediaExport::tickExportProgress()
{
    ZQMediaNode *node = m_curExportNode.load();
    if (!node)
        return std::nullopt;
    // The percent is kept in the node itself, so each tick builds on the last one. It stops at 90,
    // where the wait's 90 + n carries on.
    if (m_device && m_device->platform() == IMobileDevice::Android && node->exportProgress() < kAndroidCreepLimit)
        node->setExportProgress(node->exportProgress() + 1);
    return node->exportProgress();
}

void DeviceMediaExport::run()
{
    std::weak_ptr<DeviceMediaExport> weak = weak_from_this();
    const ZQMediaListNodePtr album = m_device ? m_device->cameraVideoNode() : nullptr;
    QList<ZQMediaNodePtr> files;
    if (album) {
        for (const ZQMediaNodePtr &node : album->mediaItems) {
            if (node && node->isSelected())
                files << node;
        }
    }
    // m_curExportNode is a raw pointer into these nodes and is read by the timer's tick, so the
    // export has to own them.
    m_files = files;
    const int count = int(files.size());
    IM_Logger::info(QStringLiteral("exportDeviceMedia:%1").arg(count));
    m_deltaProgress = count > 0 ? kCopyShare / float(count) : 0.0f;

    QStringList toLoad;
    for (int i = 0; i < count && !m_isCancelLoad; ++i) {
        ZQMediaNode &node = *files.at(i);
        const QString devicePath = node.devicePath();
        // The file's base on the bar and the file whose percent the timer reads change together, on the
        // main thread where the timer reads them: switched apart, a tick in between would put the last
        // file's 100 % on the next file's base and the bar would jump ahead, then back.
        dispatchOnMainThreadBlocking([weak, &node, i, count, devicePath] {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_curProgress = float(i) * self->m_deltaProgress.load();
            self->m_curExportNode = &node;
            if (self->m_listener.fileStarted)
                self->m_listener.fileStarted(i, count, devicePath);
        });
        const QString local = node.localPath();
        // Held before it is made: the copy lives while the import or an item loaded from it uses it.
        if (DeviceImportCopies::Hold hold = DeviceImportCopies::hold(local)) {
            std::lock_guard lock(m_mutex);
            m_copyHolds.insert(local, hold);
        }
        // m_device is not null here: without a device there is no album, and the loop has no
        // files.
        m_device->downloadMediaFile(node);
        // Success is judged by the file at the local path, not by an answer of the copy. A node
        // without one is not counted in what the wait expects.
        if (local.isEmpty() || !QFileInfo(local).isFile())
            continue;
        toLoad << local;
        if (QFileInfo(local).size() > 0) {
            dispatchOnMainThread([weak, local] {
                if (auto self = weak.lock())
                    ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(local, self->m_receiver.get(),
                                                                                     kExportThumbnailSize);
            });
        }
    }
    // From here tickExportProgress answers nullopt, and the percents come from waitForLoader
    // instead.
    m_curExportNode = nullptr;

    if (!toLoad.isEmpty() && !m_isCancelLoad) {
        // The loader is shared, so another load may be running. Its state is asked again after
        // each 500 ms pause, and a cancel ends the polling.
        while (loaderBusy() && !m_isCancelLoad)
            std::this_thread::sleep_for(kLoaderBusyStep);
        dispatchOnMainThreadBlocking([weak, toLoad] {
            // The cancel flag is tested again on the main thread, because a cancel may have come
            // after the loop above.
            if (auto self = weak.lock(); self && !self->m_isCancelLoad)
                self->m_request = ZQMediaLoader::defaultMediaLoader().loadFiles(toLoad, ZQMediaLoader::LoadMediaFiles,
                                                                                self->m_receiver.get());
        });
    }
    // With 0 files handed over, after a cancel or when no copy was made, the wait returns at once.
    waitForLoader(m_isCancelLoad ? 0 : int(toLoad.size()));
    if (m_isCancelLoad) {
        dispatchOnMainThread([weak] {
            auto self = weak.lock();
            if (self && self->m_request)
                ZQMediaLoader::defaultMediaLoader().cancelLoad(*self->m_request);
        });
        return;
    }
    // Also reached with no ticked file and when the wait ran out of time, so the listener can find
    // items() empty.
    dispatchOnMainThreadBlocking([weak] {
        if (auto self = weak.lock(); self && self->m_listener.finished)
            self->m_listener.finished();
    });
}

DeviceImportCopies::Hold DeviceMediaExport::copyHold(const QString &path) const
{
    std::lock_guard lock(m_mutex);
    return m_copyHolds.value(path);
}

bool DeviceMediaExport::loaderBusy()
{
    bool busy = false;
    // The call blocks until the lambda has run, which is what keeps the reference to the local
    // valid.
    dispatchOnMainThreadBlocking([&busy] { busy = ZQMediaLoader::defaultMediaLoader().mediaLoadState() == 1; });
    return busy;
}

void DeviceMediaExport::waitForLoader(int handed)
{
    std::weak_ptr<DeviceMediaExport> weak = weak_from_this();
    int seconds = 0;
    std::unique_lock lock(m_mutex);
    while (handed > 0 && !m_loadEnded && m_loadedCount + int(m_loadFailedFiles.size()) < handed) {
        if (m_isCancelLoad)
            return;
        // True means the load ended or was cancelled, and the loop's own tests decide which; false
        // means a full step passed without an answer.
        if (m_changed.wait_for(lock, m_waitStep, [this] { return m_loadEnded.load() || m_isCancelLoad.load(); }))
            continue;
        ++seconds;
        const int percent = 90 + seconds;
        // The main thread takes this mutex in loaderEnded and copyHold. Blocking on it with the
        // lock held would deadlock.
        lock.unlock();
        dispatchOnMainThreadBlocking([weak, percent] {
            if (auto self = weak.lock(); self && self->m_listener.progress)
                self->m_listener.progress(percent);
        });
        lock.lock();
        // With 3 files the wait goes on through second 30 and gives up at second 31, after
        // reporting 121.
        if (seconds > kWaitSecondsPerFile * handed) {
            IM_Logger::info(QStringLiteral("exportDeviceMedia: the loader did not answer in time"));
            return;
        }
    }
}

void DeviceMediaExport::loaderEnded(const QVariantMap &userInfo)
{
    // The load has answered, so a cancel handled after this finds no request to cancel.
    m_request.reset();
    const IM_MediaItemList loaded = ZQMediaLoader::loadedItems(userInfo);
    ThumbnailCenter &thumbnails = ThumbnailCenter::defaultThumbnailCenter();
    for (const IM_MediaItemPtr &item : loaded) {
        if (const DeviceImportCopies::Hold hold = copyHold(item->mediaPath()))
            item->setValue(DeviceImportCopies::itemKey(), QVariant::fromValue(hold));
        // Takes a picture that was ready before the item was loaded; one that comes later is set
        // by thumbnailEnded.
        const QString picture = thumbnails.pickThumbnailWithMediaPath(item->mediaPath(), -1, -1);
        if (const QImage image = OwnImage::read(picture); !image.isNull())
            item->setImage(image);
        m_addMediaArray << item;
    }
    IM_Logger::info(
        QStringLiteral("mediaLoaderDidEndLoad _addMediaArray:%1..............").arg(m_addMediaArray.size()));
    {
        std::lock_guard lock(m_mutex);
        m_loadedCount = int(loaded.size());
        m_loadFailedFiles = userInfo.value(ZQMediaLoaderKeys::FailLoadFilesKey).toList();
        // Set after the items, the count and the failures are stored, so a worker woken by it
        // reports finished with the outcome complete.
        m_loadEnded = true;
    }
    m_changed.notify_all();
}

void DeviceMediaExport::thumbnailEnded(const QString &path, double time)
{
    // Finds nothing while the item is still loading; loaderEnded then looks for the picture
    // itself.
    for (const IM_MediaItemPtr &item : std::as_const(m_addMediaArray)) {
        if (item->mediaPath() != path)
            continue;
        const QString picture = ThumbnailCenter::defaultThumbnailCenter().pickThumbnailWithMediaPath(path, time, -1);
        if (const QImage image = OwnImage::read(picture); !image.isNull()) {
            item->setThumbnailPath(picture);
            item->setImage(image);
        }
        return;
    }
}
