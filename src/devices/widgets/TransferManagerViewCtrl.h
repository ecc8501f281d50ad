#pragma once

#include "DownloadedItemDelegate.h"
#include "MediaImportFrontEnd.h"
#include "ThumbnailTarget.h"
#include "ZQMobileDeviceItem.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class DownloadNode;
class FileInfoItem;
class ImportPictureLog;
class MGHoverButton;
class MediaPlayerPathList;
class QLabel;
class QStackedLayout;
class TransferDataItem;
class TransferListView;
class TransferTaskManager;
class ZQCustomTableView;

// The transfer list of the current device: the local files waiting for or done with a transfer to it,
// newest first, with their state, and the commands that start, cancel, play, remove and locate them.
// Each device keeps its own list (its record's transfer array); while the program runs a device that
// goes away and comes back gets its list back, and the transfers its removal interrupted go on. One
// queue runs the page's jobs one at a time. Main thread, except onDeviceDisConnect.
class TransferManagerViewCtrl : public QWidget,
                                public DownloadedItemDelegate,
                                public ThumbnailTarget,
                                public MediaImportFrontEndDelegate
{
    Q_OBJECT
public:
    using Node = std::shared_ptr<DownloadNode>;
    using Row = std::shared_ptr<TransferDataItem>;
    using DeletedHandler = std::function<void(const QList<Row> &removed)>;
    // Asks before rows are removed (all: "Remove All"); answers whether to go on.
    using Confirm = std::function<bool(bool all)>;
    // Plays a file (with the subtitle files found beside it) in the player window.
    using Player = std::function<void(const QString &filePath, const QStringList &externalSubtitles)>;
    // Makes the front end of an import (its panel, its progress sheet and the probing of the files).
    using ImportFrontEndFactory = std::function<std::unique_ptr<MediaImportFrontEnd>()>;
    // Asks what to do about a row whose file is gone: 1 locate it, 2 remove the row, 3 nothing.
    using MissingFileAsker = std::function<int(const QString &fileName)>;

    explicit TransferManagerViewCtrl(QWidget *parent = nullptr);
    ~TransferManagerViewCtrl() override;

    // Shows the device's list (switching to it when it is another device) and adds the records.
    void addTransferItem(const QList<std::shared_ptr<FileInfoItem>> &records, const ZQMobileDeviceItemPtr &device);
    // Adds the files not listed yet at the top; isImport: brought in on this page.
    void addTransferItemIsImport(const QList<std::shared_ptr<FileInfoItem>> &records, bool isImport);
    // Rows left queued or transferring by an earlier connection go back to idle; rows a removal of the
    // device interrupted are transferred again once the device is there. Rows that ended (transferred,
    // or failed with a reason) keep what they say.
    void startShowTransferView();
    // A device went away: the rows its jobs had not finished, and those its going made fail, are
    // marked interrupted and its jobs stop; jobs to other devices go on (any thread). The rows marked:
    // one under way may still get there, as its write ends.
    QList<Row> onDeviceDisConnect(const IMobileDevicePtr &device);
    // The record of a device that went away: its list is kept for the device's return (main thread).
    void keepListOf(const ZQMobileDeviceItemPtr &device);
    // Whether the device (by identity: the same phone or card plugged again) has rows its going
    // interrupted.
    bool hasInterruptedRows(const ZQMobileDeviceItem &device) const;
    // The device is connected again: the rows its going interrupted go on, whichever list is on show.
    void goOnWithInterrupted(const ZQMobileDeviceItemPtr &device);
    bool hasTransferTask() const;
    // Lets the user choose media to add, through the import front end (no camcorder folders).
    void importFile();
    // Files dropped on the list go through the same front end (probed, so their rows show length and
    // size); without a front end they are added as they are.
    void importDroppedFiles(const QStringList &paths);
    // The import ended: the files of the loaded items are added with what the probe found.
    void importFileDidEnd(MediaImportFrontEnd *loader, const IM_MediaItemList &items,
                          const QStringList &cancelledFiles) override;
    void loadMediaFromMediaBrowers(const QStringList &paths);
    // Starts one job for the rows not already queued or sent; failed rows go again, and rows an earlier
    // removal of the device interrupted are taken too. resumed: the rows go on with transfers the
    // device's going interrupted.
    void transferItemToDevices(const QList<Row> &rows, bool resumed = false);
    void transferAll();
    void transferSeleteItem();
    // Stops a row's transfer (its cancel button); the row goes back to idle.
    void cancelTransfer(const Row &row);
    // Forgets a failed row's outcome and transfers it again (its Retry button).
    void retryTransfer(const Row &row);
    void deleteItem();
    void deleteAll();
    void locateFile();
    void playVideo();
    void playWillStart(const Node &node);
    // Which context commands the selection allows, by the titles "Transfer", "Play", "Remove",
    // "Remove All", "Open File Location".
    QMap<QString, bool> validateMenu() const;

    // --- The player's play list over the rows (file paths; empty ends it) ---------------------------
    qint64 playingIndex() const { return m_playingIndex; }
    bool nextPlayItemEnabled() const;
    QString nextPlayItem();
    QString previousItem();

    void setStateInfoLable(QLabel *label) { m_stateInfoLable = label; }
    void cleanStateInfo();
    QString stateInfo() const;
    void setDeletedHandler(DeletedHandler handler) { m_deleted = std::move(handler); }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    void setPlayer(Player player) { m_player = std::move(player); }
    void setImportFrontEndFactory(ImportFrontEndFactory factory) { m_importerFactory = std::move(factory); }
    void setMissingFileAsker(MissingFileAsker asker) { m_askMissing = std::move(asker); }
    ZQMobileDeviceItemPtr deviceItem() const { return m_deviceItem; }
    const QList<Node> &displayItemArray() const;
    QList<Row> rows() const;
    TransferTaskManager &queue() { return *m_queue; }
    TransferListView *listView() const { return m_listView; }
    ZQCustomTableView *tableView() const;
    MGHoverButton *transferAllButton() const { return m_transferAll; }
    MGHoverButton *endActionButton() const { return m_endAction; }
    QLabel *libraryNote() const { return m_libraryNote; }
    QList<int> selectedRows() const { return m_selected; }
    // Selects rows by index (for the menus and the tests).
    void selectRows(const QList<int> &indexes);
    // The user's files dropped on the list: those of a kind the list takes are added.
    static QStringList acceptedDropPaths(const QStringList &paths);

    void taskDidChangeProgress(DownloadedItem &item, int percent) override;
    void taskDidChangeState(DownloadedItem &item) override;
    void onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int programID) override;

Q_SIGNALS:
    void listRefreshed();
    void entryChanged(const Node &node);

private:
    void refreshTransferTableView();
    static void resetRow(const Row &row);
    void removeRows(const QList<Node> &nodes);
    QList<Node> selectedNodes() const;
    Node nodeOf(const DownloadedItem &item) const;
    QList<Node> &mutableItemArray();
    void switchToDevice(const ZQMobileDeviceItemPtr &device);
    // The list of the device's rows: the one on show, its record's, or the one kept while it was away.
    const QList<Node> *listOf(const ZQMobileDeviceItem &device) const;
    // The interrupted rows of the list, back to idle and no longer marked, when the device is there.
    static QList<Row> takeInterrupted(const QList<Node> &list, const ZQMobileDeviceItemPtr &device);
    // One job of the rows to the device (rows already queued are left out); the resumed ones go on
    // with transfers the device's going interrupted.
    void startJob(const QList<Row> &chosen, const ZQMobileDeviceItemPtr &device, const QList<Row> &resumed);
    void clickTimeShedule();
    bool confirm(bool all);
    void startImport(int importType, const QVariantList &files);
    // Whether the row's file is there; when it is not, the user is asked to locate it or remove the row.
    bool checkFileExists(const Node &node);
    void keepPicture(const QString &picture, const QString &mediaPath);
    // The rows of the media file show this picture.
    void showPicture(const QString &picture, const QString &mediaPath);

    ZQMobileDeviceItemPtr m_deviceItem;
    QList<Node> m_noDeviceList; // the list shown before any device
    // The lists of devices that went away while the program runs, by device identity.
    QHash<QString, QList<Node>> m_keptLists;
    std::unique_ptr<TransferTaskManager> m_queue;
    std::unique_ptr<MediaPlayerPathList> m_playList;
    bool m_isIOS = false;
    QList<int> m_selected;
    qint64 m_playingIndex = -1;
    TransferListView *m_listView = nullptr;
    QWidget *m_emptyPage = nullptr;
    QStackedLayout *m_stack = nullptr;
    MGHoverButton *m_transferAll = nullptr;
    MGHoverButton *m_endAction = nullptr;
    QLabel *m_stateInfoLable = nullptr;
    QLabel *m_libraryNote = nullptr; // where an iPhone's files go

    DeletedHandler m_deleted;
    Confirm m_confirm;
    Player m_player;
    ImportFrontEndFactory m_importerFactory;
    MissingFileAsker m_askMissing;
    std::unique_ptr<MediaImportFrontEnd> m_importer;
    int m_nextFileId = 1;
    QString m_pictureFolder; // the rows' own copies of their pictures
    // The pictures asked for each batch of files added: the files without one are logged in a line a batch.
    std::vector<std::shared_ptr<ImportPictureLog>> m_pictureLogs;
};
