/*
 * Runs the list of unfinished downloads: it checks a request, passes it to the download engine and
 * shows the tasks the engine reports back. The dispatcher's callbacks add and remove one node per
 * task in m_downloadTaskNodeArray, the full queue. refreshDownloadingItem() derives
 * m_displayNodeArray from it, reducing a collapsed playlist to its first node, so a row number
 * holds just until the next rebuild. Commands from the menus, the Delete key and the rows go to
 * the dispatcher or press a row's own buttons. A finished download leaves the list at once, or
 * after its conversion when one follows.
 */
#include "DownloadingViewCtr.h"

#include "AppPaths.h"
#include "CMMenu.h"
#include "CMMenuItem.h"
#include "ColorRef.h"
#include "CommonFunUI.h"
#include "DLoadingItemViewCtr.h"
#include "DownloadFailedLog.h"
#include "DownloadNode.h"
#include "DownloadTableView.h"
#include "DownloadURLText.h"
#include "DownloadedViewCtrl.h"
#include "DownloadingActionViewCtrl.h"
#include "DownloadingTexts.h"
#include "DownloadingViewCtrDelegate.h"
#include "FetchToolPaths.h"
#include "IM_Logger.h"
#include "IntroduceViewCtrl.h"
#include "LibraryBusyWait.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "MTDockIconContentView.h"
#include "MediaOptionsWndCtrl.h"
#include "NotificationCenter.h"
#include "QelFetchKit.h"
#include "QuitCheckDialogboxController.h"
#include "ThemeManager.h"
#include "UserDefaults.h"
#include "WKDataColleciton.h"
#include "ZQMediaDownloadTaskDispatcher.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The site's own domain (with www., m. and the rest under it) and its short-link domain. Only the host
// counts: another page that merely names the site in its path or query is not the site.
const QString kYouTubeHosts[] = {QStringLiteral("youtube.com"), QStringLiteral("youtu.be")};

// The dot in front of the site keeps lookalikes out: m.youtube.com ends with ".youtube.com" and
// passes, notyoutube.com does not. An address typed without a scheme parses with an empty host and
// so is not recognised.
bool isYouTubeAddress(const QString &url)
{
    const QString host = QUrl(url).host().toLower();
    return std::any_of(std::begin(kYouTubeHosts), std::end(kYouTubeHosts),
                       [&](const QString &site) { return host == site || host.endsWith(QLatin1Char('.') + site); });
}

// Task states in which a delete asks the user first. The question still depends on the matching
// preference, and one such task among those to be deleted is enough to raise it.
bool needsConfirmation(int state)
{
    return state == 1 || state == 4 || state == 5 || state == 6 || state == 8;
}

// A new start of this executable, told to wait until this process has quit (one instance runs at a
// time), then the ordinary quit: the queue is stored and the programs stop.
void relaunchApplication()
{
    QProcess next;
    next.setProgram(QCoreApplication::applicationFilePath());
    // Setting an environment on a QProcess replaces the inherited one entirely, so the new start
    // gets a copy of the current one plus the single added variable.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VANTIQA_RELAUNCH_OF"), QString::number(QCoreApplication::applicationPid()));
    next.setProcessEnvironment(environment);
    // When the new process cannot start, this one keeps running instead of quitting and leaving
    // the user with nothing open.
    if (!next.startDetached()) {
        IM_Logger::error(QStringLiteral("Relaunch: cannot start %1").arg(next.program()));
        return;
    }
    // Queued, so that the engine callback that led here returns before the event loop ends.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// The menu actions the application's main menu may send to the list, by name.
struct MainMenuCommand
{
    const char *action;
    DownloadingViewCtr::Command command;
};
// The names must match what the main menu sends, character for character. Commands missing here,
// such as Expand or Priority, are offered by the list's own context menu alone.
constexpr MainMenuCommand kMainMenuCommands[] = {
    {"clickPauseMenuItem:", DownloadingViewCtr::Command::Pause},
    {"clickResumeMenuItem:", DownloadingViewCtr::Command::Resume},
    {"pauseAll:", DownloadingViewCtr::Command::PauseAll},
    {"resumeAll:", DownloadingViewCtr::Command::ResumeAll},
    {"clickRetryAllMenuItem:", DownloadingViewCtr::Command::RetryAll},
    {"clickDeleteMenuItem:", DownloadingViewCtr::Command::Delete},
    {"clickDeleteAllMenuItem:", DownloadingViewCtr::Command::DeleteAll},
};

} // namespace

// The table, the menu and the dock timer are made before the stored queue is loaded, because the
// rebuild that follows a loaded task uses all three. The action bar starts without a parent and
// later moves from row to row.
DownloadingViewCtr::DownloadingViewCtr(QWidget *parent)
    : QWidget(parent)
    , m_actionView(std::make_unique<DownloadingActionViewCtrl>())
{
    setAcceptDrops(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tableView = new DownloadTableView(this);
    m_tableView->setAccessibleName(Localizer::string(QStringLiteral("Downloading")));
    m_tableView->setDataSource(this);
    m_tableView->setIsShowMenuWithEmptyTable(false);
    layout->addWidget(m_tableView);
    m_actionView->hide();
    buildMenu();
    connect(m_tableView, &DownloadTableView::rowHovered, this, [this](int row) {
        // The table may report a row outside the list, as when the mouse is over no row. Dropping
        // the delegate as well as hiding the bar cuts its tie to the row it served last.
        if (row < 0 || row >= m_displayNodeArray.size()) {
            m_actionView->hide();
            m_actionView->setDelegate(nullptr);
            return;
        }
        showActionViewForItem(m_displayNodeArray[row], row);
    });
    // Here the delegate stays set. showActionViewForItem() handles the return to the same row by
    // testing whether the bar is visible, not just whose child it is.
    connect(m_tableView, &DownloadTableView::mouseExited, this, [this] { m_actionView->hide(); });

    NotificationCenter &center = NotificationCenter::defaultCenter();
    m_dockTimer = new QTimer(this);
    // One update a second. updateDockIconProgress() starts and stops this timer itself, so it
    // ticks only while downloads run.
    m_dockTimer->setInterval(1000);
    connect(m_dockTimer, &QTimer::timeout, this, &DownloadingViewCtr::updateDockIconProgress);

    // Each callback captures this, so the handles are kept in m_observations and dropped at the
    // start of the destructor. A null sender means notifications from any sender arrive, which is
    // why deleteItemWithKeyDown() checks the table.
    m_observations.push_back(center.addObserver(DownloadTableView::kDeleteNotification, nullptr,
                                                [this](const Notification &n) { deleteItemWithKeyDown(n.object); }));
    m_observations.push_back(
        center.addObserver(kPreferencesUpdate, nullptr, [this](const Notification &) { preferencesDidUpdate(); }));
    m_observations.push_back(center.addObserver(kAppWillQuitNotification, nullptr,
                                                [this](const Notification &) { closeAllDownloadingTask(); }));
    m_observations.push_back(center.addObserver(DLoadingItemViewCtr::kRefreshDownlodingDisplayData, nullptr,
                                                [this](const Notification &) { refreshDownloadingItem(); }));

    // The queue kept in the library database comes back now.
    const QString dbPath = QDir(AppPaths::brandSupportFolder()).filePath(QStringLiteral("Library.db"));
    IM_Logger::info(QStringLiteral("dbPath = %1").arg(dbPath));
    if (ZQMediaDownloadTaskDispatcher *dispatcher = mediaDownloadDispatcher())
        dispatcher->loadMediaDownloadTasksCompatibleDatabase(dbPath);
    updateUi();
}

DownloadingViewCtr::~DownloadingViewCtr()
{
    // Notifications end first, as their callbacks would otherwise reach a list that is being taken
    // apart.
    m_observations.clear();
    if (m_dispatcher) {
        // The queue is stored while the tasks are still in place. The delegate is cleared next, so
        // that nothing the engine does while it is torn down calls back into this object.
        m_dispatcher->synchronize();
        m_dispatcher->setDelegate(nullptr);
    }
    // Rows go before the engine's tasks and the table that shows them.
    for (const auto &node : std::as_const(m_downloadTaskNodeArray))
        if (ZQMediaDownloadTask *task = taskOf(node))
            task->removeObserver(this);
    m_displayNodeArray.clear();
    m_downloadTaskNodeArray.clear();
    m_playlistNodeArray.clear();
    m_dispatcher.reset();
}

// Makes the engine on first use and hands out the same one afterwards. Null means it could not be
// made; the next call tries again, and callers have to check. The paths of yt-dlp and ffmpeg are
// resolved here, once, so a later change of those settings does not reach an engine that already
// exists. The delegate and the preferences are set before anyone gets the pointer.
ZQMediaDownloadTaskDispatcher *DownloadingViewCtr::mediaDownloadDispatcher()
{
    if (!m_dispatcher) {
        const UserDefaults &defaults = UserDefaults::standard();
        const QVariantMap options {{QelFetchKit::kYtDlpPathKey,
                                    FetchToolPaths::resolve(defaults.stringForKey(FetchToolPaths::kYtDlpDefaultsKey),
                                                            QStringLiteral("yt-dlp"))},
                                   {QelFetchKit::kFFmpegPathKey,
                                    FetchToolPaths::resolve(defaults.stringForKey(FetchToolPaths::kFFmpegDefaultsKey),
                                                            QStringLiteral("ffmpeg"))}};
        m_dispatcher = QelFetchKit().createMediaDownloadTaskDispatcherWithPreference(options);
        if (!m_dispatcher)
            return nullptr;
        m_dispatcher->setDelegate(this);
        preferencesDidUpdate();
    }
    return m_dispatcher.get();
}

// --- Preferences -------------------------------------------------------------------------------------

void DownloadingViewCtr::preferencesDidUpdate()
{
    // Read directly and not through mediaDownloadDispatcher(), so a change of preferences does not
    // create an engine. A new engine gets the current values when it is made.
    ZQMediaDownloadTaskDispatcher *dispatcher = m_dispatcher.get();
    if (!dispatcher)
        return;
    const UserDefaults &defaults = UserDefaults::standard();
    dispatcher->setObjectForPreferenceKey(ThemeManager::share().theme()->isDark() ? 1 : 0,
                                          QStringLiteral("playlist-win-style"));
    dispatcher->setObjectForPreferenceKey(defaults.objectForKey(QStringLiteral("MaximumDownloadingTaskCount")),
                                          QStringLiteral("download-max-tasks"));
    dispatcher->setObjectForPreferenceKey(CommonFunUI::dirForPreferencesKey(QStringLiteral("DownloadDirectoryPath")),
                                          QStringLiteral("download-directory"));
    // The resolution is stored as text; empty or non-numeric text becomes 0.
    dispatcher->setObjectForPreferenceKey(defaults.stringForKey(QStringLiteral("DesiredVideoResolution")).toInt(),
                                          QStringLiteral("download-desire-resolution-4-Youtube"));
    dispatcher->setObjectForPreferenceKey(defaults.boolForKey(QStringLiteral("AutoDownloadYouTubeCaptions")),
                                          QStringLiteral("download-subtitle-4-Youtube"));
    dispatcher->setObjectForPreferenceKey(defaults.boolForKey(QStringLiteral("isAutoResumeTask")),
                                          QStringLiteral("download-auto-resume"));
    dispatcher->setObjectForPreferenceKey(defaults.boolForKey(QStringLiteral("AutoDownloadSpeedup")),
                                          QStringLiteral("download-speedup"));
}

// Changes the engine's value and leaves the stored AutoDownloadSpeedup preference alone. Both use
// the key "download-speedup", so the next preferencesDidUpdate() puts the stored preference back
// in force.
void DownloadingViewCtr::setTurboModeState(bool on)
{
    if (ZQMediaDownloadTaskDispatcher *dispatcher = mediaDownloadDispatcher())
        dispatcher->setObjectForPreferenceKey(on, QStringLiteral("download-speedup"));
}

// Makes sure there is a folder to download into before a request goes out. A folder that is set,
// exists and is writable is kept. Otherwise a folder under Movies is created and becomes the
// setting, and the engine is told directly so that the request about to follow already uses it. If
// even that folder cannot be created, the setting stays as it was and the failure is logged.
void DownloadingViewCtr::checkDownloadDestPath()
{
    const QString current = CommonFunUI::dirForPreferencesKey(QStringLiteral("DownloadDirectoryPath"));
    const QFileInfo info(current);
    if (!current.isEmpty() && info.isDir() && info.isWritable())
        return;
    const QString fallback = QDir(AppPaths::moviesFolder()).filePath(QStringLiteral("Pelliqo Vantiqa/Downloaded"));
    if (!QDir().mkpath(fallback)) {
        IM_Logger::error(QStringLiteral("checkDownloadDestPath :: cannot create %1").arg(fallback));
        return;
    }
    CommonFunUI::setDir(fallback, QStringLiteral("DownloadDirectoryPath"));
    if (m_dispatcher)
        m_dispatcher->setObjectForPreferenceKey(fallback, QStringLiteral("download-directory"));
}

void DownloadingViewCtr::closeAllDownloadingTask()
{
    // The queue's rows are written before this returns: a library another program holds is not
    // waited for long.
    LibraryBusyWait::endAllWaitsForQuit();
    if (m_dispatcher)
        m_dispatcher->cancelAllTasks();
}

// --- Requests ------------------------------------------------------------------------------------------

void DownloadingViewCtr::recordRequest(const QString &url, const QVariantMap &request)
{
    // The two lists grow together: the text at an index belongs to the parameters at the same
    // index, so append to both or to neither.
    m_requestTexts << Localizer::string(QStringLiteral("Waiting: %1")).arg(url);
    m_requestParams << request;
}

ZQMediaDownloadTaskPtr DownloadingViewCtr::request(const QString &url, const QVariantMap &params)
{
    // Recorded before the engine is asked for, so a request that finds no engine and returns null
    // is on record too.
    recordRequest(url, params);
    ZQMediaDownloadTaskDispatcher *dispatcher = mediaDownloadDispatcher();
    return dispatcher ? dispatcher->addMediaDownloadTask(url, params) : nullptr;
}

ZQMediaDownloadTaskPtr DownloadingViewCtr::addMediaDownloadTask(const std::optional<QString> &url,
                                                                const QVariantMap &params)
{
    // An empty map counts as no parameters, and the options window is never opened on this path.
    return addMediaDownloadTaskIsShowOptions(url, params.isEmpty() ? std::nullopt : std::optional(params), false);
}

// Decides what to download from an address and sends the request. A playlist goes straight to the
// engine. A YouTube video with showOptions set follows the automatic settings or asks the user in
// the options window. Everything else is requested with the given content, or 2 when none is
// given. The result is null when the address is empty or refused, when there is no engine or when
// the user cancels.
ZQMediaDownloadTaskPtr DownloadingViewCtr::addMediaDownloadTaskIsShowOptions(const std::optional<QString> &url,
                                                                             const std::optional<QVariantMap> &params,
                                                                             bool showOptions)
{
    // Cleared for each request and set again by the callbacks in which the engine asks whether it
    // may add a task. After the call it tells whether the engine got that far.
    m_isTaskAdd = false;
    if (!url || url->isEmpty()) {
        IM_Logger::info(QStringLiteral("Download request without a usable address: nothing added"));
        return nullptr;
    }
    ZQMediaDownloadTaskDispatcher *dispatcher = mediaDownloadDispatcher();
    if (!dispatcher)
        return nullptr;
    const int content = dispatcher->userSelectedContentOfURL(*url);
    if (content != ZQMediaDownloadTask::ContentPlaylist && content != ZQMediaDownloadTask::ContentVideo) {
        tellAddressRefused(*url);
        return nullptr;
    }
    IM_Logger::info(QStringLiteral("addMediaDownloadTask URL: %1").arg(*url));
    checkDownloadDestPath();
    QVariantMap request = params.value_or(QVariantMap());
    const QString contents = QStringLiteral("Contents");
    if (content == ZQMediaDownloadTask::ContentPlaylist) {
        // Contents is a set of bits, and 16 goes with a playlist. Contents the caller gave are
        // kept beside it: 2 becomes 16 | 2 = 18.
        request.insert(contents, params && params->contains(contents) ? (16 | params->value(contents).toInt()) : 16);
        return this->request(*url, request);
    }
    if (showOptions && isYouTubeAddress(*url)) {
        const UserDefaults &defaults = UserDefaults::standard();
        const bool autoMode = defaults.boolForKey(QStringLiteral("YouTubeAutoDownloadMode"));
        const bool oneMode = defaults.boolForKey(QStringLiteral("values.DownAndConvertOneMode"));
        // Either mode answers for the user, so no window opens. In one-mode the content starts at
        // 2, and both the preferred format and the caller's Contents are ignored. In automatic
        // mode the preferred format gives 4 or 2, and the caller's Contents, if there are any,
        // replace that.
        if (autoMode || oneMode) {
            int c = 2;
            if (!oneMode) {
                // The preference is compared with the translated word for audio; any other text,
                // an empty one included, gives 2.
                c = defaults.stringForKey(QStringLiteral("DesiredDownloadFormat"))
                        == Localizer::string(QStringLiteral("Audio"))
                    ? 4
                    : 2;
                if (params && params->contains(contents))
                    c = params->value(contents).toInt();
            }
            // Subtitles are added to a video request alone: with captions switched on, 2 becomes
            // 10, which is 2 | 8, and the language goes along. A 4 for audio, or any other value
            // from the caller, passes unchanged.
            if (oneMode || c == 2) {
                if (defaults.boolForKey(QStringLiteral("AutoDownloadYouTubeCaptions"))) {
                    request.insert(QStringLiteral("SubtitleCode"),
                                   defaults.stringForKey(QStringLiteral("SubtitleDefaultLanguage")));
                    c = 10;
                } else {
                    c = 2;
                }
            }
            request.insert(contents, c);
            return this->request(*url, request);
        }
        ZQMediaDownloadTaskPtr analysed;
        // Starts as a copy of the request, so what the caller passed, such as the browser,
        // survives next to the options picked in the window.
        QVariantMap chosen = request;
        int answer = 0;
        // A runner, when set, replaces the window. It has to fill chosen and may fill analysed,
        // just as the branch below does, and its return value is read in the same way.
        if (m_optionsRunner) {
            answer = m_optionsRunner(*url, request, chosen, analysed);
        } else {
            MediaOptionsWndCtrl optionsWindow(dispatcher, this->window());
            answer = optionsWindow.showModalWithURL(*url, request.value(QStringLiteral("Browser")).toString());
            if (answer == 1) {
                const int resolution = optionsWindow.getVideoResolution();
                // No resolution means the user picked audio, hence 4 without quality or format. A
                // resolution such as 1080 gives Contents 2 with Quality 1080, and a subtitle
                // language then adds 8, for 10 in all.
                if (resolution < 1) {
                    chosen.insert(contents, 4);
                } else {
                    chosen.insert(QStringLiteral("Quality"), resolution);
                    chosen.insert(contents, 2);
                    chosen.insert(QStringLiteral("Format"), optionsWindow.getVideoFormat());
                    const QString code = optionsWindow.getSubtitleCode();
                    if (!code.isEmpty()) {
                        chosen.insert(contents, chosen.value(contents).toInt() | 8);
                        chosen.insert(QStringLiteral("SubtitleCode"), code);
                    }
                }
                analysed = optionsWindow.curTask();
            }
        }
        // 0 is a cancel and adds nothing. 1 takes the options just chosen. Any other answer sends
        // the request as it came in, without those options.
        if (answer == 0)
            return nullptr;
        if (answer == 1) {
            // The window may already have analysed the address in a task of its own. The download
            // then starts from that task instead of adding the address again, and since request()
            // is bypassed, the request is recorded here.
            if (analysed) {
                recordRequest(*url, chosen);
                dispatcher->snifferTaskStartDownload(analysed, chosen);
                return analysed;
            }
            return this->request(*url, chosen);
        }
        return this->request(*url, request);
    }
    if (!request.contains(contents))
        request.insert(contents, 2);
    return this->request(*url, request);
}

void DownloadingViewCtr::tellAddressRefused(const QString &url)
{
    const QString reason = DownloadURLText::refusalReason(url);
    IM_Logger::info(QStringLiteral("Download request refused (%1): %2").arg(reason, url));
    notify(DownloadURLText::refusalMessage(url));
}

void DownloadingViewCtr::notify(const QString &message)
{
    // A handler, when set, receives the whole message and no box is made.
    if (m_notice) {
        m_notice(message);
        return;
    }
    // A sheet, so that the request that brought it is not held up by it: its first line as the
    // headline, the rest (addresses, folder paths) below it.
    const qsizetype lineEnd = message.indexOf(QLatin1Char('\n'));
    auto *box = new MGMessageBox; // deletes itself when closed
    box->setBeginSheetMode();
    box->setFrameSize(QSize(560, 250));
    // The text "A\nB\nC" gives the headline "A" and the note "B\nC". Without a line break the
    // whole text is the headline and the note is empty.
    box->setMessage(lineEnd < 0 ? message : message.left(lineEnd));
    box->setNote(lineEnd < 0 ? QString() : message.mid(lineEnd + 1).trimmed());
    box->setDefaultButton(Localizer::string(QStringLiteral("OK")));
    box->setHiddenOtherButton();
    box->beginSheet(window(), {});
}

// Tells the user where the failure of a row's download is recorded. The engine's own log is named
// after the task's log ID, so an ID "x" points to x-core.log in the core log folder.
void DownloadingViewCtr::downloadingTaskShowFailureRecord(const std::shared_ptr<DownloadNode> &node)
{
    ZQMediaDownloadTask *task = taskOf(node);
    if (!task)
        return;
    // Recorded when it failed; once more in case the list was full of newer failures since.
    DownloadFailedLog::shared().addLater(task->logFileID(), task->pageUrl());
    const QString coreLog
        = QDir(DownloadFailedLog::coreLogFolder()).filePath(task->logFileID() + QStringLiteral("-core.log"));
    notify(DownloadingTexts::failureRecordMessage(task->pageUrl(), DownloadFailedLog::logFilePath(), coreLog));
}

void DownloadingViewCtr::addMediaDownloadTasks(const QList<QVariantMap> &items, const std::optional<QString> &from,
                                               const QVariantMap &params)
{
    // The items are recorded one by one by their PageUrl, all with the same parameters, but they
    // go to the engine as one list.
    IM_Logger::info(QStringLiteral("Playlist of %1 items from %2").arg(items.size()).arg(from.value_or(QString())));
    for (const QVariantMap &item : items)
        recordRequest(item.value(QStringLiteral("PageUrl")).toString(), params);
    if (ZQMediaDownloadTaskDispatcher *dispatcher = mediaDownloadDispatcher())
        dispatcher->addMediaDownloadTasks(items, from.value_or(QString()), params);
}

// --- Nodes ----------------------------------------------------------------------------------------------

ZQMediaDownloadTask *DownloadingViewCtr::taskOf(const std::shared_ptr<DownloadNode> &node)
{
    // Null for a null node and for a node without a task, which is what the playlist group nodes
    // are. The node keeps the task alive, so the plain pointer must not outlive it.
    return node ? qobject_cast<ZQMediaDownloadTask *>(node->mediaDownloadTask().get()) : nullptr;
}

DLoadingItemViewCtr *DownloadingViewCtr::rowOf(const std::shared_ptr<DownloadNode> &node) const
{
    // Row widgets are made when the table first asks for them, so a node that was never shown has
    // none and callers must expect null.
    return node ? dynamic_cast<DLoadingItemViewCtr *>(node->downloadingItemViewCtr().get()) : nullptr;
}

// Gives a task its node and starts observing it. It does not look for an existing node, so it must
// run once per task. A task with a playlist name also goes under a group node that holds no task
// and is found by the playlist's UUID, so two playlists of the same name stay apart. Groups live
// in m_playlistNodeArray and not in the queue.
void DownloadingViewCtr::addDownloadNodeWithTask(const ZQMediaDownloadTaskPtr &task)
{
    std::shared_ptr<DownloadNode> node;
    if (task->playlistName().isEmpty()) {
        node = DownloadNode::create(task);
    } else {
        node = DownloadNode::create(task, task->playlistName(), task->playlistUUID());
        auto group = std::find_if(m_playlistNodeArray.begin(), m_playlistNodeArray.end(),
                                  [&](const auto &g) { return g->playlistID() == task->playlistUUID(); });
        if (group == m_playlistNodeArray.end()) {
            m_playlistNodeArray.append(DownloadNode::create(nullptr, task->playlistName(), task->playlistUUID()));
            group = m_playlistNodeArray.end() - 1;
        }
        (*group)->addChildrenNode(node);
    }
    task->addObserver(this);
    m_downloadTaskNodeArray.append(node);
}

// Undoes addDownloadNodeWithTask(): it ends the observing, takes the node out of its playlist and
// drops it from both lists. A task without a node changes nothing, though the view is still
// refreshed. A group that loses its last child stays in m_playlistNodeArray and is skipped when
// the rows are built.
void DownloadingViewCtr::removeNodeOfTask(const ZQMediaDownloadTaskPtr &task)
{
    auto it = std::find_if(m_downloadTaskNodeArray.begin(), m_downloadTaskNodeArray.end(),
                           [&](const auto &node) { return node->mediaDownloadTask() == task; });
    if (it != m_downloadTaskNodeArray.end()) {
        // This copy keeps the node, and with it the row widget, alive past the erase below, since
        // the display list is still searched for it afterwards.
        std::shared_ptr<DownloadNode> node = *it;
        task->removeObserver(this);
        // The row observes the task on its own account, so it has to be taken off as well before
        // it goes.
        if (DLoadingItemViewCtr *row = rowOf(node))
            task->removeObserver(row);
        if (auto parent = node->parentNode())
            parent->removeChildrenNode(node);
        m_downloadTaskNodeArray.erase(it);
        m_displayNodeArray.removeAll(node);
    }
    updateUi();
}

// Rebuilds the shown rows from the queue and the playlists. Take a queue X, A, B, C, Y in which A,
// B and C form a playlist. Collapsed, it shows X, A, Y; expanded, it shows X, A, B, C, Y. Any
// change to the nodes or to a playlist's expanded state needs this call before it appears.
void DownloadingViewCtr::refreshDownloadingItem()
{
    // With nothing in the queue the introduction covers the table, and the table gives up its
    // context menu until there are downloads again.
    if (m_downloadTaskNodeArray.isEmpty()) {
        if (!m_introduceView) {
            m_introduceView = new IntroduceViewCtrl(this);
        }
        m_introduceView->setGeometry(rect());
        m_introduceView->show();
        m_introduceView->raise();
        m_tableView->setCmMenu(nullptr);
    } else {
        if (m_introduceView)
            m_introduceView->hide();
        m_tableView->setCmMenu(m_menu);
    }
    m_displayNodeArray.clear();
    // The header mark is dealt out afresh each time and goes to the first child. When the header's
    // download finishes and its node is removed, the next child takes over as header.
    for (const auto &group : std::as_const(m_playlistNodeArray)) {
        const auto children = group->childrenNode();
        group->setDisplayNodeArray(children);
        for (const auto &child : children)
            child->setIsPlaylistNode(false);
        if (!children.isEmpty())
            children.first()->setIsPlaylistNode(true);
    }
    // First pass, in queue order: single downloads and one header per playlist. The other children
    // are left out here and come in below if their playlist is expanded.
    for (const auto &node : std::as_const(m_downloadTaskNodeArray))
        if (!node->parentNode() || node->isPlaylistNode())
            m_displayNodeArray.append(node);
    for (const auto &group : std::as_const(m_playlistNodeArray)) {
        auto shown = group->displayNodeArray();
        if (shown.isEmpty())
            continue;
        // The header is taken off, so a group's displayNodeArray holds the other children only.
        // Delete, pause and resume on a collapsed playlist rely on this to find the downloads
        // behind its header.
        const std::shared_ptr<DownloadNode> header = shown.takeFirst();
        group->setDisplayNodeArray(shown);
        if (!group->isExtend() || shown.isEmpty())
            continue;
        // The children go right behind their header in order: with the header at 1, the first
        // lands at 2 and the second at 3.
        const qsizetype at = m_displayNodeArray.indexOf(header);
        for (qsizetype i = 0; i < shown.size(); ++i)
            m_displayNodeArray.insert(at + 1 + i, shown[i]);
    }
    // Reloaded only once the array is complete, because the table takes its rows from it.
    m_tableView->reloadData();
    if (m_delegate)
        m_delegate->downloadItemCountDidChanged();
}

void DownloadingViewCtr::updateUi()
{
    // The full refresh, for when tasks come, go or change in bulk: rows, dock icon and listeners.
    // Commands that merely rearrange the view call refreshDownloadingItem() alone.
    refreshDownloadingItem();
    updateDockIconProgress();
    Q_EMIT uiUpdated();
}

void DownloadingViewCtr::taskStateDidChange()
{
    // The rows are not rebuilt here; only the dock icon and the listeners hear of the new state.
    updateDockIconProgress();
    Q_EMIT taskStatesChanged();
}

// Shows the running downloads as one fraction, weighted by size: 50 of 100 bytes and 0 of 300 give
// 50 / 400 = 0.125. A running task of unknown size counts in the number but not in the fraction,
// and with no known size at all the fraction is 0.
void DownloadingViewCtr::updateDockIconProgress()
{
    qint64 running = 0, done = 0, total = 0;
    for (const auto &node : m_downloadTaskNodeArray) {
        const ZQMediaDownloadTask *task = taskOf(node);
        if (!task || !ZQMediaDownloadTask::isRunning(task->downloadStatus()))
            continue;
        ++running;
        if (task->mediaSize() > 0) {
            // Held between 0 and the size, so a task that reports 120 of 100 bytes counts as 100
            // and cannot push the total past 1.
            done += std::clamp<qint64>(task->downloadedSize(), 0, task->mediaSize());
            total += task->mediaSize();
        }
    }
    MTDockIconContentView::shareDockIconContentView().setProgressNum(total > 0 ? float(double(done) / total) : 0.0f,
                                                                     running);
    // An active timer is left alone because start() would restart its interval, and frequent state
    // changes could then keep it from ever firing. The last running task to end stops it.
    if (running > 0 && !m_dockTimer->isActive())
        m_dockTimer->start();
    else if (running == 0)
        m_dockTimer->stop();
}

bool DownloadingViewCtr::isIntroduceShown() const
{
    // Asks whether the introduction is hidden in its own right, so the answer holds even while
    // this view is not on screen. The cast is needed because isVisibleTo() takes a non-const
    // widget.
    return m_introduceView && m_introduceView->isVisibleTo(const_cast<DownloadingViewCtr *>(this));
}

int DownloadingViewCtr::heightOfRow(int row) const
{
    // A playlist header is given its own height. An index outside the list gets the ordinary
    // height.
    if (row >= 0 && row < m_displayNodeArray.size() && m_displayNodeArray[row]->isPlaylistNode())
        return kHeaderRowHeight;
    return kRowHeight;
}

QWidget *DownloadingViewCtr::viewForRow(int row)
{
    return rowForDisplayIndex(row);
}

// Gives the widget for a row, making it the first time and keeping it with the node, so later
// reloads reuse it. The node owns the widget; callers only borrow it. An index outside the list
// gives null.
DLoadingItemViewCtr *DownloadingViewCtr::rowForDisplayIndex(int row)
{
    if (row < 0 || row >= m_displayNodeArray.size())
        return nullptr;
    const std::shared_ptr<DownloadNode> &node = m_displayNodeArray[row];
    DLoadingItemViewCtr *view = rowOf(node);
    if (!view) {
        auto made = std::make_shared<DLoadingItemViewCtr>(node);
        made->setDelegate(this);
        node->setDownloadViewCtrl(made);
        view = made.get();
        if (const ZQMediaDownloadTask *task = taskOf(node)) {
            const auto converting = m_convertingAfterDownload.constFind(task->targetFileName());
            // The map is keyed by file path, so the task is compared too: another download with
            // the same target path must not show this conversion. A row made late starts from the
            // last stored percentage.
            if (converting != m_convertingAfterDownload.cend() && converting->task.get() == task)
                view->showConversionAfterDownload(converting->percent);
        }
    }
    // Done on each request, new row or old, because a rebuild may have turned the node into a
    // header or back. Without a delegate the finished count is 0.
    view->displayWithDownloadNode(node);
    if (node->isPlaylistNode()) {
        view->setFinishCount(m_delegate ? m_delegate->getPlaylistCountByID(node->playlistID()) : 0);
        view->setDisplayWithPlaylistNode();
    }
    return view;
}

bool DownloadingViewCtr::isAnyTaskRunning() const
{
    // Only states 1 and 5 count, a narrower test than ZQMediaDownloadTask::isRunning(), which
    // decides about Pause All.
    return std::any_of(m_downloadTaskNodeArray.begin(), m_downloadTaskNodeArray.end(), [](const auto &node) {
        const ZQMediaDownloadTask *task = taskOf(node);
        return task && (task->downloadStatus() == 1 || task->downloadStatus() == 5);
    });
}

bool DownloadingViewCtr::isAnyTaskDownloading() const
{
    return downloadingTaskCount() > 0;
}

int DownloadingViewCtr::downloadingTaskCount() const
{
    // State 6 counts beside 5, although it is also one of the states for which Resume is offered.
    return int(std::count_if(m_downloadTaskNodeArray.begin(), m_downloadTaskNodeArray.end(), [](const auto &node) {
        const ZQMediaDownloadTask *task = taskOf(node);
        return task && (task->downloadStatus() == 5 || task->downloadStatus() == 6);
    }));
}

bool DownloadingViewCtr::isPauseAllEnabled() const
{
    return std::any_of(m_downloadTaskNodeArray.begin(), m_downloadTaskNodeArray.end(), [](const auto &node) {
        const ZQMediaDownloadTask *task = taskOf(node);
        return task && ZQMediaDownloadTask::isRunning(task->downloadStatus());
    });
}

bool DownloadingViewCtr::isResumeAllEnabled() const
{
    // The same two states the Resume command handles: 2 is retried and 6 is resumed.
    return std::any_of(m_downloadTaskNodeArray.begin(), m_downloadTaskNodeArray.end(), [](const auto &node) {
        const ZQMediaDownloadTask *task = taskOf(node);
        return task && (task->downloadStatus() == 2 || task->downloadStatus() == 6);
    });
}

void DownloadingViewCtr::pauseAll()
{
    // Passing no list addresses the whole queue; selected tasks are passed as a list instead, as
    // pauseDownloadArray() does.
    if (m_dispatcher)
        m_dispatcher->pauseTasks(std::nullopt);
    updateUi();
}

void DownloadingViewCtr::resumeAll()
{
    if (m_dispatcher)
        m_dispatcher->restartTasks(std::nullopt);
    updateUi();
}

// --- Engine reports ---------------------------------------------------------------------------------------

bool DownloadingViewCtr::isPlaylistCouldAnalyst(const QString &, const QVariantMap &)
{
    return true;
}

bool DownloadingViewCtr::mediaDownloadTaskCouldAdd(ZQMediaDownloadTask &)
{
    m_isTaskAdd = true;
    return true;
}

void DownloadingViewCtr::mediaDownloadTaskDidAdded(const ZQMediaDownloadTaskPtr &task)
{
    addDownloadNodeWithTask(task);
    updateUi();
    // After the refresh, because the new row does not exist in the table before it.
    m_tableView->scrollRowToVisible(m_tableView->numberOfRows() - 1);
    IM_Logger::info(QStringLiteral("DownloadingViewCtr DownloadTask Added:%1").arg(task->pageUrl()));
}

bool DownloadingViewCtr::mediaDownloadTasksCouldAdd(const QList<ZQMediaDownloadTaskPtr> &)
{
    m_isTaskAdd = true;
    return true;
}

void DownloadingViewCtr::mediaDownloadTasksDidAdd(const QList<ZQMediaDownloadTaskPtr> &tasks)
{
    // All nodes go in before the single refresh, so a long playlist rebuilds the table once.
    for (const auto &task : tasks)
        addDownloadNodeWithTask(task);
    updateUi();
    m_tableView->scrollRowToVisible(m_tableView->numberOfRows() - 1);
}

void DownloadingViewCtr::mediaDownloadTaskDidLoad(const ZQMediaDownloadTaskPtr &task)
{
    ++m_loadedCount;
    IM_Logger::debug(QStringLiteral("ZQMediaDownloadTask    count=%1").arg(m_loadedCount));
    addDownloadNodeWithTask(task);
    // Many rows may come back at once: one rebuild after them.
    QTimer::singleShot(0, this, [this] { updateUi(); });
}

void DownloadingViewCtr::mediaDownloadTaskWillbeRemoved(const ZQMediaDownloadTaskPtr &task)
{
    removeNodeOfTask(task);
}

void DownloadingViewCtr::mediaDownloadTaskDidFinished(const ZQMediaDownloadTaskPtr &task)
{
    IM_Logger::info(QStringLiteral("DownloadingViewCtr DownloadTask Finished:%1").arg(task->pageUrl()));
    // Converted after it finished: the row stays and shows the conversion until that ends (which the
    // library may report at once, while it takes the download).
    const QString path = task->targetFileName();
    // An empty path rules out waiting for a conversion, as the path is the key under which the
    // conversion's progress is matched to this task.
    const bool converting = DownloadedViewCtrl::isDownAndConvertOneMode() && !path.isEmpty();
    if (converting) {
        IM_Logger::info(QStringLiteral("Download converted after it finished: %1").arg(path));
        // Entered before the delegate hears of the download. Should the conversion end within that
        // call, conversionAfterDownloadChanged() has to find the entry, or the row would never be
        // removed. -1 stands for no percentage yet.
        m_convertingAfterDownload.insert(path, {task, -1});
        if (DLoadingItemViewCtr *row = rowOf(nodeOfTask(task)))
            row->showConversionAfterDownload(-1);
    }
    if (m_delegate)
        m_delegate->mediaDownloadTaskDidFinished(task);
    // The local flag is tested and not the map, whose entry may be gone by now. A converting task
    // is removed by conversionAfterDownloadChanged() when its conversion ends.
    if (!converting)
        removeNodeOfTask(task);
}

void DownloadingViewCtr::conversionAfterDownloadChanged(const QString &downloadPath, int percent, bool ended)
{
    const auto it = m_convertingAfterDownload.find(downloadPath);
    // Only paths entered by mediaDownloadTaskDidFinished() matter here; reports about other
    // conversions end at this point.
    if (it == m_convertingAfterDownload.end())
        return;
    // Copied because erasing the entry below destroys its pointer, while the task is still needed
    // to find and remove the node.
    const ZQMediaDownloadTaskPtr task = it->task;
    if (ended) {
        IM_Logger::info(QStringLiteral("Conversion after download ended: %1").arg(downloadPath));
        m_convertingAfterDownload.erase(it);
        removeNodeOfTask(task);
        return;
    }
    // Stored as well as shown, so that a row widget made later can pick it up in
    // rowForDisplayIndex().
    it->percent = percent;
    if (DLoadingItemViewCtr *row = rowOf(nodeOfTask(task)))
        row->showConversionAfterDownload(percent);
}

std::shared_ptr<DownloadNode> DownloadingViewCtr::nodeOfTask(const ZQMediaDownloadTaskPtr &task) const
{
    // Compares the task objects themselves, not addresses or names, so two downloads of the same
    // page stay distinct. Null when the task has no node, which rowOf() accepts.
    const auto it = std::find_if(m_downloadTaskNodeArray.cbegin(), m_downloadTaskNodeArray.cend(),
                                 [&](const auto &node) { return node->mediaDownloadTask() == task; });
    return it == m_downloadTaskNodeArray.cend() ? nullptr : *it;
}

void DownloadingViewCtr::qelFetchKitUpdateDidComplete2(const QVariantMap &info)
{
    IM_Logger::info(QStringLiteral("qelFetchKit Did Complete Update:%1 %2 -> %3")
                        .arg(info.value(QStringLiteral("program")).toString(),
                             info.value(QStringLiteral("oldVersion")).toString(),
                             info.value(QStringLiteral("version")).toString()));
    // A handler, when set, answers in place of the message box. Any answer but the default button
    // leaves the queue untouched and the application running.
    const int answer = m_updateQuestion
        ? m_updateQuestion()
        : MGMessageBox::questionTitleDefaultButtonOtherButtonImageParentRect(
            Localizer::string(QStringLiteral("Please relaunch to complete this update.")),
            Localizer::string(QStringLiteral("Update successfully!")),
            Localizer::string(QStringLiteral("Relaunch Now")), Localizer::string(QStringLiteral("Cancel")), QImage(),
            window()->frameGeometry());
    if (answer != MGMessageBox::DefaultButton)
        return;
    // Every task is paused and the queue written before the new start reads it.
    if (m_dispatcher) {
        m_dispatcher->pauseTasks(std::nullopt);
        m_dispatcher->synchronize();
    }
    if (m_relaunch)
        m_relaunch();
    else
        relaunchApplication();
}

void DownloadingViewCtr::sendDomainEvent(const ZQMediaDownloadTask &task, const QString &label) const
{
    if (!m_analytics)
        return;
    const QUrl url(task.pageUrl(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return;
    m_analytics(QStringLiteral("Download_Domain"), url.host().replace(QLatin1Char('.'), QLatin1Char('_')), label, 0);
}

void DownloadingViewCtr::mediaDownloadDownloadDidFinished(ZQMediaDownloadTask &task)
{
    // The node stays in the list at this point. It is removed by mediaDownloadTaskDidFinished(),
    // or at the end of the conversion.
    updateUi();
    sendDomainEvent(task, QStringLiteral("Succeeded"));
}

void DownloadingViewCtr::mediaDownloadSniffingDidFailed(ZQMediaDownloadTask &task, const FetchError *error)
{
    DownloadFailedLog::shared().addLater(task.logFileID(), task.pageUrl());
    sendDomainEvent(task, QStringLiteral("AnalyzeFailed"));
    // Why analyses fail, counted by the program's exit status.
    WKDataColleciton::share().autoCreatedIncreaseDataCollect(QStringLiteral("DownloadFailedReason"),
                                                             QString::number(error ? error->code : 0));
    updateUi();
}

void DownloadingViewCtr::mediaDownloadDownloadDidFailed(ZQMediaDownloadTask &task, const FetchError *)
{
    DownloadFailedLog::shared().addLater(task.logFileID(), task.pageUrl());
    // The audio bit decides the label: contents 4 count as audio, 2 and 10 as video.
    sendDomainEvent(task,
                    (task.downloadContent() & 4) ? QStringLiteral("Audio_DownloadFailed")
                                                 : QStringLiteral("Video_DownloadFailed"));
    updateUi();
}

// --- Commands -----------------------------------------------------------------------------------------

void DownloadingViewCtr::buildMenu()
{
    m_menu = new CMMenu(this);
    m_menu->setOwner(this);
    // The order here is the order on screen. An entry without a title is a separator, and its
    // command is never read.
    const struct
    {
        const char *title;
        Command command;
    } items[] = {{"Pause", Command::Pause},
                 {"Resume", Command::Resume},
                 {nullptr, Command::Pause},
                 {"Delete", Command::Delete},
                 {"Delete All", Command::DeleteAll},
                 {nullptr, Command::Pause},
                 {"Expand Playlist", Command::Expand},
                 {"Collapse Playlist", Command::Collapse},
                 {nullptr, Command::Pause},
                 {"Download in Priority", Command::Priority},
                 {"Copy URL", Command::CopyUrl},
                 {"Go to Source Page", Command::GotoPage}};
    for (const auto &item : items) {
        if (!item.title) {
            m_menu->addSeparator();
            continue;
        }
        // Copied for the lambda, which runs long after this local table is gone.
        const Command command = item.command;
        CMMenuItem *added = m_menu->addItemWithTitle(Localizer::string(QString::fromLatin1(item.title)),
                                                     [this, command](CMMenuItem *) { perform(command); });
        // The command travels in the tag, shifted up by one. The handler of menuWillOpen takes the
        // one off again, so both places must change together.
        added->setTag(int(command) + 1);
    }
    // What is offered follows the selection and the states at the moment the menu opens.
    connect(m_menu, &CMMenu::menuWillOpen, this, [this] {
        for (CMMenuItem *item : m_menu->itemArray())
            if (!item->isSeparatorItem())
                item->setEnabled(validateMenuItem(Command(item->tag() - 1)));
    });
}

// Returns the nodes themselves and not row numbers, so a command can work through them even if the
// list is rebuilt meanwhile. Selected rows beyond the end of the list are skipped.
QList<std::shared_ptr<DownloadNode>> DownloadingViewCtr::selectedNodes() const
{
    QList<std::shared_ptr<DownloadNode>> nodes;
    for (int row : m_tableView->selectedRowIndexes())
        if (row < m_displayNodeArray.size())
            nodes.append(m_displayNodeArray[row]);
    return nodes;
}

bool DownloadingViewCtr::isBlockedByModal() const
{
    return m_tableView->isBlockedByModal();
}

bool DownloadingViewCtr::validateMenuItem(Command command) const
{
    // While a modal window blocks the list, or while the queue is empty, nothing is offered, not
    // even the commands that need no selection.
    if (isBlockedByModal() || m_downloadTaskNodeArray.isEmpty())
        return false;
    const auto selected = selectedNodes();
    // True when at least one selected node has a task and passes the test. Pause is therefore
    // offered for a mixed selection, and perform() passes over the rows it does not suit.
    const auto anySelected = [&](const std::function<bool(const std::shared_ptr<DownloadNode> &, int)> &test) {
        return std::any_of(selected.begin(), selected.end(), [&](const auto &node) {
            const ZQMediaDownloadTask *task = taskOf(node);
            return task && test(node, task->downloadStatus());
        });
    };
    switch (command) {
    case Command::DeleteAll:
        return true;
    case Command::Delete:
        return !selected.isEmpty();
    case Command::PauseAll:
        return isPauseAllEnabled();
    case Command::ResumeAll:
        return isResumeAllEnabled();
    case Command::RetryAll:
        return std::any_of(m_downloadTaskNodeArray.begin(), m_downloadTaskNodeArray.end(), [](const auto &node) {
            const ZQMediaDownloadTask *task = taskOf(node);
            return task && ZQMediaDownloadTask::isFailed(task->downloadStatus());
        });
    case Command::CopyUrl:
    case Command::GotoPage:
        return selected.size() == 1;
    case Command::Pause:
        return anySelected([](const auto &, int s) { return ZQMediaDownloadTask::isRunning(s); });
    case Command::Resume:
        return anySelected([](const auto &, int s) { return s == 2 || s == 6; });
    case Command::Expand:
        // Expand needs the header of a collapsed playlist, while Collapse works from any row of an
        // expanded one.
        return anySelected([](const auto &node, int) {
            return node->isPlaylistNode() && node->parentNode() && !node->parentNode()->isExtend();
        });
    case Command::Collapse:
        return anySelected([](const auto &node, int) { return node->parentNode() && node->parentNode()->isExtend(); });
    case Command::Priority:
        // Every selected row has to qualify: a download outside any playlist, in state 0 or 4. One
        // playlist row in the selection disables the command.
        return std::all_of(selected.begin(), selected.end(), [](const auto &node) {
            const ZQMediaDownloadTask *task = taskOf(node);
            return task && !node->parentNode() && (task->downloadStatus() == 0 || task->downloadStatus() == 4);
        });
    }
    return false;
}

bool DownloadingViewCtr::validateMenuItem(const QString &action, bool *isCare) const
{
    const auto *found = std::find_if(std::begin(kMainMenuCommands), std::end(kMainMenuCommands),
                                     [&](const MainMenuCommand &c) { return action == QLatin1String(c.action); });
    // Set before the visibility test, so the caller learns that the action belongs to this list
    // even when it is currently disabled. An unknown action gives false in both.
    if (isCare)
        *isCare = found != std::end(kMainMenuCommands);
    if (found == std::end(kMainMenuCommands))
        return false;
    // Only while the list is on show in the window.
    if (!isVisible() || !parentWidget() || !parentWidget()->parentWidget())
        return false;
    return validateMenuItem(found->command);
}

// Carries out a command on the rows selected now. It does not call validateMenuItem(), since the
// Delete key arrives here without a menu, so each case sorts out unsuitable rows itself.
void DownloadingViewCtr::perform(Command command)
{
    const auto selected = selectedNodes();
    // isHidden() tells whether the button itself was hidden. A test for visibility would also fail
    // for a button whose row is off screen.
    const auto usable = [](MGHoverButton *button) { return button->isEnabled() && !button->isHidden(); };
    switch (command) {
    case Command::Pause:
        for (const auto &node : selected)
            if (DLoadingItemViewCtr *row = rowOf(node)) {
                // Goes through the row's own buttons, so the command does what a click would do in
                // the row's present state. Stop comes first, and Pause is used only where Stop is
                // not offered.
                if (usable(row->stopButton()))
                    row->clickStop();
                else if (usable(row->pauseButton()))
                    row->clickPause();
            }
        break;
    case Command::Resume:
        for (const auto &node : selected)
            if (DLoadingItemViewCtr *row = rowOf(node)) {
                const ZQMediaDownloadTask *task = row->task();
                // State 2 is retried without looking at a button; other rows are resumed only if
                // their resume button is usable.
                if (task && task->downloadStatus() == 2)
                    row->clickRetry();
                else if (usable(row->resumeButton()))
                    row->clickResume();
            }
        break;
    case Command::RetryAll:
        for (const auto &node : std::as_const(m_downloadTaskNodeArray)) {
            ZQMediaDownloadTask *task = taskOf(node);
            // Failed tasks in state 2 are passed over here; the Resume command is the one that
            // retries those.
            if (task && task->downloadStatus() != 2 && ZQMediaDownloadTask::isFailed(task->downloadStatus()))
                task->retry();
        }
        break;
    case Command::Delete: {
        QList<ZQMediaDownloadTaskPtr> tasks;
        const auto add = [&](const std::shared_ptr<DownloadNode> &node) {
            if (auto task = std::dynamic_pointer_cast<ZQMediaDownloadTask>(node->mediaDownloadTask());
                task && !tasks.contains(task))
                tasks.append(task);
        };
        for (const auto &node : selected) {
            const auto parent = node->parentNode();
            // The header of a collapsed playlist stands for the downloads behind it: with A as the
            // header of A, B and C, the tasks are B, C and A. In an expanded playlist the header
            // stands for its own download alone. The check in add() keeps a task from entering
            // twice.
            if (node->isPlaylistNode() && parent && !parent->isExtend())
                for (const auto &other : parent->displayNodeArray())
                    add(other);
            add(node);
        }
        deleteDownloadTask(tasks);
        break;
    }
    case Command::DeleteAll: {
        // Asks only if the preference is on and at least one task is in a state that needs
        // confirmation. runConfirm() returns 0 for going ahead, and anything else leaves the queue
        // as it is.
        const bool ask = UserDefaults::standard().boolForKey(QStringLiteral("AlertWhenDeleteAllDownloading"))
            && std::any_of(m_downloadTaskNodeArray.begin(), m_downloadTaskNodeArray.end(), [](const auto &node) {
                             const ZQMediaDownloadTask *task = taskOf(node);
                             return task && needsConfirmation(task->downloadStatus());
                         });
        if (ask && runConfirm(2) != 0)
            return;
        if (m_dispatcher)
            m_dispatcher->removeTasks(std::nullopt);
        refreshDownloadingItem();
        break;
    }
    case Command::CopyUrl:
        if (selected.size() == 1)
            if (const ZQMediaDownloadTask *task = taskOf(selected.first()))
                QGuiApplication::clipboard()->setText(task->pageUrl());
        break;
    case Command::GotoPage:
        if (selected.size() == 1)
            if (const ZQMediaDownloadTask *task = taskOf(selected.first())) {
                QUrl url(task->pageUrl(), QUrl::StrictMode);
                // An address with raw spaces, for example, fails the strict parse and is then
                // encoded. The percent sign is among the characters kept, so "a b%20c" becomes
                // "a%20b%20c" and the existing escape is not encoded twice. An address without a
                // scheme is not opened.
                if (!url.isValid())
                    url = QUrl::fromEncoded(QUrl::toPercentEncoding(task->pageUrl(), ":/?#[]@!$&'()*+,;=%"));
                if (url.isValid() && !url.scheme().isEmpty())
                    QDesktopServices::openUrl(url);
            }
        break;
    case Command::Expand:
    case Command::Collapse: {
        // Works on the playlist of one selected row, even when several are selected. A single
        // download has no parent, and nothing changes for it.
        const int row = m_tableView->selectedRow();
        if (row >= 0 && row < m_displayNodeArray.size()) {
            const auto parent = m_displayNodeArray[row]->parentNode();
            if (parent)
                parent->setIsExtend(command == Command::Expand);
        }
        refreshDownloadingItem();
        break;
    }
    case Command::Priority: {
        QList<std::shared_ptr<DownloadNode>> front;
        for (const auto &node : selected) {
            const ZQMediaDownloadTask *task = taskOf(node);
            // Checked again, since a task may have moved on to another state while the menu was
            // open.
            if (task && (task->downloadStatus() == 0 || task->downloadStatus() == 4))
                front.append(node);
        }
        if (!front.isEmpty()) {
            for (const auto &node : front)
                m_downloadTaskNodeArray.removeAll(node);
            // The chosen nodes keep their order among themselves: moving C and D in a queue A, B,
            // C, D first leaves A, B and then gives C, D, A, B.
            for (qsizetype i = 0; i < front.size(); ++i)
                m_downloadTaskNodeArray.insert(i, front[i]);
            QList<ZQMediaDownloadTaskPtr> order;
            for (const auto &node : std::as_const(m_downloadTaskNodeArray))
                if (auto task = std::dynamic_pointer_cast<ZQMediaDownloadTask>(node->mediaDownloadTask()))
                    order.append(task);
            // The engine gets the new order on the next turn of the event loop. The captured list
            // keeps the tasks alive until then, and with this as the context the call is dropped
            // if the list is destroyed first.
            QTimer::singleShot(0, this, [this, order] {
                if (m_dispatcher)
                    m_dispatcher->rearrange(order);
            });
        }
        refreshDownloadingItem();
        break;
    }
    case Command::PauseAll:
        pauseAll();
        break;
    case Command::ResumeAll:
        resumeAll();
        break;
    }
}

// Type 0 asks about one download, 1 about several and 2 about all of them. A return of 0 means go
// ahead. A handler, when set, answers in place of the dialog.
int DownloadingViewCtr::runConfirm(int type)
{
    if (m_confirm)
        return m_confirm(type);
    QuitCheckDialogboxController dialog(window());
    return dialog.runModalForType(type);
}

void DownloadingViewCtr::deleteDownloadTask(const QList<ZQMediaDownloadTaskPtr> &tasks)
{
    const bool ask = UserDefaults::standard().boolForKey(QStringLiteral("AlertWhenDeleteDownloading"))
        && std::any_of(tasks.begin(), tasks.end(),
                       [](const auto &task) { return needsConfirmation(task->downloadStatus()); });
    // The wording follows the number of selected rows and not the number of tasks, so one
    // collapsed playlist of ten downloads asks with type 0.
    if (ask && runConfirm(m_tableView->selectedRowIndexes().size() > 1 ? 1 : 0) != 0)
        return;
    if (m_dispatcher)
        m_dispatcher->removeTasks(tasks);
    refreshDownloadingItem();
}

void DownloadingViewCtr::downloadingTaskWillDelete(const std::shared_ptr<DownloadNode> &node)
{
    QList<ZQMediaDownloadTaskPtr> tasks;
    const auto parent = node->parentNode();
    // A header's own delete takes the whole playlist, expanded or not, because childrenNode()
    // includes the header itself. This differs from the Delete command, which does so only for a
    // collapsed one.
    if (node->isPlaylistNode() && parent) {
        for (const auto &child : parent->childrenNode())
            if (auto task = std::dynamic_pointer_cast<ZQMediaDownloadTask>(child->mediaDownloadTask()))
                tasks.append(task);
    } else if (auto task = std::dynamic_pointer_cast<ZQMediaDownloadTask>(node->mediaDownloadTask())) {
        tasks.append(task);
    }
    deleteDownloadTask(tasks);
}

void DownloadingViewCtr::downloadingTaskWillPausePlaylist(const std::shared_ptr<DownloadNode> &node)
{
    // The playlist's other downloads are added by collectPlaylistTasks(), and only while it is
    // collapsed. On an expanded header just its own download is paused.
    pauseDownloadArray({node});
}

void DownloadingViewCtr::downloadingTaskWillResumePlaylist(const std::shared_ptr<DownloadNode> &node)
{
    resumeDownloadArray({node});
}

namespace {

// Turns rows into the tasks they stand for, each task once. A row of a collapsed playlist brings
// in the group's other downloads: header A with B and C behind it gives A, B, C. Expanded, it
// gives A alone.
QList<ZQMediaDownloadTaskPtr> collectPlaylistTasks(const QList<std::shared_ptr<DownloadNode>> &nodes)
{
    QList<ZQMediaDownloadTaskPtr> tasks;
    const auto add = [&](const std::shared_ptr<DownloadNode> &node) {
        if (auto task = std::dynamic_pointer_cast<ZQMediaDownloadTask>(node->mediaDownloadTask());
            task && !tasks.contains(task))
            tasks.append(task);
    };
    for (const auto &node : nodes) {
        add(node);
        const auto parent = node->parentNode();
        if (parent && !parent->isExtend())
            for (const auto &other : parent->displayNodeArray())
                add(other);
    }
    return tasks;
}

} // namespace

void DownloadingViewCtr::pauseDownloadArray(const QList<std::shared_ptr<DownloadNode>> &nodes)
{
    const auto tasks = collectPlaylistTasks(nodes);
    // An empty list is not sent on, so rows without tasks cause no call to the engine.
    if (!tasks.isEmpty() && m_dispatcher)
        m_dispatcher->pauseTasks(tasks);
}

void DownloadingViewCtr::resumeDownloadArray(const QList<std::shared_ptr<DownloadNode>> &nodes)
{
    const auto tasks = collectPlaylistTasks(nodes);
    if (!tasks.isEmpty() && m_dispatcher)
        m_dispatcher->restartTasks(tasks);
}

void DownloadingViewCtr::deleteItemWithKeyDown(const void *table)
{
    // The notification is received from any download table, so one sent by another table must not
    // delete this list's selection; it gets a beep instead.
    if (table == m_tableView)
        perform(Command::Delete);
    else
        QApplication::beep();
}

// Moves the single action bar to the row under the mouse. The row must already have its widget. If
// the bar is on this row and visible, it is left alone, which avoids flicker while the mouse moves
// within the row.
void DownloadingViewCtr::showActionViewForItem(const std::shared_ptr<DownloadNode> &node, int)
{
    DLoadingItemViewCtr *row = rowOf(node);
    // Hidden when the mouse left the rows, the bar comes back on the row it was last on too.
    if (!row || (m_actionView->parentWidget() == row && m_actionView->isVisible()))
        return;
    // Detached from the previous row before the new one takes it over, so that no click in between
    // reaches the wrong download.
    m_actionView->hide();
    m_actionView->setDelegate(nullptr);
    row->addActionView(m_actionView.get());
}

// --- Dropped addresses ----------------------------------------------------------------------------------

std::optional<QString> DownloadingViewCtr::droppedURL(const QMimeData *mime)
{
    // Only the first address of a drop is used, and only http or https, so a dropped file gives
    // nothing. The result is fully percent-encoded.
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty())
        return std::nullopt;
    const QUrl url = mime->urls().first();
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

void DownloadingViewCtr::dragEnterEvent(QDragEnterEvent *event)
{
    // Ignoring the event here keeps the drop from being offered at all, which is how a modal
    // window also blocks dropped addresses.
    if (!isBlockedByModal() && droppedURL(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DownloadingViewCtr::dropEvent(QDropEvent *event)
{
    const std::optional<QString> url = droppedURL(event->mimeData());
    if (!url) {
        event->ignore();
        return;
    }
    // The address is only announced here; this list does not add the download itself.
    NotificationCenter::defaultCenter().post(kDragURLToMainApp, nullptr, {{QStringLiteral("URL"), *url}});
    event->acceptProposedAction();
}

void DownloadingViewCtr::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The introduction lies over the table and is in no layout, so it has to be resized by hand.
    if (m_introduceView)
        m_introduceView->setGeometry(rect());
}
