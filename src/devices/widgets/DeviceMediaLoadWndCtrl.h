#pragma once

#include "CameraDeviceManagerDelegate.h"
#include "CameraShowInfoDelegate.h"
#include "CameraWindowController.h"
#include "DeviceMediaAddCtrl.h"
#include "DeviceMediaAddCtrlDelegate.h"
#include "DeviceMediaPreviewDelegate.h"
#include "MTPlayerViewControllerDelegate.h"
#include "ObserverToken.h"
#include "QelDeviceHubDelegate.h"
#include "ZQMobileDeviceItem.h"
#include "cameraMediaItem.h"

#include <QDialog>
#include <QPointer>

#include <mutex>
#include <vector>

class CameraDeviceManager;
class ConnectManagerViewCtrl;
class DeviceImageBrowserViewCrtl;
class DeviceMediaLoadDelegate;
class DeviceMediaTableViewCtrl;
class MGHoverButton;
class MTPlayerViewController;
class QLabel;
class QMenu;
class QStackedLayout;
class QToolButton;
class QelDeviceHub;

// The window in which the user picks videos on a phone or a camcorder and adds them to the conversion
// list. A menu in its top bar picks the source among the connected phones and the loaded camcorders;
// the body shows a phone's connection pages until it is connected, then the source's videos as a list
// or as thumbnails, with a status line (count and size) and "Add To List". A clicked video plays in a
// preview player that covers the body. Adding a phone's videos copies them here and loads them (the
// adding dialog); a camcorder's ticked clips are handed over at once. The delegate gets the items.
//
// While open the window follows the device hub (framework threads: records change there, views on
// the main thread), the connection notifications and the camera manager; it leaves all of them when it
// closes, so nothing reaches a closed or destroyed window.
class DeviceMediaLoadWndCtrl : public QDialog,
                               public QelDeviceHubDelegate,
                               public DeviceMediaPreviewDelegate,
                               public DeviceMediaAddCtrlDelegate,
                               public CameraDeviceManagerDelegate,
                               public CameraShowInfoDelegate,
                               public MTPlayerViewControllerDelegate
{
    Q_OBJECT
public:
    // hub and cameras: the ones to follow (the process's when null); not owned, must outlive the window.
    explicit DeviceMediaLoadWndCtrl(QWidget *parent = nullptr, QelDeviceHub *hub = nullptr,
                                    CameraDeviceManager *cameras = nullptr);
    ~DeviceMediaLoadWndCtrl() override;

    // Centres the window on the rectangle, shows the first source and runs the window modally; 1 after
    // "Add To List", 0 when closed otherwise.
    int runModal(const QRect &parentRect, bool isMobileDevice = true);
    // The same without waiting: the window is application-modal and reports through finished().
    void openModal(const QRect &parentRect, bool isMobileDevice = true);

    void startShowView();
    // Shows the current record's videos; with readAgain, a record already read is read once more.
    void showDeviceMediaView(bool readAgain = true);
    // Shows the record's videos as read again (the view and presentation stay).
    void showReloadedMedias(const ZQMobileDeviceItem &record);
    void showCameraDeviceMediaView();
    void showConnectDeviceView();
    void goToConnectView(const ZQMobileDeviceItemPtr &record);
    void switchViewWithDevice(const ZQMobileDeviceItemPtr &record);
    void switchToListView();
    void switchToThumbView();
    void clickSwitchPreviewView(QToolButton *button);
    void freshDevceListArrow();
    void deviceItemSelected(const ZQMobileDeviceItemPtr &record);
    void cameraItemSelected(const CameraMediaItemPtr &camera);
    void clickAddToConvertBtn();
    void playMediaNode(const ZQMediaNodePtr &node);
    void playDidStop() override;

    DeviceMediaLoadDelegate *delegate() const { return m_delegate; }
    void setDelegate(DeviceMediaLoadDelegate *delegate) { m_delegate = delegate; }
    QString strLoadType() const { return m_strLoadType; }
    void setStrLoadType(const QString &type) { m_strLoadType = type; }
    ZQMobileDeviceItemPtr curDeviceItem() const;
    void setCurDeviceItem(const ZQMobileDeviceItemPtr &item);
    CameraMediaItemPtr curCameraDevice() const { return m_curCameraDevice; }
    QList<ZQMediaNodePtr> deviceMedias() const;
    void setDeviceMedias(const QList<ZQMediaNodePtr> &medias);
    bool isMobleDevice() const { return m_isMobleDevice; }

    // Device hub (framework threads).
    void mobileDeviceInserted(const IMobileDevicePtr &device) override;
    void mobileDeviceRemoved(const IMobileDevicePtr &device) override;
    // List and thumbnail views.
    void controlSelectionDidChanged(QObject *control, const QList<int> &selectedRows) override;
    void controlDidClickAtIndex(QObject *control, int index) override;
    // Adding dialog.
    void deviceMediaDidExportFinish(DeviceMediaAddCtrl &dialog) override;
    // Camera manager (main thread).
    void notifyMediaVideoAddItem(const CameraMediaItemPtr &camera) override;
    void notifyMediaVideoDeleteItem(const CameraMediaItemPtr &camera) override;
    void notifyUpdataThumbnail(const CameraMediaItemPtr &camera, const IM_MediaItemPtr &item) override;
    void notifyCancelCameraLoader() override;
    void notifyShowCameraInfomation(const CameraMediaItemPtr &camera) override;
    void notifyShowCameraInfoForID(const QString &serialNumber) override;
    void notifyStartCameraLoader() override;

    // What the window shows (for the owner and the tests).
    QWidget *bodyContent() const;
    QWidget *viewLoadDevice() const { return m_viewLoadDevice; }
    QWidget *deviceSwitchContent() const;
    ConnectManagerViewCtrl *connectViewCtrl() const { return m_connectViewCtrl; }
    DeviceMediaTableViewCtrl *tableViewCtrl() const { return m_tableViewCtrl; }
    DeviceImageBrowserViewCrtl *imageBrowserViewCtrl() const { return m_imageBrowserViewCtrl; }
    MTPlayerViewController *playerViewCtrl() const { return m_playerViewCtrl; }
    DeviceMediaAddCtrl *addCtrl() const { return m_addCtrl; }
    CameraWindowController *cameraWndCtl() const { return m_cameraWndCtl; }
    QToolButton *deviceListButton() const { return m_btnDeviceList; }
    QMenu *deviceMenu() const { return m_deviceMenu; }
    QToolButton *listButton() const { return m_btnList; }
    QToolButton *thumbButton() const { return m_btnThumb; }
    QToolButton *selectedPresentation() const { return m_btnPreviewSelected; }
    QString statusText() const;
    MGHoverButton *addButton() const { return m_btnAddToConvert; }

    void done(int code) override;

private:
    void attach();
    void detach();
    void setBodyContent(QWidget *view);
    void setDeviceSwitchContent(QWidget *view);
    void setDeviceListButtonTitle(const IMobileDevicePtr &device);
    void setCameraDeviceListButtonTitle();
    void setMenuTitle(const QString &title);
    void setPresentationButtonsHidden(bool hidden);
    void loadCamerDevice();
    void closeCameraSheet();
    void showFirstCamera();
    void mobileDeviceConnectSuccessed(const void *record);
    void mobileDeviceDisConnected(const void *device);
    bool isLoadDeviceInWindow() const;
    void theme();
    // Runs fn on the main thread while this window exists.
    void onMain(std::function<void(DeviceMediaLoadWndCtrl &)> fn);

    QelDeviceHub *m_hub = nullptr;
    CameraDeviceManager *m_cameras = nullptr;
    bool m_attached = false;
    CameraShowInfoDelegate *m_previousShowInfo = nullptr;
    std::vector<ObserverToken> m_observers;

    QWidget *m_boxBody = nullptr;
    QStackedLayout *m_bodyStack = nullptr;
    QWidget *m_viewLoadDevice = nullptr;
    QWidget *m_boxBanner = nullptr;
    QWidget *m_buttonBanner = nullptr;
    QWidget *m_boxDeviceSwitch = nullptr;
    QStackedLayout *m_switchStack = nullptr;
    QToolButton *m_btnDeviceList = nullptr;
    QMenu *m_deviceMenu = nullptr;
    QToolButton *m_btnList = nullptr;
    QToolButton *m_btnThumb = nullptr;
    QWidget *m_viewDeviceData = nullptr;
    QWidget *m_boxMediaView = nullptr;
    QStackedLayout *m_mediaStack = nullptr;
    QLabel *m_lblStatusInfo = nullptr;
    MGHoverButton *m_btnAddToConvert = nullptr;
    QRect m_parentRect;
    QToolButton *m_btnPreviewSelected = nullptr;

    mutable std::mutex m_mutex; // guards the two below (hub callbacks read them on framework threads)
    QList<ZQMediaNodePtr> m_deviceMedias;
    ZQMobileDeviceItemPtr m_curDeviceItem;

    ConnectManagerViewCtrl *m_connectViewCtrl = nullptr;
    DeviceMediaTableViewCtrl *m_tableViewCtrl = nullptr;
    DeviceImageBrowserViewCrtl *m_imageBrowserViewCtrl = nullptr;
    MTPlayerViewController *m_playerViewCtrl = nullptr;
    int m_playGeneration = 0; // a preview that finishes loading after another began is dropped
    QPointer<DeviceMediaAddCtrl> m_addCtrl;
    bool m_isMobleDevice = true;
    CameraMediaItemPtr m_curCameraDevice;
    QPointer<CameraWindowController> m_cameraWndCtl;
    DeviceMediaLoadDelegate *m_delegate = nullptr;
    QString m_strLoadType;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
