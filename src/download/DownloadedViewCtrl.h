#pragma once

#include "DownloadNode.h"
#include "DownloadedItem.h"
#include "DownloadedItemDelegate.h"
#include "IM_ConvertTaskManagerDelegate.h"
#include "ThumbnailTarget.h"
#include "ZQMediaDownloadTask.h"
#include "ZQMediaLoaderDelegate.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ConvertDialogs;
class FormatItem;
class DownloadedStore;
class DownloadedViewCtrlDelegate;
class ConvertTaskLinkAdapter;
class IM_ConvertTaskManager;
struct tagEncodeParamEx;

// The library of finished downloads (the "Finished" side of the download page): every download the
// engine finished, kept in the "Downloaded" table of the library database, as a tree of nodes (one
// per record; the records of one playlist under one group) and the rows shown for it (search and sort
// applied, one header row per playlist, its other items under it while it is expanded).
//
// A finished download is measured (probed) before it joins the list, one file at a time, and then
// stored; with download-then-convert on it is converted at once, one conversion at a time, and the
// output takes the download's place. The list offers the row actions: play (with next and previous
// for the player), rename, delete (from the list, or with the files to the trash), clear invalid
// entries, show in the file manager, copy the page address, open the page, and hand records to the
// Convert and Transfer pages ("AddToConverterNotification", "AddToTransferNotification", user info
// "Items" and, for one row's button, "AminFrame").
//
// The database is written on a queue of its own; the list in memory is the truth while the program
// runs. Main thread only. A widget shows displayNodeArr() and calls these operations.
class DownloadedViewCtrl : public QObject,
                           public ZQMediaLoaderDelegate,
                           public ThumbnailTarget,
                           public DownloadedItemDelegate
{
    Q_OBJECT
public:
    using Node = std::shared_ptr<DownloadNode>;
    using Player = std::function<void(const QString &filePath, const QStringList &externalSubtitles)>;
    using PathAction = std::function<void(const QString &path)>;

    enum class MenuAction {
        ShowInFinder,
        Rename,
        Play,
        Delete,
        DeleteAll,
        CollateFiles,
        ExpandPlaylist,
        CollapsePlaylist,
        CopyURL,
        GoToSourcePage,
        AddToConvert,
        Transfer,
    };
    enum class SortField { Name, Date, Length, Size, Site };
    struct SortDescriptor
    {
        SortField field = SortField::Date;
        bool ascending = false;
    };

    static constexpr int kRowHeight = 81;
    static constexpr int kPlaylistRowHeight = 117;
    static constexpr QSize kThumbnailSize {240, 135};

    explicit DownloadedViewCtrl(QObject *parent = nullptr);
    ~DownloadedViewCtrl() override;

    // --- Collaborators (each has a harmless default) -------------------------------------------------
    void setDelegate(DownloadedViewCtrlDelegate *delegate) { m_delegate = delegate; }
    DownloadedViewCtrlDelegate *delegate() const { return m_delegate; }
    void setDialogs(ConvertDialogs *dialogs) { m_dialogs = dialogs; }
    // Plays a file in the player window (default: nothing).
    void setPlayer(Player player) { m_player = std::move(player); }
    // Shows a path in the file manager (default: FileOperations).
    void setRevealer(PathAction revealer) { m_revealer = std::move(revealer); }
    // Opens a web address (default: nothing) and puts a text on the clipboard (default: nothing).
    void setURLOpener(PathAction opener) { m_urlOpener = std::move(opener); }
    void setClipboard(PathAction clipboard) { m_clipboard = std::move(clipboard); }

    // --- The library -------------------------------------------------------------------------------
    // Reads the stored records (on the database queue) and adds them in table order on the main
    // thread; libraryLoaded follows. Unmeasured records whose files exist are measured afterwards.
    void loadLibrary();
    bool isLoadingLibrary() const { return m_loadingLibrary; }
    // Once loaded: why the library cannot be saved, in the user's words (empty while it can). Said
    // once, by libraryCannotBeSaved, before libraryLoaded.
    QString libraryProblem() const { return m_libraryProblem; }
    // Once loaded: what of the library's files was set aside this run (something in place of the
    // library, a damaged journal), each with where it is kept now; empty when nothing was. Said once, by
    // librarySetAside, before libraryLoaded.
    QString librarySetAsideNote() const { return m_librarySetAside; }
    // Waits until every database write asked for so far is done (tests, quitting).
    void waitForStore();
    // The queue the library's database and file work runs on (tests hold it to see that work wait).
    DownloadedStore &store() const { return *m_store; }

    const QList<Node> &downloadedNodeArr() const { return m_downloadedNodeArr; }
    const QList<Node> &displayNodeArr() const { return m_displayNodeArr; }
    const QList<Node> &playlistNodeArray() const { return m_playlistNodeArray; }
    // Library items the current search shows, playlist items counted one by one.
    int displayItemCount() const { return m_displayCount; }
    static std::shared_ptr<DownloadedItem> recordOf(const Node &node);
    // 117 for a playlist's header row, else 81 (also outside the list).
    int heightOfRow(int row) const;

    Node addDownloadNodeWithItem(const std::shared_ptr<DownloadedItem> &item, bool addFront = false);
    int getPlaylistCountByID(const QString &playlistID) const;

    // --- Finished downloads --------------------------------------------------------------------------
    static std::shared_ptr<DownloadedItem> createDownloadItemWithTask(const ZQMediaDownloadTask &task);
    // A download the engine finished: measured, then stored and listed at the top.
    void addNodeByMediaDownloadTask(const ZQMediaDownloadTaskPtr &task);
    void addDownloadedItem(const std::shared_ptr<DownloadedItem> &item);
    // Records waiting to be measured, in order.
    QList<std::shared_ptr<DownloadedItem>> measuringQueue() const;
    bool isMeasuring() const { return m_isNetWorkLoader; }
    void loadNextDownloadFile();
    void mediaLoaderDidStartLoad(ZQMediaLoader &loader, const QVariantMap &userInfo) override;
    void mediaLoaderDidEndLoad(ZQMediaLoader &loader, const QVariantMap &userInfo) override;

    // --- Display -------------------------------------------------------------------------------------
    void setSearchText(const QString &text);
    // The search text without surrounding blanks and tabs; none when nothing remains.
    std::optional<QString> getSearchStr() const;
    void refreshDownloadedTableView();

    // --- Lookups (first match in library order) ----------------------------------------------------
    std::shared_ptr<DownloadedItem> findDownloadedItem(qint32 downloadID) const;
    Node findDownloadedNode(qint32 downloadID) const;
    std::shared_ptr<DownloadedItem> findDownloadedItembyVideoPath(const QString &path) const;
    Node findDownloadedNodebyVideoPath(const QString &path) const;
    // The index in the full list when a search hides rows, else in the shown list; UINT_MAX when
    // not found.
    quint32 findDownloadedItemIndex(quint32 downloadID) const;

    // --- Selection and menu --------------------------------------------------------------------------
    // Indexes into the shown rows.
    QList<int> selectedRows() const;
    void setSelectedRows(const QList<int> &rows);
    bool validateMenuItem(MenuAction action) const;
    bool canShowMenuPlayBtn() const;
    // The record was converted here and keeps its converted copy beside the download (status 5 to 7).
    static bool hasConvertedCopy(const DownloadedItem &item);
    // A conversion of the record is starting, running or finishing (status 1, 2 or 4).
    static bool isBusyConverting(const DownloadedItem &item);

    // --- Item actions --------------------------------------------------------------------------------
    void showInFinder();
    void locateFile();
    void copyURLAction();
    void goToSourcePage();
    bool checkSelectedFilesExist(const Node &node);
    // The row whose title the user may now edit; null for none.
    Node renameTitle();
    void changeDidEnd(const Node &node, const QString &title);
    void deleteItem(bool fromMenu = true);
    void deleteAll();
    void deleteItemArray(const QList<Node> &nodes);
    void downloadedItemWillDelete(const Node &node);
    void collateFile();
    void clickExpandMenuItem();
    void clickCollapseMenuItem();
    // Expands or collapses the playlist of a row (its header's button).
    void setPlaylistExpanded(const Node &node, bool expanded);
    void addToConverterItem();
    void transferItem();
    void downloadedItemAddToConverter(const Node &node, const QRectF &animationStart);
    void downloadedItemAddToTransfer(const Node &node, const QRectF &animationStart);
    void transferDownloadedFile();
    void transferConvertedFile();
    // The subtitle files beside a video whose names begin with its name, sorted.
    static QStringList getExternalSubtitleWithFile(const QString &videoPath);

    // --- Playing -------------------------------------------------------------------------------------
    void playVideo(bool fromMenu = true);
    void playWillStart(const Node &node);
    qint64 playingIndex() const { return m_playingIndex; }
    bool nextPlayItemEnabled() const;
    // The file of the next (previous) library item, wrapping around; empty for an empty library.
    QString nextPlayItem();
    QString previousItem();
    QList<std::shared_ptr<DownloadedItem>> filterMergeDownloadItemForPlayMediaList() const;

    // --- Convert after download ----------------------------------------------------------------------
    static bool isDownAndConvertOneMode();
    // The output of a conversion of path at the size with the catalogue format formatID.
    static QString targetFilePathWith(const QString &path, const QSize &resolution, int formatID);
    static bool currentFormatIsHttpMP4(const QString &formatTitle);
    // Settings stored by earlier versions: the format's defaults with every size and rate left to the
    // source, which made each conversion a copy at the download's own size. They stand for the format's
    // plain defaults.
    static bool isSourceSizedTarget(const tagEncodeParamEx &param, const FormatItem &format);
    void DownloadedItemToConvertForOneMode(const Node &node);
    void downloadedItemStartConverter(const Node &node);
    void stopTaskItemForDownloadedItem(const Node &node, bool isQuitApp);
    void taskItemWillDelete(const Node &node);
    bool isHasConvertingTask() const;
    IM_ConvertTaskManager &converterTaskManager();

    // --- Sorting -------------------------------------------------------------------------------------
    static SortDescriptor getSortDescriptor();
    static void storeArrayWithDefault(QList<Node> &nodes);
    static QString sortTitle(SortField field);
    // A field of the sort menu: stores it, re-sorts and keeps the selected rows selected.
    void sortBy(SortField field);
    void setSortAscending(bool ascending);

    // --- Thumbnails and closing ---------------------------------------------------------------------
    // Asks for the pictures of stored records that have their file but no picture; the files are
    // looked at on a worker.
    void delayGetThumbnail();
    // Tests: how the library looks whether a record's file or picture is there (any thread; empty
    // restores the disk's answer).
    static void setFileCheckForTesting(std::function<bool(const QString &path)> check);
    void onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int programID) override;
    static QString thumbnailFolder();
    // Where versions before kept the thumbnails (a folder in the home folder).
    static QString legacyThumbnailFolder();
    // Moves the thumbnails of folder from into folder to (a name already there stays) and points the
    // records that named one there at its new place; returns the records changed. Any thread.
    static QList<std::shared_ptr<DownloadedItem>>
    adoptLegacyThumbnails(const QList<std::shared_ptr<DownloadedItem>> &items, const QString &from, const QString &to);
    // A record's conversion moved on: its row redraws.
    void taskDidChangeProgress(DownloadedItem &item, int percent) override;
    void taskDidChangeState(DownloadedItem &item) override;
    // The program quits: downloads still being measured are stored unmeasured, conversions stop, and
    // the database writes are done before it returns.
    void saveStausWhenWindowClose();

Q_SIGNALS:
    void listRefreshed();
    void entryChanged(const std::shared_ptr<DownloadNode> &node);
    void itemCountChanged();
    void libraryLoaded();
    void libraryCannotBeSaved(const QString &why);
    void librarySetAside(const QString &what);
    // A row's title is editable now.
    void renameRequested(const std::shared_ptr<DownloadNode> &node);
    // A download handed over by addNodeByMediaDownloadTask in download-then-convert mode: its
    // conversion waits (percent -1), advances, or ended (converted, failed, stopped, or never started).
    // Keyed by the path the download finished at.
    void conversionAfterDownloadChanged(const QString &downloadPath, int percent, bool ended);

private:
    ConvertDialogs &dialogs() const;
    QList<Node> selectedNodes() const;
    Node selectedNode() const;
    void countChanged();
    void removeNode(const Node &node);
    void storeInsert(const std::shared_ptr<DownloadedItem> &item);
    // What the row does with the outcome of recording item: its ID, or its note while it waits.
    std::function<void(qint32)> recordingFollower(const std::shared_ptr<DownloadedItem> &item);
    // Writes the record's fields; while its converted file is taking the download's place, the write waits
    // for that work's own write and is made after it.
    void storeUpdate(const DownloadedItem &item);
    // Whether a finished conversion's file is taking the download's place (on the store's queue).
    static bool isReplacingDownload(const DownloadedItem &item);
    void storeDelete(const DownloadedItem &item);
    void enterLibraryUnmeasured(const std::shared_ptr<DownloadedItem> &item);
    void endConversionAfterDownload(const DownloadedItem &item);
    // Asks for the picture of a record whose file exists and that has none yet.
    void requestThumbnail(const DownloadedItem &item);
    Node findNodeOfItem(const DownloadedItem &item) const;
    QList<std::shared_ptr<DownloadedItem>> collectItems(const Node &node) const;
    void postItems(const QString &name, const QList<std::shared_ptr<DownloadedItem>> &items,
                   const std::optional<QRectF> &animationStart);
    // Posts the records of the rows whose files exist; says so when none does.
    void sendItems(const QString &name, const QList<Node> &rows, const std::optional<QRectF> &animationStart);
    // The Locate / Remove / Cancel question about a row whose file is gone, and what its answer asks.
    void askAboutMissingFile(const Node &node);
    void startConversion(const Node &node, const IM_MediaItemPtr &mediaItem, const QVariantMap &settings);
    void conversionRefused(const Node &node, const QString &reason);
    void finishSortAction(const QStringList &selectedPaths);

    struct Measuring
    {
        std::shared_ptr<DownloadedItem> item;
        bool inLibrary = false; // stored already: the measurement only updates it
    };
    struct PendingConversion
    {
        std::weak_ptr<DownloadNode> node;
        QVariantMap settings;
    };

    DownloadedViewCtrlDelegate *m_delegate = nullptr;
    ConvertDialogs *m_dialogs = nullptr;
    Player m_player;
    PathAction m_revealer;
    PathAction m_urlOpener;
    PathAction m_clipboard;

    std::unique_ptr<DownloadedStore> m_store;
    QList<Node> m_downloadedNodeArr;
    QList<Node> m_displayNodeArr;
    QList<Node> m_playlistNodeArray;
    QList<std::weak_ptr<DownloadNode>> m_selection;
    QList<Measuring> m_measuring;
    bool m_isNetWorkLoader = false;
    bool m_loadingLibrary = false;
    QString m_libraryProblem;
    QString m_librarySetAside;
    QHash<QString, QString> m_thumbnailDic;
    QString m_searchText;
    int m_displayCount = 0;
    qint64 m_playingIndex = -1;

    std::unique_ptr<IM_ConvertTaskManager> m_converterTaskManager;
    QList<std::shared_ptr<ConvertTaskLinkAdapter>> m_links; // kept while their tasks run
    // Records changed while their download was being replaced: written again once it is.
    QSet<const DownloadedItem *> m_updatesAfterReplacing;
    struct LoadRequest
    {
        bool forConversion = false;
        QString path;
    };
    QList<LoadRequest> m_loadRequests; // the loader answers in the order asked
    QHash<QString, PendingConversion> m_probingForConversion; // file path -> conversion waiting for its probe
    QHash<const DownloadedItem *, QString> m_afterDownload; // converted after it finished -> its download's path
};
