#pragma once

#include "AVCHDFolderDelegate.h"
#include "CameraDataSource.h"
#include "CameraDataSourceDelegate.h"
#include "CameraVideoSearch.h"
#include "DiskItemDelegate.h"
#include "DiskListenerDelegate.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class AVCHDDiskFilter;
class CameraDeviceManagerDelegate;
class CameraShowInfoDelegate;
class DiskListener;
class VolumeSource;

// The one shared entry point for camcorder sources: camcorder volumes and camcorder folders the user
// brings in are searched for clips, probed one source at a time and offered to the import windows.
//
// It owns a volume listener with a camcorder filter (started at creation, so camcorder volumes are
// watched from the first use on), searches each new camcorder volume on the listener thread and each
// folder on the global queue, and keeps the sources in a CameraDataSource. Everything it tells its
// delegates happens on the main thread. Create and use it on the main thread.
//
// A camcorder volume is announced once its clips are there and nothing is writing them: one found
// without clips, or with clips written a moment ago, is searched again every half second until its
// clips have stayed the same for two seconds (and is given up after a minute in which nothing changed
// on it). A card that is filled just after it was mounted therefore opens with all its clips, never
// with a part of them or none.
class CameraDeviceManager : public QObject,
                            private DiskListenerDelegate,
                            private DiskItemDelegate,
                            private AVCHDFolderDelegate,
                            private CameraDataSourceDelegate
{
    Q_OBJECT
public:
    // The shared manager, over the machine's volumes; created on first use.
    static CameraDeviceManager &sharedCameraDeviceManager();
    // Replaces the shared manager (tests); null returns to a fresh real one on next use.
    static void setSharedCameraDeviceManager(std::unique_ptr<CameraDeviceManager> manager);
    // Whether the shared manager exists yet (its volume watching runs from its creation on).
    static bool sharedExists();
    // Starts the shared manager, and with it the watching of camcorder volumes, without holding up
    // the main thread: the system's volume source is made on a worker thread, the manager from it on
    // the main thread. ready then runs with the manager (at once when it already exists). Call on the
    // main thread, at start-up.
    static void startSharedCameraDeviceManager(std::function<void(CameraDeviceManager &)> ready = {});

    explicit CameraDeviceManager(std::unique_ptr<VolumeSource> volumes, QObject *parent = nullptr);
    ~CameraDeviceManager() override;

    // True when the path is an existing folder that holds a camcorder tree: its own name is "AVCHD",
    // or an entry of it, or an entry of one of its entries, is named so (case-insensitive). Two
    // levels deep and no further. It reads the disk; it needs no manager (a drag test asks it).
    static bool isAVCHDFolder(const QString &path);
    // Starts the clip search of a camcorder folder the user brought in.
    void addAVCHDFolder(const QString &path);
    // Takes a folder's source out of the lists.
    void deleteAVCHDFolder(const QString &path);

    // Delegates are not owned; a delegate removes itself before it goes away.
    void addDelegate(CameraDeviceManagerDelegate *delegate);
    void deleteDelegate(CameraDeviceManagerDelegate *delegate);
    CameraShowInfoDelegate *showInfoDelegate() const { return m_showInfoDelegate; }
    void setShowInfoDelegate(CameraShowInfoDelegate *delegate) { m_showInfoDelegate = delegate; }

    int cameraMediaItemCount() const;
    CameraMediaItemPtr cameraMediaItemAtIndex(int index) const;
    void cancelLoadCameraMediaVideo();
    void showCameraInfoForID(const QString &serialNumber);

    // Keeps an object that serves this manager to other parts (the widget toolkit's view of the
    // cameras) for as long as the manager lives. Companions are destroyed first when the manager goes,
    // while they can still remove themselves from it.
    void keepCompanion(std::unique_ptr<QObject> companion) { m_companions.push_back(std::move(companion)); }

    CameraDataSource &dataSource() { return m_dataSource; }
    DiskListener &listener() { return *m_listener; }
    // The most recent folder brought in.
    AVCHDFolderPtr folder() const { return m_folder; }

private:
    // DiskListenerDelegate (from the filter, on the listener thread)
    void didAddDisk(const DiskItemPtr &item) override;
    void didRemoveDisk(const DiskItemPtr &item) override;
    void didUpdateDisk(const DiskItemPtr &item) override;
    // DiskItemDelegate, AVCHDFolderDelegate (main thread)
    void requestLoadDiveceVideo(const DiskItemPtr &item) override;
    void searchLoadDiveceVideo(const AVCHDFolderPtr &folder) override;
    // CameraDataSourceDelegate (main thread)
    void cameraDataSourceAddItem(const CameraMediaItemPtr &source) override;
    void cameraDataSourceDeleteItem(const CameraMediaItemPtr &source) override;
    void notifyUpdataThumbnail(const CameraMediaItemPtr &source, const IM_MediaItemPtr &item) override;
    void notifyCancelCameraLoading() override;

    // A camcorder volume whose clips are not settled yet (listener thread).
    struct UnsettledVolume
    {
        DiskItemPtr item;
        CameraVideoSearch::ClipSettling settling;
        QDeadlineTimer patience;
    };
    // Searches the volume; announces it when its clips are settled, else follows it up.
    void searchVolume(const DiskItemPtr &item);
    void followUpVolumes();

    static void installShared(std::unique_ptr<VolumeSource> volumes);
    // Runs fn on the main thread while this manager still exists.
    void onMainThread(std::function<void(CameraDeviceManager &)> fn);
    template<typename Fn> void tellDelegates(Fn fn);

    std::unique_ptr<VolumeSource> m_volumes;
    std::unique_ptr<DiskListener> m_listener;
    std::unique_ptr<AVCHDDiskFilter> m_filter;
    CameraDataSource m_dataSource;
    AVCHDFolderPtr m_folder;
    std::vector<CameraDeviceManagerDelegate *> m_delegates;
    CameraShowInfoDelegate *m_showInfoDelegate = nullptr;
    std::vector<std::unique_ptr<QObject>> m_companions;
    // Touched on the listener thread only.
    std::vector<UnsettledVolume> m_unsettled;
    bool m_followUpScheduled = false;
};
