/*
 * Runs an export and shows its course. start places the dialog and calls exportDeviceMedia, which
 * hooks a listener to a new DeviceMediaExport and starts a timer that polls it for further
 * percentages. m_export doubles as the state: while it is set, work is under way and the button
 * cancels; once exportFinished has reset it, the button confirms. The results are therefore copied
 * out before the reset, and the delegate is told after the dialog has closed.
 */
#include "DeviceMediaAddCtrl.h"

#include "DeviceMediaAddCtrlDelegate.h"
#include "DeviceMediaExport.h"
#include "DeviceMediaTexts.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MediaTypeLists.h"
#include "ThemeColor.h"
#include "ThinProgressView.h"
#include "WidgetHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

namespace {

constexpr int kProgressRefreshMs = 50;

// Guards the sender shared by all dialogs, which setAnalyticsSender replaces and finishLoading
// copies.
std::mutex g_addAnalyticsMutex;
DeviceMediaAddCtrl::AnalyticsSender &addAnalyticsSender()
{
    // A function-local static is built on first use, so a sender can be set without regard to the
    // order in which static objects are initialised.
    static DeviceMediaAddCtrl::AnalyticsSender sender;
    return sender;
}

QLabel *addCtrlLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSize(11);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().resolvedThemeColor());
    label->setPalette(palette);
    return label;
}

} // namespace

DeviceMediaAddCtrl::DeviceMediaAddCtrl(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DeviceMediaAddCtrl"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Localizer::string(QStringLiteral("Adding Files")));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeColor::backgroundColor().resolvedThemeColor());
    setPalette(palette);
    setAutoFillBackground(true);

    m_lblAddTitle = addCtrlLabel(this);
    m_lblAddTitle->setMinimumWidth(360);
    m_viewProgress = new ThinProgressView(this);
    m_viewProgress->setFixedHeight(6);
    m_viewProgress->setAccessibleName(Localizer::string(QStringLiteral("Adding Files")));
    m_lblProgress = addCtrlLabel(this);
    m_lblLoadFailInfo = addCtrlLabel(this);
    m_lblLoadFailInfo->setWordWrap(true);
    m_lblLoadFailInfo->hide();
    m_btnCancel = new MGHoverButton(this);
    m_btnCancel->setButtonDisplayType(3);
    m_btnCancel->setTitle(Localizer::string(QStringLiteral("Cancel")));
    m_btnCancel->setAccessibleName(m_btnCancel->title());
    m_btnCancel->setMinimumSize(90, 26);
    QObject::connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { clickCancel(); });

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_viewProgress, 1);
    bar->addWidget(m_lblProgress);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(m_lblAddTitle);
    layout->addLayout(bar);
    layout->addWidget(m_lblLoadFailInfo);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(420, 130);

    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressRefreshMs);
    QObject::connect(m_progressTimer, &QTimer::timeout, this, [this] { updateExportProgress(); });
}

DeviceMediaAddCtrl::~DeviceMediaAddCtrl()
{
    // Work still under way ends in the background and hands nothing over.
    if (m_export)
        m_export->cancel();
}

void DeviceMediaAddCtrl::setAnalyticsSender(AnalyticsSender sender)
{
    std::lock_guard lock(g_addAnalyticsMutex);
    addAnalyticsSender() = std::move(sender);
}

int DeviceMediaAddCtrl::runModal(const QRect &parentRect, const ZQMobileDeviceItemPtr &device)
{
    start(parentRect, device);
    return exec();
}

void DeviceMediaAddCtrl::openModal(const QRect &parentRect, const ZQMobileDeviceItemPtr &device)
{
    setWindowModality(Qt::ApplicationModal);
    start(parentRect, device);
    open();
}

void DeviceMediaAddCtrl::start(const QRect &parentRect, const ZQMobileDeviceItemPtr &device)
{
    m_curDeviceItem = device;
    WidgetHelpers::moveWindowToCenter(this, parentRect);
    exportDeviceMedia();
}

void DeviceMediaAddCtrl::exportDeviceMedia()
{
    m_addMediaArray.clear();
    m_loadFailedFiles.clear();
    m_progressHistory.clear();
    beginLoading();
    // The export can outlive the dialog, since the destructor merely cancels it. Its callbacks
    // therefore hold a QPointer and test it, and as they touch widgets they have to arrive on the
    // GUI thread.
    QPointer<DeviceMediaAddCtrl> self(this);
    DeviceMediaExport::Listener listener;
    listener.fileStarted = [self](int index, int count, const QString &devicePath) {
        if (self)
            self->m_lblAddTitle->setText(DeviceMediaTexts::addingTitle(index, count, devicePath));
    };
    listener.progress = [self](int percent) {
        if (self)
            self->refreshProgressView(percent);
    };
    listener.finished = [self] {
        // clickCancel resets m_export, so a finish that arrives after a cancel stops here and does
        // not close the dialog a second time.
        if (!self || !self->m_export)
            return;
        // Both results are fetched now because exportFinished drops the export that holds them.
        self->m_addMediaArray = self->m_export->items();
        self->m_loadFailedFiles = self->m_export->loadFailedFiles();
        self->exportFinished();
    };
    // A second run cancels the first before its pointer is replaced, otherwise nothing here could
    // stop it any more.
    if (m_export)
        m_export->cancel();
    m_export = DeviceMediaExport::create(m_curDeviceItem, std::move(listener));
    m_export->setWaitStepForTesting(m_waitStep);
    m_export->start();
    m_progressTimer->start();
}

void DeviceMediaAddCtrl::updateExportProgress()
{
    if (!m_export)
        return;
    if (const std::optional<int> percent = m_export->tickExportProgress())
        refreshProgressView(*percent);
}

void DeviceMediaAddCtrl::refreshProgressView(int percent)
{
    if (!m_export)
        return;
    // The export works out the new bar position from the percentage and the position now shown. An
    // empty result leaves the bar as it is.
    if (const std::optional<double> bar = m_export->barProgressFor(percent, m_viewProgress->progress()))
        setBarProgress(*bar);
}

void DeviceMediaAddCtrl::setBarProgress(double value)
{
    m_viewProgress->setProgress(value);
    m_viewProgress->update();
    // Equal neighbours are stored once: positions 0.2, 0.2, 0.5 are kept as 0.2, 0.5.
    if (m_progressHistory.isEmpty() || m_progressHistory.last() != value)
        m_progressHistory << value;
    // The conversion cuts the fraction off, so 0.999 reads 99% and 100% appears when the bar
    // reaches 1.
    m_lblProgress->setText(QStringLiteral("%1%").arg(int(value * 100)));
}

void DeviceMediaAddCtrl::exportFinished()
{
    m_progressTimer->stop();
    // Has to come before the reset below, as refreshProgressView returns at once without an
    // export.
    refreshProgressView(100);
    m_export.reset();
    m_btnCancel->setTitle(Localizer::string(QStringLiteral("OK")));
    m_btnCancel->setAccessibleName(m_btnCancel->title());
    // Failures keep the dialog open. m_export is already empty, so the next click on the button
    // takes the second branch of clickCancel and hands over what did load.
    if (!m_loadFailedFiles.isEmpty()) {
        finishLoading();
        return;
    }
    // The dialog closes before the delegate hears of it. With WA_DeleteOnClose the deletion is
    // deferred to the event loop, so the delegate can still read the items from this object.
    closeWindow(1);
    if (m_delegate)
        m_delegate->deviceMediaDidExportFinish(*this);
}

void DeviceMediaAddCtrl::beginLoading()
{
    m_lblLoadFailInfo->hide();
    m_lblAddTitle->show();
    m_lblProgress->show();
    m_viewProgress->show();
    m_btnCancel->setTitle(Localizer::string(QStringLiteral("Cancel")));
    m_btnCancel->setAccessibleName(m_btnCancel->title());
}

void DeviceMediaAddCtrl::finishLoading()
{
    m_lblLoadFailInfo->setText(DeviceMediaTexts::loadFailureText(m_loadFailedFiles));
    m_lblLoadFailInfo->show();
    m_lblAddTitle->hide();
    m_lblProgress->hide();
    m_viewProgress->hide();
    // The sender is copied under the lock and called outside it, so one that calls
    // setAnalyticsSender cannot deadlock on the non-recursive mutex.
    AnalyticsSender sender;
    {
        std::lock_guard lock(g_addAnalyticsMutex);
        sender = addAnalyticsSender();
    }
    if (!sender)
        return;
    for (const QString &label :
         DeviceMediaTexts::failedFileLabels(m_loadFailedFiles, m_strLoadType, MediaTypeLists::audioList()))
        sender(QStringLiteral("Convert"), QStringLiteral("LoadTypeState"), label, 0);
}

void DeviceMediaAddCtrl::clickCancel()
{
    if (m_export) {
        // Still working: nothing is handed over.
        m_export->cancel();
        m_export.reset();
        closeWindow(0);
        return;
    }
    // Reached when the work has ended. With no failed files exportFinished has closed the dialog
    // itself, and there is nothing left to do.
    if (!m_loadFailedFiles.isEmpty()) {
        closeWindow(1);
        if (m_delegate)
            m_delegate->deviceMediaDidExportFinish(*this);
    }
}

// QDialog sends Escape and the title bar's close button here, so they follow the same path as the
// button: cancel while working, confirm afterwards.
void DeviceMediaAddCtrl::reject()
{
    clickCancel();
}

void DeviceMediaAddCtrl::closeWindow(int code)
{
    m_progressTimer->stop();
    done(code);
}

double DeviceMediaAddCtrl::progress() const
{
    return m_viewProgress->progress();
}

QString DeviceMediaAddCtrl::titleText() const
{
    return m_lblAddTitle->text();
}

QString DeviceMediaAddCtrl::percentText() const
{
    return m_lblProgress->text();
}

QString DeviceMediaAddCtrl::failureText() const
{
    return m_lblLoadFailInfo->text();
}

QString DeviceMediaAddCtrl::buttonTitle() const
{
    return m_btnCancel->title();
}

bool DeviceMediaAddCtrl::isFailureShown() const
{
    // isHidden tells whether the label itself was hidden, so the answer holds even while the
    // dialog is not on screen, where isVisible would be false.
    return !m_lblLoadFailInfo->isHidden();
}
