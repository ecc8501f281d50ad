#pragma once

#include "ConnectFailedDelegate.h"
#include "IMobileDeviceDelegate.h"
#include "ZQMobileDeviceItem.h"

#include <QWidget>

#include <mutex>

class ConnectFailedViewCtrl;
class ConnectingViewCtrl;
class StartConnectViewCtrl;
class USBDebugViewCtrl;

// Connects the current device and shows where that stands: the start page (no device), the
// connecting page, the Android USB-debugging guide, or a failure page chosen by how the connection
// ended (5 asleep, 6 not authorised / not trusted, 7 passcode). Once connected, the device's
// information, storages and media are loaded on the framework's thread and "MobileDeviceConnectSuccessed"
// is posted on the main thread with the device's record.
//
// The device callbacks arrive on framework threads; pages change on the main thread only.
class ConnectManagerViewCtrl : public QWidget, public IMobileDeviceDelegate, public ConnectFailedDelegate
{
    Q_OBJECT
public:
    explicit ConnectManagerViewCtrl(QWidget *parent = nullptr);
    ~ConnectManagerViewCtrl() override;

    void startConnectDevice(const ZQMobileDeviceItemPtr &record);
    void silentConnectDevice(const ZQMobileDeviceItemPtr &record);
    void tryConnectDevice(const IMobileDevicePtr &device);
    void reconnectDevice() override;
    void switchDevice() override { }

    void goToStartConnectView();
    void goToConnectingView();
    void goToUSBDebugView();
    void goToConnectFailedView(int type);
    // The failure page for a device's status: 5 -> 2, 7 -> 3, 6 -> 1 (4 for iOS), others -> 0.
    static int failedViewTypeFor(int status, int platform);
    // Loads the information, storages and statistics (blocking) and counts the usage event.
    static void loadDeviceInfo(IMobileDevice &device);

    // Device callbacks (framework threads).
    void mobileDeviceEndConnected(IMobileDevice &device) override;
    void mobileDeviceDisConnected(IMobileDevice &device) override;
    bool mobileDevicePreventScreenOff(IMobileDevice &device) override;

    IMobileDevicePtr currentDevice() const;
    ZQMobileDeviceItemPtr curDeviceItem() const;
    bool isShowUSBCameraSupport() const { return m_isShowUSBCameraSupport; }
    void setIsShowUSBCameraSupport(bool on) { m_isShowUSBCameraSupport = on; }
    // The page on show (for the owner and the tests).
    QWidget *currentPage() const { return m_currentPage; }
    ConnectingViewCtrl *connectingViewCtrl() const { return m_connectingViewCtrl; }
    ConnectFailedViewCtrl *connectFailedViewCtrl() const { return m_connectFailedViewCtrl; }

private:
    void setContentView(QWidget *page);
    void setCurrentDevice(const IMobileDevicePtr &device);
    void stopAnimation();

    mutable std::mutex m_mutex; // guards the two below
    IMobileDevicePtr m_currentDevice;
    ZQMobileDeviceItemPtr m_curDeviceItem;
    StartConnectViewCtrl *m_startConnectViewCtrl = nullptr;
    ConnectingViewCtrl *m_connectingViewCtrl = nullptr;
    ConnectFailedViewCtrl *m_connectFailedViewCtrl = nullptr;
    USBDebugViewCtrl *m_usbDebugViewCtrl = nullptr;
    QWidget *m_currentPage = nullptr;
    bool m_isShowUSBCameraSupport = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
