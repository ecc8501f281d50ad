#pragma once

#include "DLoadingItemViewCtrDelegate.h"
#include "DownloadTableViewDataSource.h"
#include "ObserverToken.h"
#include "PageMenuTarget.h"
#include "ZQMediaDownloadTaskDispatcherDelegate.h"
#include "ZQMediaDownloadTaskObserver.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CMMenu;
class DLoadingItemViewCtr;
class DownloadNode;
class DownloadTableView;
class DownloadingActionViewCtrl;
class DownloadingViewCtrDelegate;
class QLabel;
class QMimeData;
class QTimer;
class ZQMediaDownloadTaskDispatcher;

// The list of running downloads: it owns the download engine's dispatcher, hands it every request
// with its request dictionary, mirrors the engine's queue as nodes grouped by playlist, shows them
// with one row per task, keeps the engine's settings in step with the preferences, offers the
// commands on the queue and passes each finished download to the page.
class DownloadingViewCtr : public QWidget,
                           public ZQMediaDownloadTaskDispatcherDelegate,
                           public ZQMediaDownloadTaskObserver,
                           public DownloadTableViewDataSource,
                           public DLoadingItemViewCtrDelegate,
                           public PageMenuTarget
{
    Q_OBJECT
public:
    // The quit notification the shell posts; the running programs stop and the queue stays.
    static inline const QString kAppWillQuitNotification = QStringLiteral("AppWillQuitNotification");
    static inline const QString kPreferencesUpdate = QStringLiteral("Noticication-Named-Preferences-Update");
    static inline const QString kDragURLToMainApp = QStringLiteral("DragURLToMainApp");
    static constexpr int kHeaderRowHeight = 117;
    static constexpr int kRowHeight = 81;

    explicit DownloadingViewCtr(QWidget *parent = nullptr);
    ~DownloadingViewCtr() override;

    void setDelegate(DownloadingViewCtrDelegate *delegate) { m_delegate = delegate; }
    ZQMediaDownloadTaskDispatcher *mediaDownloadDispatcher();
    DownloadTableView *tableView() const { return m_tableView; }

    // Requests. The address may be absent (a request the address clean-up refused): nothing is added.
    ZQMediaDownloadTaskPtr addMediaDownloadTask(const std::optional<QString> &url, const QVariantMap &params);
    ZQMediaDownloadTaskPtr addMediaDownloadTaskIsShowOptions(const std::optional<QString> &url,
                                                             const std::optional<QVariantMap> &params,
                                                             bool showOptions);
    void addMediaDownloadTasks(const QList<QVariantMap> &items, const std::optional<QString> &from,
                               const QVariantMap &params);

    int tasksCount() const { return int(m_downloadTaskNodeArray.size()); }
    bool isAnyTaskRunning() const;
    bool isAnyTaskDownloading() const;
    int downloadingTaskCount() const;
    bool isPauseAllEnabled() const;
    bool isResumeAllEnabled() const;
    void refreshDownloadingItem();
    void updateUi();
    // The application icon's badge: the number of running downloads and their progress together.
    // Refreshed with the list, and every second while downloads run.
    void updateDockIconProgress();
    Q_INVOKABLE void pauseAll();
    Q_INVOKABLE void resumeAll();
    void setTurboModeState(bool on);
    void preferencesDidUpdate();
    void checkDownloadDestPath();
    void closeAllDownloadingTask();

    // The nodes: one per task in queue order, and the rows shown.
    QList<std::shared_ptr<DownloadNode>> downloadTaskNodeArray() const { return m_downloadTaskNodeArray; }
    QList<std::shared_ptr<DownloadNode>> displayNodeArray() const { return m_displayNodeArray; }
    // The row of a shown node, made when the table first shows it.
    DLoadingItemViewCtr *rowForDisplayIndex(int row);
    bool isIntroduceShown() const;

    // Commands of the queue and its menu.
    enum class Command {
        Pause,
        Resume,
        RetryAll,
        Delete,
        DeleteAll,
        CopyUrl,
        GotoPage,
        Expand,
        Collapse,
        Priority,
        PauseAll,
        ResumeAll
    };
    bool validateMenuItem(Command command) const;
    void perform(Command command);
    // The same commands from the application's main menu (its Download menu), by action name; they
    // are offered only while this list is on show.
    Q_INVOKABLE void clickPauseMenuItem() { perform(Command::Pause); }
    Q_INVOKABLE void clickResumeMenuItem() { perform(Command::Resume); }
    Q_INVOKABLE void clickRetryAllMenuItem() { perform(Command::RetryAll); }
    Q_INVOKABLE void clickDeleteMenuItem() { perform(Command::Delete); }
    Q_INVOKABLE void clickDeleteAllMenuItem() { perform(Command::DeleteAll); }
    bool validateMenuItem(const QString &action, bool *isCare) const override;
    CMMenu *contextMenu() const { return m_menu; }
    void pauseDownloadArray(const QList<std::shared_ptr<DownloadNode>> &nodes);
    void resumeDownloadArray(const QList<std::shared_ptr<DownloadNode>> &nodes);
    void deleteDownloadTask(const QList<ZQMediaDownloadTaskPtr> &tasks);
    void deleteItemWithKeyDown(const void *table);
    void showActionViewForItem(const std::shared_ptr<DownloadNode> &node, int row);
    DownloadingActionViewCtrl *actionView() const { return m_actionView.get(); }

    // The confirmation of a deletion (0 confirms); the dialog by default.
    void setConfirmForTesting(std::function<int(int type)> confirm) { m_confirm = std::move(confirm); }
    // The options window for a YouTube page: answers its code and fills the request; the window by
    // default.
    using OptionsRunner = std::function<int(const QString &url, const QVariantMap &caller, QVariantMap &request,
                                            ZQMediaDownloadTaskPtr &analysed)>;
    void setOptionsRunnerForTesting(OptionsRunner runner) { m_optionsRunner = std::move(runner); }
    // The relaunch question after the downloader program was updated (1: relaunch now), and what
    // relaunches; the message box and a new start of this executable by default.
    void setUpdateQuestionForTesting(std::function<int()> question) { m_updateQuestion = std::move(question); }
    void setRelauncherForTesting(std::function<void()> relaunch) { m_relaunch = std::move(relaunch); }
    // An address the downloader does not take: the user is told why (a sheet on the window by
    // default; the test's notice receives the message instead). The same way for where a failure was
    // recorded.
    void tellAddressRefused(const QString &url);
    void setNoticeForTesting(std::function<void(const QString &message)> notice) { m_notice = std::move(notice); }
    // Where the usage events (category, action, label, value; 0 for none) go; nowhere by default.
    using AnalyticsSender = std::function<void(const QString &, const QString &, const QString &, int)>;
    void setAnalyticsSender(AnalyticsSender sender) { m_analytics = std::move(sender); }

    // The requests this list handed to the engine in this run, as "Waiting: <address>", and their
    // dictionaries.
    QStringList waitingTexts() const { return m_requestTexts; }
    QList<QVariantMap> waitingParams() const { return m_requestParams; }

    // The library's word on a download converted after it finished (see DownloadedViewCtrl): its row
    // shows the conversion, and leaves once it ended.
    void conversionAfterDownloadChanged(const QString &downloadPath, int percent, bool ended);
    // Engine reports.
    bool isPlaylistCouldAnalyst(const QString &url, const QVariantMap &params) override;
    bool mediaDownloadTaskCouldAdd(ZQMediaDownloadTask &task) override;
    void mediaDownloadTaskDidAdded(const ZQMediaDownloadTaskPtr &task) override;
    bool mediaDownloadTasksCouldAdd(const QList<ZQMediaDownloadTaskPtr> &tasks) override;
    void mediaDownloadTasksDidAdd(const QList<ZQMediaDownloadTaskPtr> &tasks) override;
    void mediaDownloadTaskDidLoad(const ZQMediaDownloadTaskPtr &task) override;
    void mediaDownloadTaskWillbeRemoved(const ZQMediaDownloadTaskPtr &task) override;
    void mediaDownloadTaskDidFinished(const ZQMediaDownloadTaskPtr &task) override;
    void qelFetchKitUpdateDidComplete2(const QVariantMap &info) override;
    void mediaDownloadDownloadDidFinished(ZQMediaDownloadTask &task) override;
    void mediaDownloadSniffingDidFailed(ZQMediaDownloadTask &task, const FetchError *error) override;
    void mediaDownloadDownloadDidFailed(ZQMediaDownloadTask &task, const FetchError *error) override;
    // A task started, stopped or was paused: "Pause All" and "Resume All" follow at once, not at the
    // next rebuild of the list.
    void mediaDownloadDownloadDidReset(ZQMediaDownloadTask &) override { taskStateDidChange(); }
    void mediaDownloadSniffingDidStarted(ZQMediaDownloadTask &) override { taskStateDidChange(); }
    void mediaDownloadSniffingDidCanceled(ZQMediaDownloadTask &) override { taskStateDidChange(); }
    void mediaDownloadDownloadDidStarted(ZQMediaDownloadTask &) override { taskStateDidChange(); }
    void mediaDownloadDownloadDidPaused(ZQMediaDownloadTask &) override { taskStateDidChange(); }
    void mediaDownloadDownloadDidCanceled(ZQMediaDownloadTask &) override { taskStateDidChange(); }

    // Table.
    int numberOfRowsInTableView() const override { return int(m_displayNodeArray.size()); }
    int heightOfRow(int row) const override;
    QWidget *viewForRow(int row) override;

    // Row requests.
    void downloadingTaskWillDelete(const std::shared_ptr<DownloadNode> &node) override;
    void downloadingTaskWillPausePlaylist(const std::shared_ptr<DownloadNode> &node) override;
    void downloadingTaskWillResumePlaylist(const std::shared_ptr<DownloadNode> &node) override;
    void downloadingTaskShowFailureRecord(const std::shared_ptr<DownloadNode> &node) override;

Q_SIGNALS:
    // After every updateUi: the page follows the pause-all and resume-all states.
    void uiUpdated();
    // A task's state changed without the list being rebuilt: the same states may have changed.
    void taskStatesChanged();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void taskStateDidChange();
    void addDownloadNodeWithTask(const ZQMediaDownloadTaskPtr &task);
    void removeNodeOfTask(const ZQMediaDownloadTaskPtr &task);
    void buildMenu();
    void recordRequest(const QString &url, const QVariantMap &request);
    void notify(const QString &message);
    std::shared_ptr<DownloadNode> nodeOfTask(const ZQMediaDownloadTaskPtr &task) const;
    ZQMediaDownloadTaskPtr request(const QString &url, const QVariantMap &params);
    static ZQMediaDownloadTask *taskOf(const std::shared_ptr<DownloadNode> &node);
    DLoadingItemViewCtr *rowOf(const std::shared_ptr<DownloadNode> &node) const;
    QList<std::shared_ptr<DownloadNode>> selectedNodes() const;
    bool isBlockedByModal() const;
    int runConfirm(int type);
    static std::optional<QString> droppedURL(const QMimeData *mime);
    void sendDomainEvent(const ZQMediaDownloadTask &task, const QString &label) const;

    DownloadingViewCtrDelegate *m_delegate = nullptr;
    QTimer *m_dockTimer = nullptr;
    std::unique_ptr<ZQMediaDownloadTaskDispatcher> m_dispatcher;
    DownloadTableView *m_tableView = nullptr;
    QWidget *m_introduceView = nullptr;
    CMMenu *m_menu = nullptr;
    std::unique_ptr<DownloadingActionViewCtrl> m_actionView;
    QList<std::shared_ptr<DownloadNode>> m_downloadTaskNodeArray;
    QList<std::shared_ptr<DownloadNode>> m_displayNodeArray;
    QList<std::shared_ptr<DownloadNode>> m_playlistNodeArray;
    std::vector<ObserverToken> m_observations;
    std::function<int(int)> m_confirm;
    OptionsRunner m_optionsRunner;
    std::function<int()> m_updateQuestion;
    std::function<void()> m_relaunch;
    std::function<void(const QString &)> m_notice;
    AnalyticsSender m_analytics;
    QStringList m_requestTexts;
    struct ConvertingAfterDownload
    {
        ZQMediaDownloadTaskPtr task;
        int percent = -1;
    };
    QHash<QString, ConvertingAfterDownload> m_convertingAfterDownload; // by the download's file
    QList<QVariantMap> m_requestParams;
    bool m_isTaskAdd = false;
    int m_loadedCount = 0;
};
