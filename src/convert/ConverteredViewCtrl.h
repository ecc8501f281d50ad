#pragma once

#include "ConvertAnalytics.h"
#include "DownloadNode.h"
#include "DownloadedItem.h"
#include "IM_MediaItem.h"
#include "ThumbnailTarget.h"
#include "ZQMediaLoaderDelegate.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ConvertDialogs;
class IM_ConvertTask;

// The converted list ("Converted" tab of the convert page): the files conversions produced, newest
// first, kept across runs in "ConverterFinishItem.plist" (a keyed archive of an array of
// DownloadedItem records) in the brand's data folder. Each entry is a DownloadNode wrapping one
// record.
//
// A successful conversion is added by its output file: the file is probed (one at a time, in arrival
// order), a record is made from what the probe says and put at the top, and the list is saved. The
// list filters by a search text and offers play, rename, delete, delete all, clear invalid files, show
// in the file manager and add to the transfer list; a widget shows displayItemArray() and calls these.
//
// The file is written after every change, on a queue of its own (atomically; the list's content is
// taken on the main thread); a damaged file is set aside (".corrupt-<time>") before anything
// overwrites it. Identities are the next free numbers.
//
// Notifications: posts "AddToTransferNotification" with user info "Items" (a list of the records as
// keyed objects) and, for one row's request, "AminFrame" (the row's rectangle as "{{x, y}, {w, h}}").
//
// Main thread only.
class ConverteredViewCtrl : public QObject, public ZQMediaLoaderDelegate, public ThumbnailTarget
{
    Q_OBJECT
public:
    using Node = std::shared_ptr<DownloadNode>;
    using Player = std::function<void(const QString &filePath, const QStringList &externalSubtitles)>;
    using Revealer = std::function<void(const QString &path)>;

    enum class MenuAction { Play, Rename, Delete, DeleteAll, CollateFiles, AddToBurn, ShowInFinder, AddToTransfer };

    explicit ConverteredViewCtrl(QObject *parent = nullptr);
    ~ConverteredViewCtrl() override;

    // --- Collaborators ---------------------------------------------------------------------------
    void setDialogs(ConvertDialogs *dialogs) { m_dialogs = dialogs; }
    void setAnalyticsSender(ConvertAnalytics::Sender sender) { m_analytics = std::move(sender); }
    // Plays a file in the player window (default: nothing).
    void setPlayer(Player player) { m_player = std::move(player); }
    bool hasPlayer() const { return bool(m_player); }
    // Shows a path selected in the file manager (default: CommonFunUI::showFileInFinder).
    void setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }
    // Shows a path in the file manager through the revealer.
    void reveal(const QString &path) const;

    // --- The file --------------------------------------------------------------------------------
    static QString finishedPlistPath();
    // The files the stored list's records name (file, subtitle, pictures). Any thread; blocks on the file.
    static QSet<QString> storedFiles();
    static QString thumbnailFolder();
    // Reads the file (a missing file gives an empty list); replaces the entries.
    void loadFinishItem();
    // Reads the file on the save queue and adds its entries on the main thread (below any added
    // meanwhile); finishItemsLoaded follows. For a list of any length, the main thread never waits.
    void loadFinishItemInBackground();
    bool isLoadingFinishItems() const { return m_loadsUnderWay > 0; }
    // Writes the entries (in the background, one write at a time for the whole process);
    // waitForSaves() returns once every write asked for so far has been done.
    void saveFinishItem();
    void waitForSaves();

    // --- Entries ---------------------------------------------------------------------------------
    const QList<Node> &mediaItemArray() const { return m_mediaItemArray; }
    // The entries shown: all, or those whose file name holds the search text.
    const QList<Node> &displayItemArray() const { return m_displayItemArray; }
    static std::shared_ptr<DownloadedItem> recordOf(const Node &node);

    // The search text (trimmed; empty shows everything) and the list refreshed for it.
    void setSearchText(const QString &text);
    std::optional<QString> getSearchStr() const;
    void refreshConvertedTableView();
    void startShowConvertedView() { refreshConvertedTableView(); }
    // "%d items" for the shown entries, empty when none is shown.
    QString stateInfo() const { return m_stateInfo; }

    // --- Adding conversions ----------------------------------------------------------------------
    void addConvertedMediaTask(const IM_ConvertTask &task);
    void addConvertedFile(const QString &path);
    void loadNextConvertedFile();
    bool isLoading() const { return m_isLoading; }
    QStringList waitLoadArray() const { return m_waitLoadArray; }
    void addConvertedMediaItem(const IM_MediaItem &item);
    std::shared_ptr<DownloadedItem> iMMediaToDownloadNote(const IM_MediaItem &item) const;

    void mediaLoaderDidStartLoad(ZQMediaLoader &loader, const QVariantMap &userInfo) override;
    void mediaLoaderDidEndLoad(ZQMediaLoader &loader, const QVariantMap &userInfo) override;
    void onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int programID) override;

    // --- Selection and operations ----------------------------------------------------------------
    // Indexes into the shown entries.
    QList<int> selectedRows() const;
    void setSelectedRows(const QList<int> &rows);
    bool validateMenuItem(MenuAction action) const;
    bool hasTransferTask() const;

    void playVideo();
    void playWillStart(const Node &node);
    // The record's file exists; otherwise (with at most one row selected) asks whether to locate the
    // file or remove the entry.
    bool checkSelectedFilesExist(const Node &node);
    void locateFile();
    // The entry whose title the user may now edit (its file exists); null for none.
    Node renameTitle();
    // The end of title editing: renames the file when the name is valid and free.
    void changeDidEnd(const Node &node, const QString &text);
    void deleteItem();
    void downloadedItemWillDelete(const Node &node);
    void deleteAll();
    void collateFile();
    void downloadedItemAddToTransfer(const Node &node, const QRectF &animationStart);
    void addToTransferItem();

    // --- Player navigation over the shown entries (file paths; empty for none) -------------------
    // The index of the entry being played in the shown list; -1 before the first, or the place before
    // where the played entry was once it is gone, so that the next one follows on. Always in range.
    qint64 playingIndex() const { return m_playingIndex; }
    bool nextPlayItemEnabled() const;
    QString nextPlayItem();
    QString previousItem();

    // The subtitle files beside a media file whose names start with its name, sorted.
    static QStringList getExternalSubtitleWithFile(const QString &mediaPath);
    // The first 200 characters of a name.
    static QString rightFileNameLength(const QString &name);
    // Not blank and free of * | : " < > ? \ /.
    static bool isRightFileName(const QString &name);
    // The form of a text the searches compare: without case and accents.
    static QString foldedForSearch(const QString &text);

Q_SIGNALS:
    // The shown entries changed; the table reloads.
    void listRefreshed();
    // One entry's record changed (title, thumbnail); its row redraws.
    void entryChanged(const std::shared_ptr<DownloadNode> &node);
    // The entries of the file are in the list (after a load in the background).
    void finishItemsLoaded();

private:
    void sendAnalytics(const QString &label) const;
    ConvertDialogs &dialogs() const;
    // Keeps the play index on the entry being played as the shown list changes.
    void followPlayingEntry();
    QList<Node> selectedNodes() const;
    void removeEntries(QList<Node> nodes, bool deleteThumbnails);
    qint32 nextFreeIdentity() const;
    void adoptFinishItems(const QList<std::shared_ptr<DownloadedItem>> &records);
    // Asks for a new picture for each of records whose file is there and picture is not.
    void askForMissingPictures(const QList<std::shared_ptr<DownloadedItem>> &records);

    ConvertDialogs *m_dialogs = nullptr;
    ConvertAnalytics::Sender m_analytics;
    Player m_player;
    Revealer m_revealer;

    QList<Node> m_mediaItemArray;
    QList<Node> m_displayItemArray;
    QList<std::weak_ptr<DownloadNode>> m_selection;
    QString m_searchText;
    QString m_stateInfo;
    qint64 m_playingIndex = -1;
    std::weak_ptr<DownloadNode> m_playingNode;
    bool m_followsPlayingNode = false;
    QStringList m_waitLoadArray;
    bool m_isLoading = false;
    int m_loadsUnderWay = 0;
    bool m_saveAfterLoad = false;
    QHash<QString, QString> m_thumbnailDic;
};
