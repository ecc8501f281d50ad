#include "DownloadViewCtrl.h"

#include "CMMenu.h"
#include "CMMenuItem.h"
#include "ColorRef.h"
#include "DataBaseManager.h"
#include "DownloadTableView.h"
#include "DownloadURLText.h"
#include "DownloadedItem.h"
#include "DownloadingViewCtr.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "NotificationCenter.h"
#include "PasteURLWndCtrl.h"
#include "TurboAminWindowCtrl.h"
#include "UserDefaults.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

MGHoverButton *makePageButton(QWidget *parent, const QString &title)
{
    auto *button = new MGHoverButton(parent);
    button->setTitle(title);
    button->setAccessibleName(title);
    button->setMinimumSize(80, 26);
    return button;
}

const QString kTurboKey = QStringLiteral("AutoDownloadSpeedup");

} // namespace

DownloadViewCtrl::DownloadViewCtrl(QWidget *parent)
    : QWidget(parent)
{
    m_clock.start();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new QWidget(this);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(10, 6, 10, 6);
    m_pasteButton = makePageButton(head, Localizer::string(QStringLiteral("Paste URL")));
    m_pasteMenuButton = makePageButton(head, QStringLiteral("\u25BE"));
    m_pasteMenuButton->setMinimumSize(24, 26);
    m_pasteMenuButton->setAccessibleName(Localizer::string(QStringLiteral("Download MP3")));
    m_startAllTaskBtn = makePageButton(head, Localizer::string(QStringLiteral("Resume All")));
    m_pauseAllTaskBtn = makePageButton(head, Localizer::string(QStringLiteral("Pause All")));
    m_deleteTaskBtn = makePageButton(head, Localizer::string(QStringLiteral("Delete All")));
    m_lblTurboTask = new QLabel(Localizer::string(QStringLiteral("Turbo Mode:")), head);
    m_turboTaskBtn = makePageButton(head, QString());
    m_turboTaskBtn->setAccessibleName(Localizer::string(QStringLiteral("Turbo Mode:")));
    m_turboTaskBtn->setCheckable(true);
    m_turboTaskBtn->setMinimumSize(44, 22);
    headRow->addWidget(m_pasteButton);
    headRow->addWidget(m_pasteMenuButton);
    headRow->addStretch(1);
    for (QWidget *w : std::initializer_list<QWidget *> {m_startAllTaskBtn, m_pauseAllTaskBtn, m_deleteTaskBtn,
                                                        m_lblTurboTask, m_turboTaskBtn})
        headRow->addWidget(w);
    column->addWidget(head);

    auto *tabs = new QWidget(this);
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(10, 0, 10, 0);
    m_downloadingBtn = makePageButton(tabs, Localizer::string(QStringLiteral("Downloading")));
    m_downloadedBtn = makePageButton(tabs, Localizer::string(QStringLiteral("Finished")));
    m_stateInfoLable = new QLabel(tabs);
    tabRow->addWidget(m_downloadingBtn);
    tabRow->addWidget(m_downloadedBtn);
    tabRow->addStretch(1);
    tabRow->addWidget(m_stateInfoLable);
    column->addWidget(tabs);

    m_bodyBox = new QStackedWidget(this);
    m_downloading = new DownloadingViewCtr(m_bodyBox);
    m_downloading->setDelegate(this);
    m_finishedView = new QWidget(m_bodyBox);
    auto *finished = new QVBoxLayout(m_finishedView);
    m_finishedList = new QLabel(m_finishedView);
    m_finishedList->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_finishedList->setAccessibleName(Localizer::string(QStringLiteral("Finished")));
    finished->addWidget(m_finishedList);
    m_bodyBox->addWidget(m_downloading);
    m_bodyBox->addWidget(m_finishedView);
    column->addWidget(m_bodyBox, 1);

    for (QLabel *label : {m_lblTurboTask, m_stateInfoLable, m_finishedList}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ColorRef::theme(QStringLiteral("commonTextColor")).resolve());
        label->setPalette(palette);
    }

    connect(m_pasteButton, &MGHoverButton::clicked, this, [this] { pasteUrl(2); });
    connect(m_pasteMenuButton, &MGHoverButton::clicked, this, &DownloadViewCtrl::clickPopupButton);
    connect(m_startAllTaskBtn, &MGHoverButton::clicked, this, [this] { m_downloading->resumeAll(); });
    connect(m_pauseAllTaskBtn, &MGHoverButton::clicked, this, [this] { m_downloading->pauseAll(); });
    connect(m_deleteTaskBtn, &MGHoverButton::clicked, this,
            [this] { m_downloading->perform(DownloadingViewCtr::Command::DeleteAll); });
    connect(m_turboTaskBtn, &MGHoverButton::clicked, this, &DownloadViewCtrl::clickSpeedUp);
    connect(m_downloadingBtn, &MGHoverButton::clicked, this, [this] { switchDispalyContent(true); });
    connect(m_downloadedBtn, &MGHoverButton::clicked, this, [this] { switchDispalyContent(false); });
    connect(m_downloading, &DownloadingViewCtr::uiUpdated, this, &DownloadViewCtrl::updateButtons);

    m_dragObservation = NotificationCenter::defaultCenter().addObserver(
        DownloadingViewCtr::kDragURLToMainApp, nullptr,
        [this](const Notification &n) { dragURLtoApp(n.userInfo.value(QStringLiteral("URL")).toString()); });

    if (!UserDefaults::standard().hasStoredValue(QStringLiteral("values.DownAndConvertOneMode")))
        UserDefaults::standard().setObject(QStringLiteral("values.DownAndConvertOneMode"), false);
    reSetTurboBtn();
    switchDispalyContent(true);
    updateButtons();
}

DownloadViewCtrl::~DownloadViewCtrl() = default;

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
    return m_downloading && m_downloading->isAnyTaskRunning();
}

void DownloadViewCtrl::startShowView()
{
    if (isShowingDownloadingView()) {
        m_downloading->tableView()->setFocus();
        m_downloading->refreshDownloadingItem();
    }
}

void DownloadViewCtrl::switchDispalyContent(bool downloading)
{
    m_bodyBox->setCurrentWidget(downloading ? static_cast<QWidget *>(m_downloading) : m_finishedView);
    if (!downloading) {
        m_finishedBadge = false;
        m_downloadedBtn->setTitle(Localizer::string(QStringLiteral("Finished")));
    }
    for (QWidget *w :
         std::initializer_list<QWidget *> {m_startAllTaskBtn, m_pauseAllTaskBtn, m_lblTurboTask, m_turboTaskBtn})
        w->setVisible(downloading);
    startShowView();
    downloadItemCountDidChanged();
}

void DownloadViewCtrl::updateButtons()
{
    m_pauseAllTaskBtn->setEnabled(m_downloading->isPauseAllEnabled());
    m_startAllTaskBtn->setEnabled(m_downloading->isResumeAllEnabled());
    m_deleteTaskBtn->setEnabled(m_downloading->tasksCount() > 0);
}

// --- Paste and drop ----------------------------------------------------------------------------------

void DownloadViewCtrl::pasteUrl(int type)
{
    const qint64 now = m_clock.elapsed();
    if (m_pasteUrlTime && now - *m_pasteUrlTime < 800)
        return;
    m_pasteUrlTime = now;
    changeToDownloadingView();
    const auto usable = [](const QString &text) -> std::optional<QString> {
        const std::optional<QString> line = DownloadURLText::formatMutiURL(text.trimmed());
        if (!line)
            return std::nullopt;
        const QString escaped = DownloadURLText::escapeURL(*line);
        if (escaped.size() < 9 || !QUrl(escaped, QUrl::StrictMode).isValid())
            return std::nullopt;
        return escaped;
    };
    std::optional<QString> url = usable(QGuiApplication::clipboard()->text());
    if (!url) {
        std::optional<QString> typed;
        if (m_pasteDialog) {
            typed = m_pasteDialog();
        } else {
            PasteURLWndCtrl dialog(window());
            if (dialog.showModal() == 1)
                typed = dialog.getURL();
        }
        if (!typed)
            return;
        url = usable(*typed);
        if (!url)
            return;
    }
    if (type == 4)
        m_downloading->addMediaDownloadTask(url, {{QStringLiteral("Contents"), 4}});
    else
        m_downloading->addMediaDownloadTaskIsShowOptions(url, std::nullopt, true);
}

void DownloadViewCtrl::clickPopupButton()
{
    auto *menu = new CMMenu(this);
    menu->addItemWithTitle(Localizer::string(QStringLiteral("Download MP3")), [this](CMMenuItem *) { downloadMP3(); });
    connect(menu, &CMMenu::menuDidClose, menu, &QObject::deleteLater);
    menu->popUpContextMenuAtLocation(QPoint(0, m_pasteButton->height()), m_pasteButton);
}

void DownloadViewCtrl::dragURLtoApp(const QString &text)
{
    const std::optional<QString> url = DownloadURLText::formatMutiURL(text);
    IM_Logger::info(QStringLiteral("dragURL URL = %1").arg(url.value_or(QString())));
    if (!url || url->size() <= 8) {
        IM_Logger::error(QStringLiteral("dragURLtoApp dragUrl is not valid."));
        return;
    }
    changeToDownloadingView();
    m_downloading->addMediaDownloadTask(DownloadURLText::escapeURL(*url), {});
}

// --- Turbo ----------------------------------------------------------------------------------------------

void DownloadViewCtrl::clickSpeedUp()
{
    UserDefaults &defaults = UserDefaults::standard();
    if (!defaults.boolForKey(kTurboKey)) {
        int answer = 0;
        if (m_turboWindow) {
            answer = m_turboWindow();
        } else {
            TurboAminWindowCtrl turbo(window());
            turbo.setDisplayForDownload();
            answer = turbo.showTurboWindow(window()->frameGeometry());
        }
        if (answer == 0) {
            reSetTurboBtn();
            return;
        }
    }
    const bool on = !defaults.boolForKey(kTurboKey);
    defaults.setObject(kTurboKey, on);
    defaults.synchronize();
    m_downloading->setTurboModeState(on);
    reSetTurboBtn();
    m_downloading->refreshDownloadingItem();
}

void DownloadViewCtrl::reSetTurboBtn()
{
    const bool on = UserDefaults::standard().boolForKey(kTurboKey);
    m_turboTaskBtn->setChecked(on);
    m_turboTaskBtn->setTitle(on ? Localizer::string(QStringLiteral("On")) : Localizer::string(QStringLiteral("Off")));
    m_turboTaskBtn->setToolTip(Localizer::string(QStringLiteral("Turbo Mode: 3X faster downloading speed")));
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
    if (!m_downloading || !isShowingDownloadingView()) {
        setStateInfoLable(m_finishedFiles.isEmpty()
                              ? QString()
                              : Localizer::string(QStringLiteral("%d items"))
                                    .replace(QStringLiteral("%d"), QString::number(m_finishedFiles.size())));
        return;
    }
    const int count = m_downloading->tasksCount();
    setStateInfoLable(
        count < 1
            ? QString()
            : Localizer::string(QStringLiteral("%d items")).replace(QStringLiteral("%d"), QString::number(count)));
    updateButtons();
}

void DownloadViewCtrl::mediaDownloadTaskDidFinished(const ZQMediaDownloadTaskPtr &task)
{
    if (isShowingDownloadingView()) {
        m_finishedBadge = true;
        m_downloadedBtn->setTitle(Localizer::string(QStringLiteral("Finished")) + QStringLiteral(" \u25CF"));
    }
    // The library keeps the finished file.
    DownloadedItem item;
    item.setPageURL(task->pageUrl());
    item.setFilePath(task->targetFileName());
    item.setThumbnailPath(task->mediaThumbnail());
    item.setWebIconPath(task->mediaIcon());
    item.setVideoSize(QFileInfo(task->targetFileName()).size());
    item.setTime(double(task->duration()));
    item.setResolution(task->mediaQuality());
    item.setPlaylistName(task->playlistName());
    item.setPlaylistUId(task->playlistUUID());
    item.setPlaylistIndex(task->indexInPlaylist());
    item.setAddDate(QDateTime::currentDateTimeUtc());
    if (DataBaseManager::defaultManager().insertDownloadedItem(item) < 0)
        IM_Logger::error(
            QStringLiteral("The finished download could not be added to the library: %1").arg(task->targetFileName()));
    m_finishedFiles.append(task->targetFileName());
    m_finishedList->setText(m_finishedFiles.join(QLatin1Char('\n')));
    downloadItemCountDidChanged();
}
