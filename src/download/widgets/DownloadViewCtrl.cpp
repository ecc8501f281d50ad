/*
 * Builds the download page: a header of commands, two tabs, and a stack holding the running
 * downloads and the finished library. The buttons mostly forward to those two controllers, whose
 * signals and delegate calls come back here to refresh counters, badges and enabled states. A
 * finished task passes from the running list through this page into the library. The page in front
 * is read from the stack itself, and the turbo and convert modes from the user defaults, so the
 * controls are redrawn from those sources after each change rather than trusted to hold the state.
 */
#include "DownloadViewCtrl.h"

#include "AFSwitchControl.h"
#include "CMMenu.h"
#include "CMMenuItem.h"
#include "ColorRef.h"
#include "CustomBox.h"
#include "DataBaseManager.h"
#include "DownloadTableView.h"
#include "DownloadURLText.h"
#include "DownloadedItem.h"
#include "DownloadedListView.h"
#include "DownloadedViewCtrl.h"
#include "DownloadingViewCtr.h"
#include "EncFormatMgr.h"
#include "FormatItemFormatSelector.h"
#include "FormatSelector.h"
#include "GolobFun.h"
#include "IM_Logger.h"
#include "LocalizedPlural.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGPopupButton.h"
#include "MGSearchField.h"
#include "MediaPlayerPathList.h"
#include "MessageBoxDialogs.h"
#include "NotificationCenter.h"
#include "PasteURLWndCtrl.h"
#include "ThemeManager.h"
#include "TimeSchedulerModel.h"
#include "TurboAminWindowCtrl.h"
#include "UserDefaults.h"
#include "WKDataColleciton.h"
#include "tagEncodeParamEx.h"

#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The title doubles as the accessible name, so callers that pass an empty title set a name of
// their own afterwards. The minimum size is likewise only a start that some callers override.
MGHoverButton *makePageButton(QWidget *parent, const QString &title)
{
    auto *button = new MGHoverButton(parent);
    button->setTitle(title);
    button->setAccessibleName(title);
    button->setMinimumSize(80, 26);
    return button;
}

// The same face in every state of a button.
void skinAllStates(MGHoverButton *button, const QString &sheet, const QString &slice)
{
    button->setDrawMode(0);
    button->setImageName(sheet);
    button->setNormalSliceName(slice);
    button->setHoverSliceName(slice);
    button->setDownSliceName(slice);
    button->setDisableSliceName(slice);
    button->update();
}

// The name is read as Latin-1, which suffices for the plain theme keys used here. The colour is
// resolved at the time of the call, so a theme change needs theme() to run again.
QColor themeColour(const char *name)
{
    return ColorRef::theme(QString::fromLatin1(name)).resolve();
}

const QString kTurboKey = QStringLiteral("AutoDownloadSpeedup");
// The convert switch is bound to this key, and chooseTarget and closeOneClick write it. The
// constructor spells the same key out when it stores the first value, so the two must stay equal.
const QString kOneModeKey = QStringLiteral("values.DownAndConvertOneMode");
const QString kOneModeParamKey = QStringLiteral("OneModeConvertSetingParam");

} // namespace

DownloadViewCtrl::DownloadViewCtrl(QWidget *parent)
    : QWidget(parent)
{
    // The clock starts before anything can call pasteUrl, which measures the gap between two
    // pastes with it.
    m_clock.start();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_headBox = new CustomBox(this);
    QWidget *head = m_headBox;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(10, 6, 10, 6);
    // Its arrow offers "Download MP3".
    m_pasteButton = new MGPopupButton(head);
    m_pasteButton->setText(Localizer::string(QStringLiteral("Paste URL")));
    m_pasteButton->setAccessibleName(m_pasteButton->text());
    m_pasteButton->setAccessibleDescription(Localizer::string(QStringLiteral("Download MP3")));
    m_startAllTaskBtn = makePageButton(head, Localizer::string(QStringLiteral("Resume All")));
    m_pauseAllTaskBtn = makePageButton(head, Localizer::string(QStringLiteral("Pause All")));
    m_deleteTaskBtn = makePageButton(head, Localizer::string(QStringLiteral("Delete All")));
    m_lblTurboTask = new QLabel(Localizer::string(QStringLiteral("Turbo Mode:")), head);
    m_turboTaskBtn = makePageButton(head, QString());
    m_turboTaskBtn->setAccessibleName(Localizer::string(QStringLiteral("Turbo Mode:")));
    // Checkable so that it can show on and off, but a click does not decide the mode:
    // reSetTurboBtn sets the mark again from the stored setting.
    m_turboTaskBtn->setCheckable(true);
    m_turboTaskBtn->setFixedSize(38, 20);
    m_btnLightning = makePageButton(head, QString());
    m_btnLightning->setAccessibleName(Localizer::string(QStringLiteral("Turbo Mode: 3X faster downloading speed")));
    m_btnLightning->setFixedSize(18, 18);
    m_oneConverterSwitchControl = new AFSwitchControl(head);
    m_oneConverterSwitchControl->setFixedSize(75, 23);
    m_oneConverterSwitchControl->setAccessibleName(Localizer::string(QStringLiteral("Download then Convert")));
    // Bound to the stored mode and also given this page as delegate: the binding ties the switch
    // to the value, the delegate calls open the picker or end the mode.
    m_oneConverterSwitchControl->bind(QStringLiteral("value"), UserDefaults::standard(), kOneModeKey);
    m_oneConverterSwitchControl->setDelegate(this);
    m_lblConverted = new QLabel(head);
    m_btnTimeSchedule = makePageButton(head, QString());
    m_btnTimeSchedule->setMinimumSize(30, 26);
    m_btnTimeSchedule->setAccessibleName(Localizer::string(QStringLiteral("When task is complete")));
    headRow->addWidget(m_pasteButton);
    headRow->addStretch(1);
    // The order of this list is the order on screen, left to right, after the stretch that pushes
    // the group to the right edge.
    for (QWidget *w : std::initializer_list<QWidget *> {m_lblConverted, m_oneConverterSwitchControl, m_startAllTaskBtn,
                                                        m_pauseAllTaskBtn, m_deleteTaskBtn, m_btnTimeSchedule,
                                                        m_btnLightning, m_lblTurboTask, m_turboTaskBtn})
        headRow->addWidget(w);
    column->addWidget(head);

    m_tabBox = new CustomBox(this);
    QWidget *tabs = m_tabBox;
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(10, 0, 10, 0);
    m_downloadingBtn = makePageButton(tabs, Localizer::string(QStringLiteral("Downloading")));
    m_downloadedBtn = makePageButton(tabs, Localizer::string(QStringLiteral("Finished")));
    for (MGHoverButton *tab : {m_downloadingBtn, m_downloadedBtn})
        tab->setMinimumSize(120, 28);
    m_stateInfoLable = new QLabel(tabs);
    tabRow->addWidget(m_downloadingBtn);
    tabRow->addWidget(m_downloadedBtn);
    tabRow->addStretch(1);
    tabRow->addWidget(m_stateInfoLable);
    column->addWidget(tabs);

    // Said once while the library cannot be saved, above both lists: it concerns both.
    m_libraryWarning = new QLabel(this);
    m_libraryWarning->setWordWrap(true);
    m_libraryWarning->setContentsMargins(12, 6, 12, 6);
    m_libraryWarning->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden until the library reports a problem, so the label takes no room in the column in the
    // normal case.
    m_libraryWarning->hide();
    column->addWidget(m_libraryWarning);

    m_bodyBox = new QStackedWidget(this);
    m_downloading = new DownloadingViewCtr(m_bodyBox);
    m_downloading->setDelegate(this);
    m_finishedView = new QWidget(m_bodyBox);
    auto *finished = new QVBoxLayout(m_finishedView);
    finished->setContentsMargins(0, 0, 0, 0);
    finished->setSpacing(0);
    m_downloadedHeadBox = new CustomBox(m_finishedView);
    auto *libraryRow = new QHBoxLayout(m_downloadedHeadBox);
    libraryRow->setContentsMargins(10, 4, 10, 4);
    m_searchField = new MGSearchField(m_downloadedHeadBox);
    m_searchField->setPlaceholderText(Localizer::string(QStringLiteral("Search")));
    m_searchField->setAccessibleName(Localizer::string(QStringLiteral("Search")));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMaximumWidth(240);
    m_deleteItemBtn = makePageButton(m_downloadedHeadBox, Localizer::string(QStringLiteral("Delete")));
    m_openItemPathBtn = makePageButton(m_downloadedHeadBox, Localizer::string(QStringLiteral("Show in Finder")));
    m_converterItemBtn = makePageButton(m_downloadedHeadBox, Localizer::string(QStringLiteral("Add to Convert List")));
    m_transferItemBtn = makePageButton(m_downloadedHeadBox, Localizer::string(QStringLiteral("Transfer")));
    libraryRow->addWidget(m_searchField);
    libraryRow->addStretch(1);
    for (MGHoverButton *b : {m_deleteItemBtn, m_openItemPathBtn, m_converterItemBtn, m_transferItemBtn})
        libraryRow->addWidget(b);
    finished->addWidget(m_downloadedHeadBox);
    // Created before the play list and the library view, since the play list's callbacks reach
    // into it and the view is built on a reference to it.
    m_library = new DownloadedViewCtrl(this);
    m_library->setDelegate(this);
    // This page owns the dialogs; the library and its view both receive the bare pointer, so the
    // object must live as long as they can use it.
    m_dialogs = std::make_unique<MessageBoxDialogs>(this);
    m_library->setDialogs(m_dialogs.get());
    m_library->setURLOpener([](const QString &url) { QDesktopServices::openUrl(QUrl(url)); });
    m_library->setClipboard([](const QString &text) { QGuiApplication::clipboard()->setText(text); });
    // The library's next and previous walk the library in its own order; those files play without
    // looking for subtitles beside them.
    m_playList = std::make_unique<MediaPlayerPathList>(
        MediaPlayerPathList::Source {[this] { return m_library->nextPlayItem(); },
                                     [this] { return m_library->previousItem(); },
                                     [this] { return m_library->nextPlayItemEnabled(); },
                                     {}});
    // The library hands over a file and its subtitles, and the play list does the playing, so next
    // and previous come back to the library through the callbacks above.
    m_library->setPlayer(
        [this](const QString &path, const QStringList &subtitles) { m_playList->play(path, subtitles); });
    m_libraryView = new DownloadedListView(*m_library, m_finishedView);
    m_libraryView->setDialogs(m_dialogs.get());
    m_libraryView->setSearchFeild(m_searchField);
    finished->addWidget(m_libraryView, 1);

    m_bodyBox->addWidget(m_downloading);
    m_bodyBox->addWidget(m_finishedView);
    column->addWidget(m_bodyBox, 1);

    // The main part of the button pastes with type 2, which takes the branch with options in
    // pasteUrl; the arrow opens the menu instead.
    connect(m_pasteButton, &MGPopupButton::clicked, this, [this] { pasteUrl(2); });
    connect(m_pasteButton, &MGPopupButton::popupClicked, this, &DownloadViewCtrl::clickPopupButton);
    connect(m_startAllTaskBtn, &MGHoverButton::clicked, this, [this] { m_downloading->resumeAll(); });
    connect(m_pauseAllTaskBtn, &MGHoverButton::clicked, this, [this] { m_downloading->pauseAll(); });
    connect(m_deleteTaskBtn, &MGHoverButton::clicked, this,
            [this] { m_downloading->perform(DownloadingViewCtr::Command::DeleteAll); });
    connect(m_turboTaskBtn, &MGHoverButton::clicked, this, &DownloadViewCtrl::clickSpeedUp);
    connect(m_btnLightning, &MGHoverButton::clicked, this, &DownloadViewCtrl::clickSpeedUp);
    connect(m_downloadingBtn, &MGHoverButton::clicked, this, [this] { switchDispalyContent(true); });
    connect(m_downloadedBtn, &MGHoverButton::clicked, this, [this] { switchDispalyContent(false); });
    // Which of the three commands are enabled depends on the number of tasks and on their states,
    // so both signals lead to the same refresh.
    connect(m_downloading, &DownloadingViewCtr::uiUpdated, this, &DownloadViewCtrl::updateButtons);
    connect(m_downloading, &DownloadingViewCtr::taskStatesChanged, this, &DownloadViewCtrl::updateButtons);
    connect(m_btnTimeSchedule, &MGHoverButton::clicked, this, &DownloadViewCtrl::clickTimeShedule);
    connect(m_deleteItemBtn, &MGHoverButton::clicked, this, [this] { m_library->deleteItem(); });
    connect(m_openItemPathBtn, &MGHoverButton::clicked, this,
            [this] { m_libraryView->showSelectionFrom(m_openItemPathBtn); });
    connect(m_converterItemBtn, &MGHoverButton::clicked, this, [this] { m_library->addToConverterItem(); });
    connect(m_transferItemBtn, &MGHoverButton::clicked, this,
            [this] { m_libraryView->transferSelectionFrom(m_transferItemBtn); });
    // The library performs the conversion, but the row may still stand in the running list, so the
    // progress is passed straight from one to the other.
    connect(m_library, &DownloadedViewCtrl::conversionAfterDownloadChanged, m_downloading,
            &DownloadingViewCtr::conversionAfterDownloadChanged);
    // Why the library cannot be saved, and what of its files was set aside: one note, each said once.
    const auto tell = [this] {
        QStringList said;
        // Both texts are read at either signal, so a later report does not wipe out the earlier
        // one. An empty part is skipped, which avoids a blank line when only one applies.
        for (const QString &part : {m_library->libraryProblem(), m_library->librarySetAsideNote()}) {
            if (!part.isEmpty())
                said << part;
        }
        const QString text = said.join(QLatin1Char('\n'));
        m_libraryWarning->setText(text);
        m_libraryWarning->setAccessibleName(text);
        // With neither text present the label is hidden again, so a problem that has gone away
        // also leaves the page.
        m_libraryWarning->setVisible(!text.isEmpty());
    };
    connect(m_library, &DownloadedViewCtrl::libraryCannotBeSaved, this, tell);
    connect(m_library, &DownloadedViewCtrl::librarySetAside, this, tell);
    connect(m_library, &DownloadedViewCtrl::libraryLoaded, this, [this] {
        // Opens on the library when nothing is downloading and there is something to show.
        if (m_downloading->tasksCount() == 0 && !m_library->downloadedNodeArr().isEmpty())
            switchDispalyContent(false);
    });
    // Registers for later changes, then calls the handler once by hand so that the button shows
    // the current schedule from the start.
    TimeSchedulerModel::share().addDelegate(this);
    timeSchedulerValueDidChange(TimeSchedulerModel::share());

    m_quitObservation = NotificationCenter::defaultCenter().addObserver(DownloadingViewCtr::kAppWillQuitNotification,
                                                                        nullptr, [this](const Notification &) {
                                                                            // The pointer is checked because the notification
                                                                            // can arrive while the page is being taken down.
                                                                            if (m_library)
                                                                                m_library->saveStausWhenWindowClose();
                                                                        });
    m_themeObservation = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ThemeManager::kDidChange), nullptr, [this](const Notification &) { theme(); });
    // A dropped address arrives as a notification with its text under "URL" in the user info; a
    // missing entry becomes an empty string, which dragURLtoApp refuses.
    m_dragObservation = NotificationCenter::defaultCenter().addObserver(
        DownloadingViewCtr::kDragURLToMainApp, nullptr,
        [this](const Notification &n) { dragURLtoApp(n.userInfo.value(QStringLiteral("URL")).toString()); });

    // Gives the mode an explicit "off" the first time only; a value the user has stored before is
    // left alone.
    if (!UserDefaults::standard().hasStoredValue(QStringLiteral("values.DownAndConvertOneMode")))
        UserDefaults::standard().setObject(QStringLiteral("values.DownAndConvertOneMode"), false);
    // Runs after all widgets exist, because it touches nearly every one of them without checking
    // for null.
    theme();
    // Loading comes after the connections above, so that what the library reports while it loads
    // reaches this page.
    m_library->loadLibrary();
    switchDispalyContent(true);
    updateButtons();
}

DownloadViewCtrl::~DownloadViewCtrl()
{
    // The format picker is shared and outlives this page; without this call it could keep a
    // delegate pointer to a destroyed object.
    FormatSelector::forgetDelegate(this);
}

QObject *DownloadViewCtrl::mainMenuTarget() const
{
    // The target is the running list whichever tab is in front, and null once that list is gone.
    return m_downloading.data();
}

// Applies the present theme to the whole page, at construction and at each theme change. Colours
// are copied into palettes and boxes as resolved values, so they do not follow the theme by
// themselves.
void DownloadViewCtrl::theme()
{
    for (CustomBox *box : {m_headBox, m_tabBox, m_downloadedHeadBox}) {
        box->setBackgroundColor(themeColour("darkerBoxContentColor"));
        box->setTopLineColor(themeColour("mediaInfoboxLineColor"));
        box->update();
    }
    for (QLabel *label : {m_lblTurboTask, m_stateInfoLable, m_libraryWarning}) {
        QPalette palette = label->palette();
        palette.setColor(
            QPalette::WindowText,
            themeColour(label == m_libraryWarning ? "color_F9745F" : "commonTextColor")); // the error colour
        label->setPalette(palette);
    }
    m_pasteButton->changeShowArrow(true);
    m_pasteButton->changeTextColor(themeColour("commonTextColor"));
    for (MGHoverButton *button : {m_startAllTaskBtn, m_pauseAllTaskBtn, m_deleteTaskBtn})
        button->setButtonDisplayType(5);
    // The helpers called from here on redraw their controls from the stored or visible state, so a
    // theme change alters the look without changing any mode.
    timeSchedulerValueDidChange(TimeSchedulerModel::share());
    reSetTurboBtn();
    resetOneConverterBtn();
    skinTabs();
    m_searchField->theme();
    update();
}

void DownloadViewCtrl::skinTabs()
{
    // Both tabs are drawn anew from the page in front, since the selected and the plain look use
    // different slices.
    const bool downloading = isShowingDownloadingView();
    const auto skin = [](MGHoverButton *tab, const QString &slice, bool selected) {
        skinAllStates(tab, QStringLiteral("window"), slice);
        // skinAllStates leaves draw mode 0 behind, so mode 1 has to be set after it.
        tab->setDrawMode(1);
        tab->setTextColor(ColorRef::theme(QStringLiteral("color_CACACA")));
        tab->setCheckable(true);
        // Set from the page in front each time, so that clicking the tab already shown does not
        // leave it unchecked.
        tab->setChecked(selected);
    };
    skin(m_downloadingBtn, downloading ? QStringLiteral("window-120_") : QStringLiteral("window-118_"), downloading);
    skin(m_downloadedBtn, downloading ? QStringLiteral("window-129_") : QStringLiteral("window-128_"), !downloading);
}

void DownloadViewCtrl::changeToDownloadingView()
{
    switchDispalyContent(true);
}

void DownloadViewCtrl::changeToDownloadedView()
{
    switchDispalyContent(false);
}

bool DownloadViewCtrl::isShowingDownloadingView() const
{
    return m_bodyBox->currentWidget() == m_downloading;
}

bool DownloadViewCtrl::isHasTask() const
{
    // Conversions in the library count as well, so the answer can be true with no download
    // running. A controller that no longer exists counts as idle.
    return (m_downloading && m_downloading->isAnyTaskRunning()) || (m_library && m_library->isHasConvertingTask());
}

void DownloadViewCtrl::startShowView()
{
    // Focus goes to the part that handles the keys: for running downloads that is the table, whose
    // Delete, Space and arrow keys work only while it has focus. The contents are refreshed at the
    // same time.
    if (isShowingDownloadingView()) {
        m_downloading->tableView()->setFocus();
        m_downloading->refreshDownloadingItem();
    } else {
        m_libraryView->setFocus();
        m_library->refreshDownloadedTableView();
    }
}

void DownloadViewCtrl::switchDispalyContent(bool downloading)
{
    // The page changes first, because skinTabs, startShowView and downloadItemCountDidChanged
    // below all ask the stack which page is in front.
    m_bodyBox->setCurrentWidget(downloading ? static_cast<QWidget *>(m_downloading) : m_finishedView);
    skinTabs();
    // Opening the library is what acknowledges the finished downloads, so the red mark goes here
    // and returns with the next one that finishes out of sight.
    if (!downloading) {
        m_finishedBadge = false;
        m_downloadedBtn->setDrawRedOval(false);
    }
    // These commands concern running downloads only. The paste button, the convert switch and the
    // schedule button stay visible on both pages.
    for (QWidget *w : std::initializer_list<QWidget *> {m_startAllTaskBtn, m_pauseAllTaskBtn, m_lblTurboTask,
                                                        m_turboTaskBtn, m_btnLightning})
        w->setVisible(downloading);
    m_deleteTaskBtn->setVisible(downloading);
    startShowView();
    downloadItemCountDidChanged();
}

void DownloadViewCtrl::updateButtons()
{
    // The running list decides whether pausing or resuming all makes sense; deleting all needs
    // nothing more than one task in the list.
    m_pauseAllTaskBtn->setEnabled(m_downloading->isPauseAllEnabled());
    m_startAllTaskBtn->setEnabled(m_downloading->isResumeAllEnabled());
    m_deleteTaskBtn->setEnabled(m_downloading->tasksCount() > 0);
}

// --- Paste and drop ----------------------------------------------------------------------------------

void DownloadViewCtrl::pasteUrl(int type)
{
    // A second call within 800 ms of the last accepted one is dropped: after a paste at 1000, one
    // at 1500 does nothing and one at 1800 goes through. Dropped calls do not move the mark, so
    // repeated clicks cannot extend the wait. m_pasteClock, when set, replaces the clock.
    const qint64 now = m_pasteClock ? m_pasteClock() : m_clock.elapsed();
    if (m_pasteUrlTime && now - *m_pasteUrlTime < 800)
        return;
    m_pasteUrlTime = now;
    changeToDownloadingView();
    // Turns raw text into an escaped address or nothing. Clipboard and typed text go through the
    // same steps, so both obey the same rules.
    const auto usable = [](const QString &text) -> std::optional<QString> {
        const std::optional<QString> line = DownloadURLText::formatMutiURL(text.trimmed());
        if (!line)
            return std::nullopt;
        const QString escaped = DownloadURLText::escapeURL(*line);
        if (escaped.size() < 9 || !QUrl(escaped, QUrl::StrictMode).isValid())
            return std::nullopt;
        return escaped;
    };
    // The clipboard is tried first; the dialog opens only when it holds no usable address, so the
    // common case needs no typing.
    std::optional<QString> url = usable(QGuiApplication::clipboard()->text());
    if (!url) {
        std::optional<QString> typed;
        // A callback, when set, takes the place of the dialog and gives its answer the same way:
        // text, or nothing for a cancel.
        if (m_pasteDialog) {
            typed = m_pasteDialog();
        } else {
            PasteURLWndCtrl dialog(window());
            if (dialog.showModal() == 1)
                typed = dialog.getURL();
        }
        // Cancelling ends quietly, unlike an address that was entered and refused below.
        if (!typed)
            return;
        url = usable(*typed);
        if (!url) {
            // The message gets the text as entered, only trimmed, since no usable form of it
            // exists.
            m_downloading->tellAddressRefused(typed->trimmed());
            return;
        }
    }
    // Type 4 adds the task at once with "Contents" set to 4; other types, such as the button's 2,
    // go through the call that takes options.
    if (type == 4)
        m_downloading->addMediaDownloadTask(url, {{QStringLiteral("Contents"), 4}});
    else
        m_downloading->addMediaDownloadTaskIsShowOptions(url, std::nullopt, true);
}

void DownloadViewCtrl::clickPopupButton()
{
    // A new menu is made for each click and removed when it closes. deleteLater waits for the
    // event loop, so the menu is not destroyed while it is still emitting its signal.
    auto *menu = new CMMenu(this);
    menu->addItemWithTitle(Localizer::string(QStringLiteral("Download MP3")), [this](CMMenuItem *) { downloadMP3(); });
    connect(menu, &CMMenu::menuDidClose, menu, &QObject::deleteLater);
    // The point is the button's lower left corner in its own coordinates, so the menu opens just
    // below it.
    menu->popUpContextMenuAtLocation(QPoint(0, m_pasteButton->height()), m_pasteButton);
}

void DownloadViewCtrl::dragURLtoApp(const QString &text)
{
    // Unlike a paste, a drop never falls back to the dialog and shows no message: text that cannot
    // be used is only logged.
    const std::optional<QString> url = DownloadURLText::formatMutiURL(text);
    IM_Logger::info(QStringLiteral("dragURL URL = %1").arg(url.value_or(QString())));
    // Eight characters or fewer are refused, the same minimum of nine as for a paste, but counted
    // before escaping.
    if (!url || url->size() <= 8) {
        IM_Logger::error(QStringLiteral("dragURLtoApp dragUrl is not valid."));
        return;
    }
    changeToDownloadingView();
    m_downloading->addMediaDownloadTask(DownloadURLText::escapeURL(*url), {});
    // Counted after the checks, so refused drops do not enter the statistics.
    WKDataColleciton::share().commIncreaseDataCollect(QStringLiteral("Id_Download"),
                                                      QStringLiteral("Id_Download_Drag"));
}

// --- Turbo ----------------------------------------------------------------------------------------------

void DownloadViewCtrl::clickSpeedUp()
{
    UserDefaults &defaults = UserDefaults::standard();
    // Only switching on asks first; switching off goes straight to the change below.
    if (!defaults.boolForKey(kTurboKey)) {
        int answer = 0;
        // A callback, when set, answers in place of the window; in both cases 0 means no.
        if (m_turboWindow) {
            answer = m_turboWindow();
        } else {
            TurboAminWindowCtrl turbo(window());
            turbo.setDisplayForDownload();
            answer = turbo.showTurboWindow(window()->frameGeometry());
        }
        if (answer == 0) {
            // The click may already have flipped the checkable button, so its look is put back
            // from the setting, which has not changed.
            reSetTurboBtn();
            return;
        }
    }
    // The new value is the opposite of the stored one, not of the button's checked state. This
    // lets the lightning button, which is not checkable, share this handler.
    const bool on = !defaults.boolForKey(kTurboKey);
    defaults.setObject(kTurboKey, on);
    defaults.synchronize();
    // The setting is stored before the list is told and its rows are refreshed, so code that reads
    // the defaults meanwhile finds the new value.
    m_downloading->setTurboModeState(on);
    reSetTurboBtn();
    m_downloading->refreshDownloadingItem();
}

void DownloadViewCtrl::reSetTurboBtn()
{
    // Both turbo controls take their look from the stored setting, so they cannot disagree with
    // each other or with it.
    const bool on = UserDefaults::standard().boolForKey(kTurboKey);
    skinAllStates(m_turboTaskBtn, QStringLiteral("MainSlice"),
                  on ? QStringLiteral("Slice-picture-342_") : QStringLiteral("Slice-picture-340_"));
    m_turboTaskBtn->setChecked(on);
    m_turboTaskBtn->setToolTip(Localizer::string(QStringLiteral("Turbo Mode: 3X faster downloading speed")));
    skinAllStates(m_btnLightning, QStringLiteral("MainSlice"),
                  on ? QStringLiteral("Slice-picture-197_") : QStringLiteral("Slice-picture-193_"));
}

// --- Counter and finished downloads ----------------------------------------------------------------------

void DownloadViewCtrl::setStateInfoLable(const QString &text)
{
    m_stateInfoLable->setText(text);
}

QString DownloadViewCtrl::stateInfoText() const
{
    return m_stateInfoLable->text();
}

void DownloadViewCtrl::downloadItemCountDidChanged()
{
    // An empty list gives an empty text rather than a zero; the plural form follows the count in
    // the user's language.
    const auto counter
        = [](int count) { return count < 1 ? QString() : localizedPlural(QStringLiteral("%d items"), count); };
    // The label counts the page in front: the library's displayed items, or the running tasks. The
    // command buttons are refreshed only in the second case, since they are hidden in the first.
    if (!m_downloading || !isShowingDownloadingView()) {
        setStateInfoLable(counter(m_library ? m_library->displayItemCount() : 0));
        return;
    }
    setStateInfoLable(counter(m_downloading->tasksCount()));
    updateButtons();
}

void DownloadViewCtrl::downloadedItemCountDidChange()
{
    // While the running list is in front the label shows its count, which a change in the library
    // does not affect.
    if (!isShowingDownloadingView())
        downloadItemCountDidChanged();
}

void DownloadViewCtrl::mediaDownloadTaskDidFinished(const ZQMediaDownloadTaskPtr &task)
{
    // The mark is set only when the library is out of sight; otherwise the new entry is visible
    // anyway.
    if (isShowingDownloadingView()) {
        m_finishedBadge = true;
        m_downloadedBtn->setDrawRedOval(true);
    }
    // The task enters the library before the label is refreshed, so a count taken from the library
    // already includes it.
    m_library->addNodeByMediaDownloadTask(task);
    downloadItemCountDidChanged();
}

// --- Download then convert -----------------------------------------------------------------------------

bool DownloadViewCtrl::switchWillChangeStatus(AFSwitchControl &)
{
    // The mode goes on only once a target is chosen.
    openOneClick();
    return true;
}

void DownloadViewCtrl::switchChangedStatus(AFSwitchControl &sender)
{
    // State 0 ends the mode at once. Any other state only redraws the label, because the mode is
    // stored as on by chooseTarget and not here.
    if (sender.state() == 0)
        closeOneClick();
    else
        resetOneConverterBtn();
}

void DownloadViewCtrl::openOneClick()
{
    FormatSelector &picker = FormatSelector::sharedFormatSelector();
    // The picker is shared, so this page makes itself the delegate at each opening; otherwise the
    // choice could go to whoever used it last.
    picker.setDelegate(this);
    const QVariantMap stored = UserDefaults::standard().objectForKey(kOneModeParamKey).toMap();
    // The stored target is preselected. Without one nothing is: 0 is a real format id (a headset
    // format deep in the device list), and the picker's own opening (recent formats first) serves better.
    bool known = false;
    // toInt gives 0 for a missing value as well as for a stored 0; the flag is what tells the two
    // apart.
    const int formatID = stored.value(QStringLiteral("formatID")).toInt(&known);
    picker.setFormatID(known ? formatID : -1);
    picker.popupAtLocation(FormatSelector::popupLocation(window()->frameGeometry(), false), window());
}

void DownloadViewCtrl::closeOneClick()
{
    // The mode is kept in two places, here and in the user defaults, and both are changed
    // together, as in chooseTarget. The chosen target stays stored, so the next opening can
    // preselect it.
    GolobFun::setInfoValue(false, QStringLiteral("DownAndConvertOneMode"));
    UserDefaults::standard().setObject(kOneModeKey, false);
    UserDefaults::standard().synchronize();
    resetOneConverterBtn();
}

void DownloadViewCtrl::formatSelectorDidSelectItem(int formatID)
{
    // A format picked without changes gets its default settings. With no catalogue or an unknown
    // id nothing is stored, and the mode stays as it was.
    EncFormatMgr *catalogue = EncFormatMgr::sharedManager();
    const FormatItemPtr format = catalogue ? catalogue->formatItemForID(formatID) : nullptr;
    if (!format)
        return;
    // Zeroed first, so that fields getDefaultSettings may leave alone do not carry random bytes
    // into the stored copy.
    tagEncodeParamEx param {};
    format->getDefaultSettings(&param);
    chooseTarget(*format, param);
}

// Here the user has edited the settings, so they are stored as they come instead of the format's
// defaults.
void DownloadViewCtrl::formatSelectorDidChangeParam(int formatID, const tagEncodeParamEx &param)
{
    EncFormatMgr *catalogue = EncFormatMgr::sharedManager();
    if (const FormatItemPtr format = catalogue ? catalogue->formatItemForID(formatID) : nullptr)
        chooseTarget(*format, param);
}

void DownloadViewCtrl::chooseTarget(const FormatItem &format, const tagEncodeParamEx &param)
{
    // The target as a conversion row gets it: the format's settings (or the ones the user set for it),
    // fitted to each download when it is converted.
    const int formatID = format.iD();
    const QString title = FormatItemFormatSelector::displayName(format);
    UserDefaults &defaults = UserDefaults::standard();
    // The settings are stored as the raw bytes of the structure, so a reader must use the same
    // layout and size, and a changed structure no longer matches bytes stored earlier. QByteArray
    // copies them, so param need not outlive the call.
    defaults.setObject(
        kOneModeParamKey,
        QVariantMap {{QStringLiteral("encParam"), QByteArray(reinterpret_cast<const char *>(&param), sizeof(param))},
                     {QStringLiteral("formatID"), formatID},
                     {QStringLiteral("FormatTitle"), title}});
    // The mode is switched on after the target is stored, so whoever sees it on also finds a
    // target.
    GolobFun::setInfoValue(true, QStringLiteral("DownAndConvertOneMode"));
    defaults.setObject(kOneModeKey, true);
    defaults.synchronize();
    resetOneConverterBtn();
}

void DownloadViewCtrl::resetOneConverterBtn()
{
    // Label and colour are derived from the stored mode and target, which is why each path that
    // changes either of them ends here.
    const bool on = DownloadedViewCtrl::isDownAndConvertOneMode();
    const QString title = UserDefaults::standard()
                              .objectForKey(kOneModeParamKey)
                              .toMap()
                              .value(QStringLiteral("FormatTitle"))
                              .toString();
    // With the mode on and a title "MP4", the English text reads "Download then Convert to MP4".
    // Without a title the plain wording is used, so no bare placeholder appears.
    m_lblConverted->setText(
        on && !title.isEmpty()
            ? Localizer::string(QStringLiteral("Download then Convert to %@")).replace(QStringLiteral("%@"), title)
            : Localizer::string(QStringLiteral("Download then Convert")));
    QPalette palette = m_lblConverted->palette();
    palette.setColor(QPalette::WindowText,
                     on ? ColorRef::theme(QStringLiteral("commonTextColor")).resolve()
                        : ColorRef::theme(QStringLiteral("color_7F7F7F")).resolve());
    m_lblConverted->setPalette(palette);
}

// --- Schedule ------------------------------------------------------------------------------------------

void DownloadViewCtrl::timeSchedulerValueDidChange(TimeSchedulerModel &scheduler)
{
    // The scheduler draws the button itself. The accessible name is set again afterwards, so it
    // holds whatever the setup did to the button.
    scheduler.setupTimeSchedulerUI(m_btnTimeSchedule);
    m_btnTimeSchedule->setAccessibleName(Localizer::string(QStringLiteral("When task is complete")));
}

void DownloadViewCtrl::clickTimeShedule()
{
    // The middle of the button's lower edge in window coordinates: a button 30 wide and 26 high at
    // (700, 6) gives (715, 32).
    const QPoint point
        = m_btnTimeSchedule->mapTo(window(), QPoint(m_btnTimeSchedule->width() / 2, m_btnTimeSchedule->height()));
    TimeSchedulerModel::share().showTimeScheduler(point);
}
