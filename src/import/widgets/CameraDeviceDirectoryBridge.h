#pragma once

#include "CameraDeviceDirectory.h"
#include "CameraDeviceManagerDelegate.h"

#include <QObject>

#include <vector>

class CameraDeviceManager;

// The camera manager as the widget toolkit sees it (the camera pop-up of the panel backgrounds): its
// sources as plain records, their arrival and removal, and showing one camera's clips.
class CameraDeviceDirectoryBridge : public QObject, public CameraDeviceDirectory, private CameraDeviceManagerDelegate
{
    Q_OBJECT
public:
    // Installs a bridge over the manager as the toolkit's shared directory. The manager keeps it;
    // it leaves the shared place when the manager goes.
    static void installFor(CameraDeviceManager &manager);

    explicit CameraDeviceDirectoryBridge(CameraDeviceManager &manager);
    ~CameraDeviceDirectoryBridge() override;

    int cameraMediaItemCount() const override;
    std::optional<CameraSource> cameraMediaItemAtIndex(int index) const override;
    void addDelegate(CameraDeviceDirectoryDelegate *delegate) override;
    void deleteDelegate(CameraDeviceDirectoryDelegate *delegate) override;
    void showCameraInfoForID(const QString &serialNumber) override;

private:
    void notifyMediaVideoAddItem(const CameraMediaItemPtr &source) override;
    void notifyMediaVideoDeleteItem(const CameraMediaItemPtr &source) override;
    static CameraSource sourceOf(const cameraMediaItem &camera);

    CameraDeviceManager &m_manager;
    std::vector<CameraDeviceDirectoryDelegate *> m_delegates;
};
