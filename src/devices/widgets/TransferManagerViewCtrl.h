#pragma once

#include "DownloadedItemDelegate.h"
#include "ZQMobileDeviceItem.h"

#include <QWidget>

#include <functional>
#include <memory>

class DownloadNode;
class FileInfoItem;
class MGHoverButton;
class QLabel;
class QMenu;
class QStackedLayout;
class QTreeWidget;
class TransferDataItem;
class TransferTaskManager;

// The transfer list of the current device: the local files waiting for or done with a transfer to it,
// newest first, with their state, and the commands that start, remove and locate them. Each device
// keeps its own list (its record's transfer array); one queue runs the page's jobs one at a time.
// Main thread, except onDeviceDisConnect.
class TransferManagerViewCtrl : public QWidget, public DownloadedItemDelegate
{
    Q_OBJECT
public:
    using DeletedHandler = std::function<void(const QList<std::shared_ptr<TransferDataItem>> &removed)>;

    explicit TransferManagerViewCtrl(QWidget *parent = nullptr);
    ~TransferManagerViewCtrl() override;

    // Shows the device's list (switching to it when it is another device) and adds the records.
    void addTransferItem(const QList<std::shared_ptr<FileInfoItem>> &records, const ZQMobileDeviceItemPtr &device);
    // Adds the files not listed yet at the top; isImport: brought in on this page.
    void addTransferItemIsImport(const QList<std::shared_ptr<FileInfoItem>> &records, bool isImport);
    // Rows left queued or transferring by an earlier connection go back to idle.
    void startShowTransferView();
    // The device went away: every job stops (any thread).
    void onDeviceDisConnect();
    bool hasTransferTask() const;
    // Lets the user choose files to add (a non-modal file dialog).
    void importFile();
    void loadMediaFromMediaBrowers(const QStringList &paths);
    // Starts one job for the rows not already queued.
    void transferItemToDevices(const QList<std::shared_ptr<TransferDataItem>> &rows);
    void transferAll();
    void transferSeleteItem();
    void deleteItem();
    void deleteAll();
    void locateFile();
    // Which context commands the selection allows, by the titles "Transfer", "Play", "Remove",
    // "Remove All", "Open File Location".
    QMap<QString, bool> validateMenu() const;

    void setStateInfoLable(QLabel *label) { m_stateInfoLable = label; }
    void cleanStateInfo();
    void setDeletedHandler(DeletedHandler handler) { m_deleted = std::move(handler); }
    ZQMobileDeviceItemPtr deviceItem() const { return m_deviceItem; }
    QList<std::shared_ptr<TransferDataItem>> rows() const;
    TransferTaskManager &queue() { return *m_queue; }
    QTreeWidget *tableView() const { return m_table; }
    // Selects rows by index (for the menus and the tests).
    void selectRows(const QList<int> &indexes);

    void taskDidChangeProgress(DownloadedItem &item, int percent) override;
    void taskDidChangeState(DownloadedItem &item) override;

private:
    void refreshTransferTableView();
    void setStateInfo();
    void removeRows(const QList<std::shared_ptr<DownloadNode>> &nodes);
    QList<std::shared_ptr<DownloadNode>> selectedNodes() const;
    void updateRow(DownloadedItem &item);
    void showContextMenu(const QPoint &pos);
    QList<std::shared_ptr<DownloadNode>> &displayItemArray();

    ZQMobileDeviceItemPtr m_deviceItem;
    QList<std::shared_ptr<DownloadNode>> m_noDeviceList; // the list shown before any device
    std::unique_ptr<TransferTaskManager> m_queue;
    bool m_isIOS = false;
    QTreeWidget *m_table = nullptr;
    QWidget *m_emptyPage = nullptr;
    QStackedLayout *m_stack = nullptr;
    MGHoverButton *m_transferAll = nullptr;
    QLabel *m_stateInfoLable = nullptr;
    DeletedHandler m_deleted;
    int m_nextFileId = 1;
};
