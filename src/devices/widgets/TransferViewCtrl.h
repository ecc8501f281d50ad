#pragma once

#include "ATPopupWindow.h"
#include "MediaAdderInfo.h"
#include "ObserverToken.h"
#include "QelDeviceHubDelegate.h"
#include "TransferWaitListView.h"
#include "ZQMobileDeviceItem.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ConnectManagerViewCtrl;
class MGHoverButton;
class QLabel;
class QMenu;
class QToolButton;
class QelDeviceHub;
class TransferDataItem;
class TransferManagerViewCtrl;
class ZQUrlLabel;

// The main window's Transfer page. Its body shows the connection pages while there is no connected
// device and the transfer list once the current device is connected. Files other pages send before a
// device is connected wait in a list (a notice tells how many, and a pop-up list lets single files be
// removed); a menu in the top bar picks among the connected devices. It follows the hub's arrivals
// and removals (framework threads: records change there, views on the main thread) and the
// connection notifications.
class TransferViewCtrl : public QWidget, public QelDeviceHubDelegate
{
    Q_OBJECT
public:
    // hub: the device hub to follow (the process's when null); not owned, must outlive the page.
    explicit TransferViewCtrl(QWidget *parent = nullptr, QelDeviceHub *hub = nullptr);
    ~TransferViewCtrl() override;

    void startShowView();
    // Appends each finished-media record that is not already waiting (the same record, or a record of
    // the same file).
    void addDownloadedItem(const QVariantList &records);
    // Only while the transfer list is on show: the files go to it.
    void loadMediaFromMediaBrowers(const MediaAdderInfoList &medias);
    const QVariantList &waitingItems() const { return m_waiting; }
    bool isHasTask() const;
    // Removes the waiting records of the files of the given rows (path compared ignoring case).
    void deleteTransferWaitItems(const QList<std::shared_ptr<TransferDataItem>> &rows);
    // Removes one waiting file, the record itself (the pop-up list's delete button).
    void deleteWaitingRecord(const QVariant &record);
    // Opens the pop-up list of the waiting files (the notice's text does so when clicked).
    void showWaitTransferView();
    // The open pop-up list, null when none.
    ATPopupWindow *waitPopup() const { return m_popupWindow; }
    TransferWaitListView *waitListView() const { return m_waitListView; }
    void addFiles();

    // Lets the user pick one of several devices; chosen runs with the pick (never when the choice is
    // dismissed).
    using DeviceChooser = std::function<void(const QList<ZQMobileDeviceItemPtr> &devices,
                                             std::function<void(const ZQMobileDeviceItemPtr &)> chosen)>;
    // Files another page sends to the transfer list, said where they go: with one device present (or
    // while one is transferring) they join its list, with several the user picks the device, with none
    // they wait. A device not connected yet keeps them in its own list until the page connects it.
    // told hears the sentence for the user once they are placed.
    void sendDownloadedItem(const QVariantList &records, const DeviceChooser &choose,
                            const std::function<void(const QString &)> &told);
    // The devices connected now, in the device menu's order.
    QList<ZQMobileDeviceItemPtr> connectedDeviceItems() const;
    // The devices files can be sent to: every one present, connected or not, in the device menu's order.
    QList<ZQMobileDeviceItemPtr> transferTargets() const;

    void mobileDeviceInserted(const IMobileDevicePtr &device) override;
    void mobileDeviceRemoved(const IMobileDevicePtr &device) override;

    ZQMobileDeviceItemPtr curDeviceItem() const;
    void setCurDeviceItem(const ZQMobileDeviceItemPtr &item);
    void deviceItemSelected(const ZQMobileDeviceItemPtr &item);
    // The device menu's title for a device: its name, or "Android device" / "Mobile device".
    static QString checkDeviceTitle(const IMobileDevice &device);
    // "%d file(s) are waiting..." for the count (the singular text for one file in English).
    static QString waitingText(int count, const QString &language);

    ConnectManagerViewCtrl *connectManagerViewCtrl() const { return m_connectManagerViewCtrl; }
    TransferManagerViewCtrl *transferManagerViewCtrl() const { return m_transferManagerViewCtrl; }
    // What the body shows.
    QWidget *bodyContent() const { return m_bodyContent; }
    QToolButton *deviceListButton() const { return m_btnDeviceList; }
    QWidget *waitingNotice() const;
    QString waitingNoticeText() const;
    // What the user is told when a device goes while files were being transferred to it.
    static QString disconnectedText(const QString &deviceName, int notTransferred);
    // That notice while it shows (a sheet over the window), else null.
    QMessageBox *disconnectNotice() const { return m_disconnectNotice; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setConnectDeviceView();
    void goToConnectView(const ZQMobileDeviceItemPtr &record);
    void goToDeviceTranferView();
    // The waiting files go to the device's list (which the transfer list then shows); those it took
    // no longer wait.
    void handWaitingTo(const ZQMobileDeviceItemPtr &device);
    void switchViewByDevice(const ZQMobileDeviceItemPtr &record);
    void refreshDeviceList();
    void setConnectDeviceTitle(const IMobileDevicePtr &device);
    void setHiddenAction(bool hidden);
    void attachWaitTransferView(const ZQMobileDeviceItemPtr &record);
    void updateVideoCountLabel();
    void closeWaitPopup();
    void reloadWaitPopup();
    void addSubviewToBodyView(QWidget *view);
    void mobileDeviceConnectSuccessed(const void *record);
    void mobileDeviceDisConnected(const void *device);
    bool isInWindow() const;
    bool isWaiting(const QVariant &record) const;
    // Once the rows a device's going interrupted have ended: the notice of those that did not get there,
    // naming any that got there under another name.
    void noticeDisconnect(const QString &deviceName, const QList<std::shared_ptr<TransferDataItem>> &interrupted);
    void showDisconnectNotice(const QString &deviceName, int notTransferred, const QStringList &renamed);
    // A device is back that has rows its going interrupted: connected out of sight (when it can be
    // without asking its user), and the rows go on whichever list is on show.
    void goOnWithInterrupted(const ZQMobileDeviceItemPtr &record);

    QelDeviceHub *m_hub = nullptr;
    mutable std::mutex m_curMutex;
    ZQMobileDeviceItemPtr m_curDeviceItem;
    QVariantList m_waiting;
    MGHoverButton *m_btnAddFiles = nullptr;
    QToolButton *m_btnDeviceList = nullptr;
    QMenu *m_deviceMenu = nullptr;
    QWidget *m_boxWaitTransfer = nullptr;
    ZQUrlLabel *m_lblWaitTransfer = nullptr;
    QLabel *m_stateInfo = nullptr;
    QPointer<ATPopupWindow> m_popupWindow;
    QPointer<QMessageBox> m_disconnectNotice;
    QPointer<TransferWaitListView> m_waitListView;
    QWidget *m_boxBody = nullptr;
    QWidget *m_bodyContent = nullptr;
    ConnectManagerViewCtrl *m_connectManagerViewCtrl = nullptr;
    TransferManagerViewCtrl *m_transferManagerViewCtrl = nullptr;
    std::vector<ObserverToken> m_observers;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
