#pragma once

#include "AVCHDFolder.h"
#include "DiskItem.h"
#include "cameraMediaItem.h"
#include "cameraMediaItemDelegate.h"

#include <QList>

class CameraDataSourceDelegate;

// The camera sources: those waiting for (or in) loading, in arrival order, and those loaded, in
// order of completion. One source loads at a time; when it ends, or when the loading one goes away,
// the next waiting one starts. Used on the main thread.
class CameraDataSource : public cameraMediaItemDelegate
{
public:
    CameraDataSource() = default;
    ~CameraDataSource() override;
    CameraDataSource(const CameraDataSource &) = delete;
    CameraDataSource &operator=(const CameraDataSource &) = delete;

    CameraDataSourceDelegate *delegate() const { return m_delegate; }
    void setDelegate(CameraDataSourceDelegate *delegate) { m_delegate = delegate; }

    // A camcorder volume whose search found videos.
    void addDiskNotification(const DiskItemPtr &disk);
    // A camcorder folder whose search found videos; a folder already loaded is shown again.
    void addAVCHDNotification(const AVCHDFolderPtr &folder);
    // A volume went away (by its identity, the mount path it had).
    void removeDiskNotification(const QString &serialNumber);
    // A folder is taken out (by its path).
    void deleteAVCHDNotification(const QString &serialNumber);
    void updateDiskNotification();

    // Starts the first waiting source unless one is loading.
    void selectDiveceVideoLoad();
    // Cancels every waiting source and starts nothing.
    void cancelLoadCameraMediaVideo();

    // Loaded plus waiting sources; the index counts the loaded ones first.
    int cameraMediaItemCount() const;
    CameraMediaItemPtr cameraMediaItemAtIndex(int index) const;
    // The first loaded source with that identity.
    CameraMediaItemPtr _isExistCameraMediaItemArr(const QString &serialNumber) const;
    QList<CameraMediaItemPtr> waitingSources() const { return m_waiting; }
    QList<CameraMediaItemPtr> loadedSources() const { return m_loaded; }

    // cameraMediaItemDelegate
    void notifyLoadVideoEnd(const CameraMediaItemPtr &source) override;
    void notifyUpdataThumbnail(const CameraMediaItemPtr &source, const IM_MediaItemPtr &item) override;

private:
    // Queues a new source, or wakes a waiting one of the same identity; a cancelled one is replaced
    // so that the source can be loaded again.
    void enqueue(const QString &serialNumber, const std::function<CameraMediaItemPtr()> &make);
    CameraMediaItemPtr waitingWith(const QString &serialNumber) const;
    void detach(const CameraMediaItemPtr &source);
    // Takes the identity's waiting and loaded sources out; folder: no cancel report.
    void remove(const QString &serialNumber, bool disk);

    CameraDataSourceDelegate *m_delegate = nullptr;
    QList<CameraMediaItemPtr> m_waiting;
    QList<CameraMediaItemPtr> m_loaded;
};
