#pragma once

#include "ConvertAnalytics.h"
#include "ConvertListMenu.h"
#include "IM_ConvertTask.h"
#include "IM_ConvertTaskDelegate.h"
#include "IM_ConvertTaskManager.h"
#include "IM_ConvertTaskManagerDelegate.h"
#include "MediaImportFrontEnd.h"
#include "MediaItemViewCtr.h"
#include "MediaItemViewCtrDelegate.h"
#include "ObserverToken.h"
#include "PageMenuTarget.h"
#include "ThumbnailTarget.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class ConvertDialogs;
class ConvertDockProgress;
class ConvertRowActionOpener;
class QMimeData;
class ConvertingViewCtrlDelegate;
class ImportPictureLog;
class SleepInhibitor;
struct tagEncodeParamEx;

// The conversion list ("Converting" tab of the convert page): the ordered rows waiting to be
// converted, and the driver that turns them into conversion runs.
//
// The list
//   - owns its rows (MediaItemViewCtr) in display order and is their delegate; it adds media (with
//     free titles and the default output format), removes rows (after cancelling a running task),
//     keeps a selection and answers the list-level questions the page asks;
//   - owns the engine's task queue and, in merge mode, the one merge task;
//   - checks the output folder and its space, makes output titles unique, starts and cancels runs,
//     applies the engine's reports to the rows, hands successful results to its page and ends runs
//     (rows reset, page unlocked, sleep allowed again, "TimeForScheduledTask" when nothing is left).
//
// Everything the user sees goes through collaborators the page installs: the page delegate, the
// dialogs (ConvertDialogs), the dock badge, the analytics sender, the "Finished" sound and the import
// front end. Without them the list still works and asks nobody (see ConvertDialogs for the answers).
//
// Settings are read from UserDefaults::standard(): "ConvertSameAsSource", "convertedPath",
// "ConvertTaskNumber", "SpeedUpConvert", "ConvertRemoveSrcFileItem", "GeneralAlertSound",
// "ApplyDeinterlaceToAll" and the list's format "<bundle name>/ConvertAllFormatID" (also written to the
// shared "<bundle name>/LastUsedFormatID", which the settings sheet moves too).
//
// Notifications: observes "CustomFormatItemDidRemoveNotification" (user info "RemovedFormatItemId",
// "DefaultFormatItemId") and "AutoLoadDVDCtrDidDetectDVDQuitNotification" (user info "path": the
// ejected disc's mount point); posts "TimeForScheduledTask" and "ConvertAllFormatChanged" (user info
// "FormatName": the new default format's name).
//
// Main thread only. The engine reports on the main thread.
class ConvertingViewCtrl : public QObject,
                           public MediaItemViewCtrDelegate,
                           public IM_ConvertTaskManagerDelegate,
                           public IM_ConvertTaskDelegate,
                           public MediaImportFrontEndDelegate,
                           public ThumbnailTarget,
                           public PageMenuTarget
{
    Q_OBJECT
public:
    using Rows = QList<MediaItemViewCtrPtr>;
    using ImportFrontEndFactory = std::function<std::unique_ptr<MediaImportFrontEnd>()>;

    // List types: 0 conversion list (the only one the convert page makes), 1 burn list, 2 edited
    // files.
    explicit ConvertingViewCtrl(int listType = 0, QObject *parent = nullptr);
    ~ConvertingViewCtrl() override;

    // --- Collaborators ---------------------------------------------------------------------------
    ConvertingViewCtrlDelegate *delegate() const { return m_delegate; }
    void setDelegate(ConvertingViewCtrlDelegate *delegate) { m_delegate = delegate; }
    void setDialogs(ConvertDialogs *dialogs) { m_dialogs = dialogs; }
    void setDockProgress(ConvertDockProgress *dock) { m_dock = dock; }
    void setAnalyticsSender(ConvertAnalytics::Sender sender) { m_analytics = std::move(sender); }
    const ConvertAnalytics::Sender &analyticsSender() const { return m_analytics; }
    // Plays the sound "Finished" at the end of a run (default: FinishedSound::play).
    void setFinishedSoundPlayer(std::function<void()> player) { m_playSound = std::move(player); }
    // Makes the front end of each import (default: MediaLoaderCtr without panels or sheets).
    void setImportFrontEndFactory(ImportFrontEndFactory factory) { m_importerFactory = std::move(factory); }
    // Whether the server switch forbids the metadata button (default: it does not).
    void setRiskSwitchState(std::function<bool()> state) { m_riskSwitch = std::move(state); }
    // Opens the format picker at a format; forRow says it was opened for one row.
    void setFormatPickerOpener(std::function<void(int formatID, bool forRow)> opener)
    {
        m_openPicker = std::move(opener);
    }

    // --- Rows ------------------------------------------------------------------------------------
    const Rows &getMediaNodeArray() const { return m_rows; }
    int medialistType() const { return m_listType; }
    void setMedialistType(int type) { m_listType = type; }
    // Appends one row per item.
    void addMediaFiles(const IM_MediaItemList &items);
    // Inserts one row per item at index (appends when index is -1 or not below the row count). Titles
    // lose ":" and "/" and become free; each row gets the default output format. Then the last row is
    // selected.
    //
    // Making a row takes a while (its format, title and details), so a long list goes in at most
    // kRowsPerTurn rows (and kRowTurnBudgetMs) per event-loop turn and shows as it fills; a list of up
    // to kRowsPerTurn items is inserted before the call returns, unless an earlier insertion still
    // runs. Insertions are made in the order they were asked for, each at its index as the rows then
    // stand.
    // rowsInsertionFinished() says when the last waiting row is in.
    void insertMediaFiles(const IM_MediaItemList &items, qsizetype index, bool hasEdited = false);
    static constexpr qsizetype kRowsPerTurn = 25;
    static constexpr qint64 kRowTurnBudgetMs = 6;
    // Rows asked for are still waiting to be inserted.
    bool isInsertingRows() const { return !m_pendingInsertions.isEmpty(); }
    // A title no row uses (the row given is not counted).
    QString getUnUsedTitle(const QString &title) const;
    QString getUnUsedTitleForRow(const QString &title, const MediaItemViewCtr *row) const;
    // Another row than row has exactly this title.
    bool existsOutputFileTitle(const QString &title, const MediaItemViewCtr *row) const;
    MediaItemViewCtrPtr rowAt(qsizetype index) const { return m_rows.value(index); }
    qsizetype indexOfRow(const MediaItemViewCtr *row) const;
    MediaItemViewCtrPtr findMediaItemByItem(const IM_MediaItem *item) const;
    // Rows whose source path contains the text.
    Rows findItemsByFilePath(const QString &text) const;

    // Removing rows. A row whose task runs is cancelled first and leaves once the engine reports the
    // cancellation; ask says whether a running row needs the user's yes.
    void mediaItemWillDeleteAsk(MediaItemViewCtr &row, bool ask);
    void mediaItemDidDelete(MediaItemViewCtr &row);
    void deleteTaskWithItem(MediaItemViewCtr &row);
    // Every row (after asking while a row waits or runs).
    void deleteAllItem();
    // The rows of an ejected disc: those whose source lies under that mount point.
    void deleteItemsForDVDQuitNofificaion(const QString &discPath);
    bool isDeleteByAskWhenRunning();

    // The selection (row indexes, ascending), kept by the table.
    QList<int> selectedRows() const;
    void setSelectedRows(const QList<int> &rows);
    // Selects that one row (the index clamped into the list); nothing for an empty list.
    void updateSelectedRow(qsizetype index);
    bool isSelectItemsCanConvert() const;
    bool isSelectItemsCanPause() const;
    bool isSelectItemsCanResume() const;
    bool isSelectItemsCanRename() const;
    bool isSelectItemsHasFinished() const;

    // --- List state ------------------------------------------------------------------------------
    // Some row waits, runs or is paused.
    bool isHasTask() const;
    // Posts "TimeForScheduledTask" when no row waits, runs or is paused.
    void checkAndSendTasksHaveFinished();
    bool isSamePathAsSource() const;
    bool isHaveDiscDVDItem() const;
    bool allowMetadata() const;
    bool isConvertAllRuning() const { return m_isConvertAllRuning; }
    void setIsConvertingOrBurn(bool running);
    bool blMegerVideo() const { return m_blMegerVideo; }
    void setMergerAll(bool merge);
    bool isCanDrog() const { return m_isCanDrog; }
    void setCanDrog(bool can) { m_isCanDrog = can; }
    bool bAutoTest() const { return m_bAutoTest; }
    void setAutoTest(bool on) { m_bAutoTest = on; }
    QString strLoadType() const { return m_strLoadType; }
    void setStrLoadType(const QString &type) { m_strLoadType = type; }
    int convertCount() const { return m_nConvertCount; }
    void dataCollectConvertCount();
    // The list emits rowsRefreshed() and tells its page.
    void refreshConvertingTableview();
    // The sleep inhibition of the current run is held.
    bool isPreventingSleep() const { return bool(m_sleepInhibitor); }

    // --- Player navigation over the rows ---------------------------------------------------------
    qint64 playIndex() const { return m_playIndex; }
    void setPlayIndex(qint64 index) { m_playIndex = index; }
    // A next row exists after the played one (never on an empty list).
    bool nextPlayItemEnabled() const;
    // The next / previous row's item, wrapping around; null on an empty list.
    IM_MediaItemPtr nextMediaItem();
    IM_MediaItemPtr prevMediaItem();

    // --- Default output format -------------------------------------------------------------------
    // The stored "<bundle name>/ConvertAllFormatID" (else, from older settings,
    // "<bundle name>/LastUsedFormatID"); 47 when missing or unknown to the catalogue.
    int getDefaultFormatID();
    int defaultFormatID() const { return m_defaultFormatID; }
    // Stores the list's format under both keys (the format picker opens on the shared one).
    void saveDefaultFormatID(int formatID);
    // The name of the list's format.
    QString getDefaultFormatExt();
    static QString convertAllFormatKey();
    static QString lastUsedFormatKey();

    // --- Output folder and checks ----------------------------------------------------------------
    // The folder an item's output goes to (the one rows without "same as source" use, for none).
    QString outputPathForSourceFile(const QString &sourcePath) const;
    // The full output path of a row's item in the next run.
    QString outputFileForItem(const IM_MediaItem &item) const;
    // Creates the folder when it is the default output folder in use and missing.
    void setSelectedItem(const QString &folder);
    static int getFoldStatus(const QString &folder);
    static float getLocalDeviceSize(const QString &path);
    qint64 getEstimateSize() const;
    bool checkSelectedPath();
    bool checkAllSelectedPathOkOrNot();
    bool checkSelectedPathWithItem(MediaItemViewCtr &row);
    bool checkDVDOutPutIsSameAsSource(MediaItemViewCtr &row);
    void checkDVDOutPutIsSameAsSourceAllItems();
    static bool currentFormatIsHttpMP4(int formatID);

    // --- Output naming ---------------------------------------------------------------------------
    bool isSameAsSourcePathName(const IM_MediaItem &item) const;
    bool existsOutputFileTitleInMediaArray(const QString &title, const Rows &rows, const MediaItemViewCtr *row) const;
    void autoRenameMediaItemView(MediaItemViewCtr &row);
    void autoRenameAllItem(const Rows &rows);
    bool autoRenameMegerItem(IM_MediaItem &mergeItem);
    void dealWithSameASSourcePath();
    void addVRSuffix2MediaItemView(MediaItemViewCtr &row);
    void addVRSuffix2AllItem(const Rows &rows);
    void removeVRSuffix2AllItem(const Rows &rows);
    // Asks before replacing existing outputs; rows that must not be converted leave the array.
    void renameReplaceConfirm(Rows &rows);
    bool renameMegerItemConfirm(IM_MediaItem &mergeItem);

    // --- Runs ------------------------------------------------------------------------------------
    void startConverterAll();
    bool videosCommonConverting(Rows &rows);
    bool addConvertTaskWithItem(MediaItemViewCtr &row, bool askRename);
    bool deleteConvertTaskWithItem(MediaItemViewCtr &row);
    void cancelConverterAll();
    // The application quits: every task still working or paused is cancelled and waited for, so that
    // no worker outlives the app and no partial output stays behind.
    void applicationWillQuit();
    void clearConvertTaskManager();
    void clearMergerConvertTask();
    void resetMediaItemViewListStatus();
    void setOperationLimitforConverting(bool limit);
    void setMergeEnabledToDelegate(bool enabled);
    // The parallel limit of the next run: "ConvertTaskNumber" when 1 to 8, else 2; 1 for the edit
    // list or while a disc row is listed.
    int parallelLimit() const;
    IM_ConvertTaskManager &convertTaskManager() { return *m_convertTaskManager; }
    IM_ConvertTaskPtr mergerTask() const { return m_mergerTask; }
    int mergerIndex() const { return m_mergerIndex; }

    // --- Merge -----------------------------------------------------------------------------------
    IM_MediaItemPtr getParentItemFormMegerAllItem(const Rows &rows);
    void megerVideosConverting(const Rows &rows, const IM_MediaItemPtr &parent);

    // --- Engine reports and the end of a run -----------------------------------------------------
    void mediaConvertMgrStartAllTasks(IM_ConvertTaskManager &manager) override;
    void mediaConvertMgrStartTask(IM_ConvertTaskManager &manager, IM_ConvertTask &task) override;
    void mediaConvertMgrProgressTask(IM_ConvertTaskManager &manager, IM_ConvertTask &task) override;
    void mediaConvertMgrEndTask(IM_ConvertTaskManager &manager, IM_ConvertTask &task) override;
    void mediaConvertMgrCanceledTask(IM_ConvertTaskManager &manager, IM_ConvertTask &task) override;
    void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager &manager) override;
    // The merge task's own reports.
    void mediaConvertStartTask(IM_ConvertTask &task) override;
    void mediaConvertProgressTask(IM_ConvertTask &task) override;
    void mediaConvertFinishOneFile(IM_ConvertTask &task) override;
    void mediaConvertEndTask(IM_ConvertTask &task) override;
    void mediaConvertAllEnd();
    MediaItemViewCtrPtr getMediaItemViewCtrlByTask(const IM_ConvertTask *task) const;
    MediaItemViewCtrPtr mediaItemViewCtrlForTask(const IM_ConvertTask *task) const;

    // --- Row messages ----------------------------------------------------------------------------
    void mediaItemStartConverter(MediaItemViewCtr &row) override;
    void mediaItemwillPause(MediaItemViewCtr &row) override;
    void mediaItemwillResume(MediaItemViewCtr &row) override;
    void mediaItemwillCancel(MediaItemViewCtr &row) override;
    void mediaItemWillDelete(MediaItemViewCtr &row) override;
    void mediaItemWillChangeFormat(MediaItemViewCtr &row) override;
    void mediaItemWillResetWhenFinish(MediaItemViewCtr &row) override;
    void mediaItemDidChangeSubtitle(MediaItemViewCtr &row) override;
    void mediaItemTrackDidChange(MediaItemViewCtr &row) override;
    std::optional<bool> mediaitemShouldChange(MediaItemViewCtr &row) override;
    std::optional<bool> mediaitemDidChangeDisplayName(MediaItemViewCtr &row, const QString &title) override;
    std::optional<QString> getUnUsedName(const QString &title) override;
    std::optional<QString> getUnUsedTitleForMediaItemViewCtr(const QString &title,
                                                             const MediaItemViewCtr &row) override;

    // --- Output formats --------------------------------------------------------------------------
    // Opens the picker for the whole list (at the default format) or for one row.
    void changeAllItemFormat();
    void showConverterFormat(int formatID);
    void changeConverterFormatWithFormat(MediaItemViewCtr &row);
    // The picker's choice: for the row it was opened for, else the list's new default for every idle
    // row. An id the catalogue does not know changes nothing.
    void formatSelectorDidSelectItem(int formatID);
    // The format's parameters were saved in the settings sheet: from now on they stand for the
    // format's defaults wherever the list applies it. The picker's row (or, opened for the list,
    // every idle row) gets the format with them, and so does every other idle row already on it.
    void formatSelectorDidChangeParam(int formatID, const tagEncodeParamEx &param);
    // The parameters saved for a format in the settings sheet; null while it has its defaults.
    const tagEncodeParamEx *formatParam(int formatID) const;
    void formatSelectorWillDismiss();
    MediaItemViewCtr *seleteItemCtrl() const { return m_seleteItemCtrl.data(); }
    void setDefaultFormatID(int formatID);
    void setConverterFormat(MediaItemViewCtr &row, int formatID);
    void setAllMediaViewCtrForChangedEncParam();
    void setCompressionInfo(MediaItemViewCtr &row, const QVariantMap &settings);
    int smartFitFormatID(const MediaItemViewCtr &row) const;
    void formatCustomDidDelete(int removedID, int replacementID);
    // Where the picker's top-left corner goes, from the main window's frame in bottom-left-origin
    // screen points: right edge less 574 (874 for a row), top edge less 156.
    static QPointF formatPickerLocation(const QRectF &windowFrame, bool forRow);

    // --- Adding media ----------------------------------------------------------------------------
    void initMediaLoader();
    MediaImportFrontEnd *mediaLoader() const { return m_mediaLoader.get(); }
    // Asks for one folder and loads its media, or the DVD it holds, or its camcorder clips.
    void loaderFolder();
    void loaderFiles();
    void loaderDragFiles(const QStringList &paths);
    void loaderDVDFilePath(const QString &path);
    void loaderDVDWithType(int importType);
    void loadItemsWithThumbmail(const IM_MediaItemList &items);
    void loadItems(const IM_MediaItemList &items);
    void addThumbnail(const IM_MediaItemList &items);
    void mediaLoaderDidStartLoad(MediaImportFrontEnd &loader, const QStringList &files) override;
    void importFileDidEnd(MediaImportFrontEnd *loader, const IM_MediaItemList &items,
                          const QStringList &cancelledFiles) override;
    void onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int programID) override;
    // A DVD piece (a VOB or VRO file), whose picture the rows of its title take too.
    static bool isDVDPiece(const QString &path);
    // A folder of more than two entries that holds "VIDEO_TS.IFO", or one whose "VIDEO_TS" is one.
    static bool isDVDFolder(const QString &path);

    // --- Uploading to a video site (ConvertingViewCtrl+Upload.cpp) ---------------------------------
    // The Export menu's upload items. No upload window exists, so they start nothing.
    Q_INVOKABLE void clickUploadingToYouTube() { clickUploadingToSocial(0); }
    Q_INVOKABLE void clickUploadingToFacebook() { clickUploadingToSocial(1); }
    Q_INVOKABLE void clickUploadingToVimeo() { clickUploadingToSocial(2); }
    void clickUploadingToSocial(int site);
    // The upload items are the list's own (isCare set) and enabled when it has rows and nothing
    // waits, runs or is paused; other actions are left to others.
    bool validateMenuItem(const QString &action, bool *isCare) const override;
    // Whether engine reports go to an upload window instead of the rows: never, as none exists.
    bool isBeginExportWndModalSession() const { return false; }

    // --- Automatic test mode ---------------------------------------------------------------------
    // The root folder and conditions (default: "AutoTestRootDir" and "AutoTestConditions" of the
    // application's Info.plist).
    void setAutoTestConfiguration(const QString &rootDir, const QVariantList &conditions);
    void importFullFormatMediaItems(const IM_MediaItemList &items);
    std::optional<QString> autoTestOutputPath(const IM_MediaItem &item) const;
    QString autoTestRunFolder() const { return m_autoTestRunFolder; }

    // --- Context menu, row actions and drag and drop (ConvertingViewCtrl+Menu.cpp, +DragDrop.cpp) -----
    // The windows rows open (player, editors, information, file manager); not owned. Without one the
    // list says those windows are not available.
    void setRowActionOpener(ConvertRowActionOpener *opener) { m_rowActions = opener; }
    // The row the menu acts on: the most recently selected row still listed, or -1.
    int selectedRow() const;
    // Runs a choice of the context menu (ConvertListMenu) on the selection.
    void performMenuAction(ConvertListMenu::Action action);
    void playSelectItem();
    void convertSelectItem();
    void pauseSelectItems();
    void resumeSelectItems();
    void deleteSelectItems();
    void renameSelectItem();
    void infomaitonItem();
    void fixMetadataItem();
    void showSourceInFinderItem();
    void showOutputInFinderItem();
    // The row messages of the play, edit, metadata and compress buttons.
    void mediaItemwillPlay(MediaItemViewCtr &row) override;
    void mediaItemwillEditType(MediaItemViewCtr &row, int type) override;
    void mediaItemWillSearchMetaDataInfo(MediaItemViewCtr &row) override;
    void mediaItemWillCompress(MediaItemViewCtr &row) override;
    // The items the video editor may work on: with video that is kept, from a file that exists.
    IM_MediaItemList getEffectMediaItemArray() const;
    // Splits a row by its trim sections: the row keeps the first, each further section becomes a new
    // edited row right after it. thumbnails, when given, are the sections' pictures in order.
    void cutTrimsMediaItem(MediaItemViewCtr &row, const QList<QImage> &thumbnails = {});
    // A media path without a program suffix (a ":" among its last four characters).
    static QString playablePath(const QString &mediaPath);

    // Drag and drop. Rows travel as kRowsMimeType; files as URLs; media-browser entries as
    // kMediaBrowserMimeType (UTF-8 paths, one a line).
    static constexpr const char *kRowsMimeType = "MediaListDragType";
    static constexpr const char *kMediaBrowserMimeType = "com.corvanta.pastboard.mediabrowser.adder";
    // The data of a drag of these rows; null when dragging is off or a row is not selected.
    std::unique_ptr<QMimeData> writeRowsWithIndexes(const QList<int> &rows) const;
    // What a drop of this data above row would do: Qt::MoveAction for this list's rows,
    // Qt::CopyAction for files the import accepts, Qt::IgnoreAction when refused.
    Qt::DropAction validateDrop(const QMimeData &data, int row) const;
    // Reorders the rows, or schedules the dropped files for loading (0.1 s later); false when refused.
    bool acceptDrop(const QMimeData &data, int row);
    // Loads dropped paths.
    void renewReciveFiles(const QStringList &paths);
    // Whether an import of that type takes these paths (default: when one of them exists). It may
    // read the disk (list folders), so it runs on a worker thread, once per drag.
    void setDropAcceptanceRule(std::function<bool(int importType, const QStringList &paths)> rule)
    {
        m_dropRule = std::move(rule);
    }
    // A drag from outside entered the list: whatever was decided for an earlier drag no longer holds.
    // Files dragged in are judged once per drag, in the background; until the answer is in, the drag
    // is taken as acceptable (the import refuses what it cannot take).
    void dragEntered();
    bool isDropVerdictPending() const;

Q_SIGNALS:
    // The row's title should become editable (the widget showing the row does it).
    void renameRequested(MediaItemViewCtr *row);

private:
    ConvertRowActionOpener &rowActions() const;
    void notAvailable(const QString &englishText) const;
    QStringList droppedPaths(const QMimeData &data, int &importType) const;
    // The verdict on the files of the current drag, asked for in the background on first need.
    bool dropVerdictFor(int importType, const QStringList &paths) const;
    ConvertRowActionOpener *m_rowActions = nullptr;
    std::function<bool(int, const QStringList &)> m_dropRule;
    struct DropVerdict
    {
        quint64 drag = 0;
        int importType = 0;
        QStringList paths;
        std::optional<bool> accepted; // empty while it is worked out
    };
    // Mutable: the verdict is a cache of what validateDrop answers.
    mutable std::optional<DropVerdict> m_dropVerdict;
    quint64 m_dragSerial = 0;

public:
    // --- End of context menu, row actions and drag and drop ----------------------------------------

Q_SIGNALS:
    // The rows changed (inserted, removed, reordered); the table reloads.
    void rowsRefreshed();
    // Every row asked for by insertMediaFiles() is in the list.
    void rowsInsertionFinished();
    void selectionChanged();

private:
    // A log for the pictures of one import's files (answers pass through it to this list).
    std::shared_ptr<ImportPictureLog> newPictureLog();
    struct PendingInsertion
    {
        IM_MediaItemList items;
        qsizetype next = 0;
        qsizetype position = -1; // -1: append
        bool hasEdited = false;
    };
    // Inserts waiting rows, all of them or one turn's worth, and comes back on the next turn when
    // some still wait.
    void insertPendingRows(bool all);
    void insertRow(const IM_MediaItemPtr &item, qsizetype position, bool hasEdited, bool allowMeta);
    QList<PendingInsertion> m_pendingInsertions;

    MediaItemViewCtrPtr rowPtr(const MediaItemViewCtr &row) const;
    // Where the item's output goes: its test-mode folder, else the output folder for its source.
    QString outputFolderForItem(const IM_MediaItem &item) const;
    void removeRow(MediaItemViewCtr &row);
    void sendAnalytics(const QString &action, const QString &label) const;
    ConvertDialogs &dialogs() const;
    void showMessage(const QString &englishText) const;
    void preventSleep(bool prevent);
    void startSingleRow(MediaItemViewCtr &row);
    void sendInsertAnalytics(const IM_MediaItem &item);
    // Replays a merge task's report on the main thread when it came from elsewhere; true when it did.
    bool replayOnMainThread(IM_ConvertTask &task, void (ConvertingViewCtrl::*report)(IM_ConvertTask &));
    void sendTaskEndEvents(const IM_ConvertTask &task);
    void sendResultEvent(const IM_ConvertTask &task, const QString &label);
    // Whether each output folder's volume holds what the rows given will write there.
    bool spaceCheck(const Rows &rows, bool singleRowRounding);
    // Keeps an object alive until the event loop's next turn (like an autorelease).
    void releaseLater(std::shared_ptr<const void> keep);

    int m_listType = 0;
    ConvertingViewCtrlDelegate *m_delegate = nullptr;
    ConvertDialogs *m_dialogs = nullptr;
    ConvertDockProgress *m_dock = nullptr;
    ConvertAnalytics::Sender m_analytics;
    std::function<void()> m_playSound;
    ImportFrontEndFactory m_importerFactory;
    std::function<bool()> m_riskSwitch;
    std::function<void(int, bool)> m_openPicker;

    Rows m_rows;
    QList<QPointer<MediaItemViewCtr>> m_selection;
    std::shared_ptr<MediaImportFrontEnd> m_mediaLoader;
    QList<std::shared_ptr<MediaImportFrontEnd>> m_runningLoaders; // imports not ended yet
    QHash<QString, QString> m_thumbnailDic;
    // The pictures of each import's files: their answers come here through them, and the files without
    // one are logged in a line per import. Those done are dropped when the next import starts.
    std::vector<std::shared_ptr<ImportPictureLog>> m_pictureLogs;
    std::unique_ptr<IM_ConvertTaskManager> m_convertTaskManager;
    IM_ConvertTaskPtr m_mergerTask;
    int m_mergerIndex = -1;
    int m_defaultFormatID = 47;
    std::map<int, std::shared_ptr<const tagEncodeParamEx>> m_formatParams;
    bool m_blMegerVideo = false;
    bool m_isConvertAllRuning = false;
    bool m_isCanDrog = true;
    bool m_bAutoTest = false;
    bool m_isClickConvertAll = false;
    QString m_strLoadType;
    int m_nConvertCount = 0;
    qint64 m_playIndex = -1;
    bool m_deletePlayingItem = false;
    QPointer<MediaItemViewCtr> m_seleteItemCtrl;
    std::unique_ptr<SleepInhibitor> m_sleepInhibitor;
    std::optional<QString> m_autoTestRoot;
    QVariantList m_autoTestConditions;
    QString m_autoTestRunFolder;
    QHash<const IM_MediaItem *, QString> m_autoTestOutputDir;
    ObserverToken m_formatRemovedObserver;
    ObserverToken m_discEjectObserver;
    ObserverToken m_quitObserver;
    QObject m_releaseContext; // holds removed rows and tasks until the event loop's next turn
};
