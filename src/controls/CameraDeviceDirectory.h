#pragma once

#include <QString>

#include <optional>

// One camera source as the toolkit shows it.
struct CameraSource
{
    QString vendorName; // may be empty
    QString productName;
    QString serialNumberID;
};

// Told when camera sources come and go.
class CameraDeviceDirectoryDelegate
{
public:
    virtual ~CameraDeviceDirectoryDelegate() = default;
    virtual void notifyMediaVideoAddItem(const CameraSource &) { }
    virtual void notifyMediaVideoDeleteItem(const CameraSource &) { }
};

// What the widget toolkit asks of the camera-device manager of the import subsystem: the connected
// camera sources, their arrival and removal, and showing one camera's information. The manager
// implements it and installs itself as the shared directory; until one is installed the toolkit sees
// no cameras.
class CameraDeviceDirectory
{
public:
    virtual ~CameraDeviceDirectory() = default;

    virtual int cameraMediaItemCount() const = 0;
    virtual std::optional<CameraSource> cameraMediaItemAtIndex(int index) const = 0;
    // Adding a delegate that is already there changes nothing. Delegates are not owned.
    virtual void addDelegate(CameraDeviceDirectoryDelegate *delegate) = 0;
    virtual void deleteDelegate(CameraDeviceDirectoryDelegate *delegate) = 0;
    virtual void showCameraInfoForID(const QString &serialNumber) = 0;

    // The process-wide directory; null until installed. Not owned: whoever installs it uninstalls it
    // (installs null) before it goes away.
    static CameraDeviceDirectory *shared();
    static void installShared(CameraDeviceDirectory *directory);
};
