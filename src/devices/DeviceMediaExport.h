#pragma once

#include "DeviceImportCopies.h"
#include "IM_MediaItem.h"
#include "ThumbnailTarget.h"
#include "ZQMediaLoader.h"
#include "ZQMobileDeviceItem.h"

#include <QHash>
#include <QVariantList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Brings the ticked videos of a phone's "Movies" album to this computer and loads them as media items:
// each file is copied (the phone's own copy, blocking, on a worker), a thumbnail of each copy is asked
// for, then the shared media loader loads the copies and the worker waits for its answer (at most
// 10 s per file, reporting 90 + n each second n). Files that could not be copied are left out.
//
// Progress follows the share of the bar per file: 0.9 / count; file i starts at i x that share, and a
// percent p of the current file puts the bar at start + share x p / 100.
//
// Each copy lives while the export or an item loaded from it lives (DeviceImportCopies): copies that
// did not load, or of an export cancelled, go with the export.
//
// The listener hears everything on the main thread. Cancelling stops before the hand-over: the
// copies under way end in the background and the load this export started is cancelled. The export
// keeps itself alive while its worker runs; its owner may drop it at any time.
class DeviceMediaExport : public std::enable_shared_from_this<DeviceMediaExport>
{
public:
    struct Listener
    {
        // A file's copy begins (index from 0).
        std::function<void(int index, int count, const QString &devicePath)> fileStarted;
        // A percent of the current file's share (90 + n while waiting for the loader).
        std::function<void(int percent)> progress;
        // The work ended (not after a cancel): items() and loadFailedFiles() hold the outcome.
        std::function<void()> finished;
    };

    static std::shared_ptr<DeviceMediaExport> create(ZQMobileDeviceItemPtr device, Listener listener);
    ~DeviceMediaExport();
    DeviceMediaExport(const DeviceMediaExport &) = delete;
    DeviceMediaExport &operator=(const DeviceMediaExport &) = delete;

    // Starts the work on the global queue (main thread).
    void start();
    void cancel();
    bool isCancelLoad() const { return m_isCancelLoad.load(); }

    // The bar position for a percent of the current file, or nullopt when it stays as it is (a percent
    // of 0 or less while the bar is not above it, or a place below the bar: the bar never goes back).
    std::optional<double> barProgressFor(int percent, double currentBar) const;
    // The timer's step while copying: the percent to show for the file being copied, or nullopt when
    // no file is being copied. An Android copy reports no progress, so its percent creeps by 1 up to 90.
    std::optional<int> tickExportProgress();

    float deltaProgress() const { return m_deltaProgress.load(); }
    float curProgress() const { return m_curProgress.load(); }
    int loadedCount() const { return m_loadedCount.load(); }
    QVariantList loadFailedFiles() const;
    // The loaded items (main thread).
    IM_MediaItemList items() const { return m_addMediaArray; }

    // Tests: the length of one waiting step (1 s).
    void setWaitStepForTesting(std::chrono::milliseconds step) { m_waitStep = step; }

private:
    class Receiver;
    DeviceMediaExport(ZQMobileDeviceItemPtr device, Listener listener);
    void run();
    bool loaderBusy();
    void waitForLoader(int handed);
    void loaderEnded(const QVariantMap &userInfo);
    void thumbnailEnded(const QString &path, double time);
    DeviceImportCopies::Hold copyHold(const QString &path) const;

    const ZQMobileDeviceItemPtr m_device;
    const Listener m_listener;
    std::unique_ptr<Receiver> m_receiver; // loader delegate and thumbnail target (main thread)
    std::atomic<bool> m_isCancelLoad {false};
    std::atomic<int> m_loadedCount {0};
    std::atomic<float> m_deltaProgress {0};
    // The current file's base on the bar and the file itself: switched together on the main thread.
    std::atomic<float> m_curProgress {0};
    std::atomic<ZQMediaNode *> m_curExportNode {nullptr};
    std::atomic<bool> m_loadEnded {false};
    std::optional<ZQMediaLoader::RequestId> m_request; // main thread
    IM_MediaItemList m_addMediaArray; // main thread
    mutable std::mutex m_mutex; // guards m_loadFailedFiles and m_copyHolds; with m_changed, the wait
    std::condition_variable m_changed;
    QVariantList m_loadFailedFiles;
    // The copies this export made, held while it lives; each item loaded from one holds it too.
    QHash<QString, DeviceImportCopies::Hold> m_copyHolds;
    std::chrono::milliseconds m_waitStep {1000};
    // The nodes being worked on stay alive with the export.
    QList<ZQMediaNodePtr> m_files;
};
