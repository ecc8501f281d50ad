#pragma once

#include "CameraShowInfoDelegate.h"

#include <QPointer>
#include <QString>

#include <functional>

class CameraDeviceManager;
class CameraWindowController;
class QWidget;

// The main window's side of the camera manager: while a camcorder (a card, a camcorder volume, a
// camcorder folder the user brought in) is probed, the main window is covered by the loading sheet;
// when its clips are in, the camcorder sheet opens with them. Requests that come while the window is
// hidden, covered by a sheet or a modal window, or while the device import window is up, are not
// queued: the camcorder then waits in the manager for the next time the user asks for it.
//
// It makes itself the manager's show-info delegate and gives the place up when it goes. Main thread.
class MainWindowCameraLoader : public CameraShowInfoDelegate
{
public:
    struct Host
    {
        // The main window; null while it is not built.
        std::function<QWidget *()> window;
        // The device import window is on screen.
        std::function<bool()> deviceWindowVisible;
        // Opens the camcorder sheet, showing the camcorder of that serial when given.
        std::function<void(const QString &serial)> showCamcorderSheet;
    };

    MainWindowCameraLoader(CameraDeviceManager &manager, Host host);
    ~MainWindowCameraLoader() override;
    MainWindowCameraLoader(const MainWindowCameraLoader &) = delete;
    MainWindowCameraLoader &operator=(const MainWindowCameraLoader &) = delete;

    void notifyStartCameraLoader() override;
    void notifyShowCameraInfomation(const CameraMediaItemPtr &source) override;
    void notifyShowCameraInfoForID(const QString &serialNumber) override;
    void notifyCancelCameraLoader() override;

    // The loading sheet while it is up.
    CameraWindowController *cameraWindow() const { return m_cameraWndCtl; }

private:
    bool windowIsFree() const;
    void closeLoadingSheet();
    void showCameraInfoWindow(const QString &serialNumber);

    CameraDeviceManager &m_manager;
    Host m_host;
    QPointer<CameraWindowController> m_cameraWndCtl;
};
