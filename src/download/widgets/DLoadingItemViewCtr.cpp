/*
 * Shows one download of the list as a row and keeps it in step with its task. The constructor
 * builds the widgets, displayWithMediaDownloadTask registers the row as the task's observer, and
 * replay feeds the present status through the same callbacks that announce later changes, so both
 * paths give the same look. The callbacks set title, status and progress, while
 * setButtonStateWithTaskState chooses the buttons and refits the hover bar, which moves from row
 * to row. Clicks act on the task directly or go through the delegate when the list has to act. The
 * row owns neither its node nor its task. A row that heads a playlist also needs
 * setDisplayWithPlaylistNode, which reads the stored node and task.
 */
#include "DLoadingItemViewCtr.h"

#include "ColorRef.h"
#include "DLoadingItemViewCtrDelegate.h"
#include "DownloadNode.h"
#include "DownloadedItemRowLook.h"
#include "DownloadingActionViewCtrl.h"
#include "DownloadingTexts.h"
#include "FetchError.h"
#include "IM_Logger.h"
#include "LocalizedPlural.h"
#include "Localizer.h"
#include "MGAnimationView.h"
#include "MGHoverButton.h"
#include "MGProgressIndicator.h"
#include "NotificationCenter.h"
#include "OwnImage.h"
#include "UIManager.h"
#include "UserDefaults.h"
#include "ZQMediaDownloadTask.h"
#include "ZQUrlLabel.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Shown and animating while the playlist has a running download; a running animation is left alone.
void showPlaylistAnimation(MGAnimationView *view, bool running)
{
    view->setVisible(running);
    if (!running)
        view->stopAnimation();
    else if (!view->isAnimating())
        view->startAnimation();
}

// Sites whose pages the engine reaches only through the user's browser.
const char *const kBrowserOnlySites[]
    = {"youtube.com", "facebook.com", "vimeo.com", "dailymotion.com", "instagram.com", "twitter.com", "tiktok.com"};

// The English text itself is the key handed to Localizer::string, so rewording a literal, even
// correcting its spelling, changes what is looked up.
QString rowText(const char *english)
{
    return Localizer::string(QString::fromLatin1(english));
}

// Visibility and enabled state change together, so a hidden button is disabled as well.
void showRowButton(MGHoverButton *button, bool shown)
{
    button->setVisible(shown);
    button->setEnabled(shown);
}

// An icon button with the same pictures as the hover view's, named for screen readers and tooltips.
MGHoverButton *makeRowButton(QWidget *parent, const char *title, const char *normal, const char *pressed)
{
    auto *button = new MGHoverButton(parent);
    button->setImageName(QStringLiteral("MainSlice"));
    button->setIconSliceName(QString::fromLatin1(normal));
    button->setDownIconSliceName(QString::fromLatin1(pressed));
    button->setToolTip(rowText(title));
    button->setAccessibleName(rowText(title));
    // resetActionView adds up the widths of the visible row buttons to find how much room the
    // hover bar must leave.
    button->setFixedSize(28, 28);
    return button;
}

// The theme colour is resolved once, at the call. The label then keeps that fixed colour until
// this is called again.
void setLabelColor(QLabel *label, const QString &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ColorRef::theme(color).resolve());
    label->setPalette(palette);
}

// A label that reports clicks (the playlist name expands and collapses its playlist).
class RowClickLabel : public QLabel
{
public:
    std::function<void()> onClick;
    using QLabel::QLabel;

protected:
    // Calling an empty std::function throws, so onClick is tested first. The base handler runs
    // after the callback, so the callback must not destroy the label.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && onClick)
            onClick();
        QLabel::mouseReleaseEvent(event);
    }
};

} // namespace

// The widgets must exist before a task is displayed, because the display code writes into them
// directly. A null node, or one whose task is of another type, gives an empty row. Only a bare
// pointer to the task is passed on, so the row does not keep the task alive.
DLoadingItemViewCtr::DLoadingItemViewCtr(const std::shared_ptr<DownloadNode> &node, QWidget *parent)
    : QWidget(parent)
    , m_node(node)
{
    buildView();
    auto task = node ? std::dynamic_pointer_cast<ZQMediaDownloadTask>(node->mediaDownloadTask()) : nullptr;
    displayWithMediaDownloadTask(task.get());
}

// The task must stop calling an observer that is going away.
DLoadingItemViewCtr::~DLoadingItemViewCtr()
{
    if (m_task)
        m_task->removeObserver(this);
    // The hover buttons belong to the list; they only visit this row.
    if (m_actionCtrl && m_actionCtrl->parentWidget() == this) {
        // Qt deletes a widget's children with it, so the hover buttons are detached first. The
        // parent check above matters because another row may have taken them over since
        // addActionView was called here.
        m_actionCtrl->hide();
        m_actionCtrl->setParent(nullptr);
    }
}

// Stacks the playlist band above the content. The content holds the thumbnail, then either the
// task's information or the playlist summary, then the buttons. Both alternatives are built once
// and later only shown or hidden, so the other methods can rely on these widgets existing.
void DLoadingItemViewCtr::buildView()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The playlist header band.
    m_playlistbox = new QWidget(this);
    m_playlistbox->setFixedHeight(36);
    auto *band = new QHBoxLayout(m_playlistbox);
    band->setContentsMargins(10, 0, 10, 0);
    m_disclosureButton = new MGHoverButton(m_playlistbox);
    m_disclosureButton->setFixedSize(20, 20);
    m_disclosureButton->setAccessibleName(rowText("Expand Playlist"));
    // The arrow button and the playlist name both end in clickDisclosure.
    connect(m_disclosureButton, &MGHoverButton::clicked, this, &DLoadingItemViewCtr::clickDisclosure);
    auto *name = new RowClickLabel(m_playlistbox);
    name->onClick = [this] { clickDisclosure(); };
    m_playlistNameTxtField = name;
    setLabelColor(m_playlistNameTxtField, QStringLiteral("commonTextColor"));
    m_playlistCountLable = new QLabel(m_playlistbox);
    m_playlistCountLable->setAutoFillBackground(true);
    QPalette badge = m_playlistCountLable->palette();
    badge.setColor(QPalette::Window, ColorRef::theme(QStringLiteral("color_7B4DBC")).resolve());
    m_playlistCountLable->setPalette(badge);
    m_playlistCountLable->hide();
    m_animationView = new MGAnimationView(m_playlistbox);
    m_animationView->setFixedSize(m_animationView->sizeHint());
    m_animationView->hide();
    band->addWidget(m_disclosureButton);
    band->addWidget(m_playlistNameTxtField);
    band->addWidget(m_playlistCountLable);
    band->addWidget(m_animationView);
    band->addStretch(1);
    column->addWidget(m_playlistbox);
    m_playlistbox->hide();

    m_contenView = new QWidget(this);
    auto *content = new QHBoxLayout(m_contenView);
    content->setContentsMargins(28, 5, 12, 5);
    content->setSpacing(12);
    m_thumbnailView = new QLabel(m_contenView);
    m_thumbnailView->setFixedSize(126, 70);
    m_thumbnailView->setScaledContents(true);
    content->addWidget(m_thumbnailView);

    m_videoInfoBox = new QWidget(m_contenView);
    auto *info = new QVBoxLayout(m_videoInfoBox);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    m_webIconView = new QLabel(m_videoInfoBox);
    m_webIconView->setFixedSize(16, 16);
    m_webIconView->setScaledContents(true);
    m_titleField = new QLabel(m_videoInfoBox);
    setLabelColor(m_titleField, QStringLiteral("commonTextColor"));
    m_resolutionTextField = new QLabel(m_videoInfoBox);
    m_subtitleBox = new QLabel(rowText("Subtitle"), m_videoInfoBox);
    m_subtitleBox->hide();
    titleRow->addWidget(m_webIconView);
    titleRow->addWidget(m_titleField, 1);
    titleRow->addWidget(m_resolutionTextField);
    titleRow->addWidget(m_subtitleBox);
    info->addLayout(titleRow);
    auto *statusRow = new QHBoxLayout;
    m_downloadStatusField = new ZQUrlLabel(m_videoInfoBox, ControlOrigin::InCode);
    m_downloadStatusField->setNormalForegroundColor(ColorRef::theme(QStringLiteral("label_Color")));
    m_turbroIco = new QLabel(m_videoInfoBox);
    m_turbroIco->setPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("mainform-145"))));
    m_turbroIco->setToolTip(rowText("Turbo Mode: 3X faster downloading speed"));
    m_turbroIco->hide();
    // A failure's "record it" says where the failure was recorded; a browser hint opens its page.
    connect(m_downloadStatusField, &ZQUrlLabel::clicked, this, [this] {
        // The URL tells the two kinds of failure apart: mediaDownloadSniffingDidFailed sets it for
        // browser-only sites and clears it otherwise. Only a click without a URL is passed to the
        // delegate.
        if (!m_downloadStatusField->url().isEmpty())
            return;
        if (auto node = m_node.lock(); node && m_delegate)
            m_delegate->downloadingTaskShowFailureRecord(node);
    });
    statusRow->addWidget(m_downloadStatusField);
    statusRow->addWidget(m_turbroIco);
    statusRow->addStretch(1);
    info->addLayout(statusRow);
    auto *progressRow = new QHBoxLayout;
    m_progress = new MGProgressIndicator(m_videoInfoBox);
    // The bar runs from 0 to 100, and setPercentText divides by this maximum, so the number beside
    // the bar always uses the bar's own scale.
    m_progress->setMinValue(0);
    m_progress->setMaxValue(100);
    m_progress->setFixedHeight(8);
    m_progressField = new QLabel(m_videoInfoBox);
    m_progressField->hide();
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_progressField);
    info->addLayout(progressRow);
    content->addWidget(m_videoInfoBox, 1);

    // What a collapsed playlist header shows in place of the task's information.
    m_playlistInfoBox = new QWidget(m_contenView);
    auto *listInfo = new QVBoxLayout(m_playlistInfoBox);
    listInfo->setContentsMargins(0, 0, 0, 0);
    m_firstTitleField = new QLabel(m_playlistInfoBox);
    m_secondTitleField = new QLabel(m_playlistInfoBox);
    m_taskInfoField = new QLabel(m_playlistInfoBox);
    // setPlaylistInfo colours the failure count with a span, which needs rich text. Plain text put
    // into this label therefore has to be escaped.
    m_taskInfoField->setTextFormat(Qt::RichText);
    for (QLabel *label : {m_firstTitleField, m_secondTitleField, m_taskInfoField}) {
        setLabelColor(label, QStringLiteral("commonTextColor"));
        listInfo->addWidget(label);
    }
    content->addWidget(m_playlistInfoBox, 1);
    m_playlistInfoBox->hide();

    m_pauseButton = makeRowButton(m_contenView, "Pause", "mainform-761", "mainform-763");
    m_resumeButton = makeRowButton(m_contenView, "Start", "mainform-769", "mainform-771");
    m_retryButton = makeRowButton(m_contenView, "Retry", "mainform-753", "mainform-754");
    m_stopButton = makeRowButton(m_contenView, "Stop", "mainform-745", "mainform-747");
    m_deleteButton = makeRowButton(m_contenView, "Delete", "Slice-picture-27_", "Slice-picture-29_");
    // These three look like the task's own buttons but act on the whole playlist through the
    // delegate. setPlaylistInfo decides which of them is shown.
    m_pausePlaylistButton = makeRowButton(m_contenView, "Pause", "mainform-761", "mainform-763");
    m_resumePlaylistButton = makeRowButton(m_contenView, "Start", "mainform-769", "mainform-771");
    m_retryPlaylistButton = makeRowButton(m_contenView, "Retry", "mainform-753", "mainform-754");
    for (MGHoverButton *button : {m_pauseButton, m_resumeButton, m_retryButton, m_stopButton, m_deleteButton,
                                  m_pausePlaylistButton, m_resumePlaylistButton, m_retryPlaylistButton}) {
        content->addWidget(button);
        // Everything starts hidden. The task's status or the playlist's counts bring back the
        // buttons that apply.
        showRowButton(button, false);
    }
    m_stopButton->setEnabled(true);
    m_deleteButton->setEnabled(true);
    connect(m_pauseButton, &MGHoverButton::clicked, this, &DLoadingItemViewCtr::clickPause);
    connect(m_resumeButton, &MGHoverButton::clicked, this, &DLoadingItemViewCtr::clickResume);
    connect(m_retryButton, &MGHoverButton::clicked, this, &DLoadingItemViewCtr::clickRetry);
    connect(m_stopButton, &MGHoverButton::clicked, this, &DLoadingItemViewCtr::clickStop);
    connect(m_deleteButton, &MGHoverButton::clicked, this, &DLoadingItemViewCtr::clickDelete);
    connect(m_pausePlaylistButton, &MGHoverButton::clicked, this, &DLoadingItemViewCtr::clickPlaylistPause);
    connect(m_resumePlaylistButton, &MGHoverButton::clicked, this, &DLoadingItemViewCtr::clickPlaylistResume);
    // Retry and Start of a playlist share one handler, so the delegate receives the same request
    // from either.
    connect(m_retryPlaylistButton, &MGHoverButton::clicked, this, &DLoadingItemViewCtr::clickPlaylistResume);
    column->addWidget(m_contenView, 1);
    setAccessibleName(rowText("Download"));
}

// --- Showing the task --------------------------------------------------------------------------------

void DLoadingItemViewCtr::displayWithMediaDownloadTask(ZQMediaDownloadTask *task)
{
    // Leaves the previous task first, so that the row is no longer called for a task it does not
    // show.
    if (m_task && m_task != task)
        m_task->removeObserver(this);
    m_task = task;
    // The band stays hidden until setDisplayWithPlaylistNode finds that this row heads a playlist.
    m_playlistbox->hide();
    if (!task)
        return;
    task->addObserver(this);
    if (task->isSiteof(kYouTubeHost))
        m_isSupportTurbo = true;
    // The task may already be far along when the row is attached, and the callbacks for its
    // earlier steps will not come again, so the present status is drawn now.
    replay();
    resetActionView();
}

// Takes the conversion's percentage, with a negative value meaning that it has not begun. The
// value is stored even without a task, and replay then uses it once a task in state 8 or 9 is
// displayed.
void DLoadingItemViewCtr::showConversionAfterDownload(int percent)
{
    m_conversionPercent = percent;
    if (m_task)
        showConversion();
}

void DLoadingItemViewCtr::showConversion()
{
    // The finished download's look, with the conversion that follows it in the status and the bar.
    const int percent = m_conversionPercent.value_or(-1);
    setPlainStatus(percent < 0 ? rowText("Waiting for convert...") : rowText("Converting..."));
    // State 8 shows none of the row's pause, retry, resume and stop buttons, since the download
    // itself is over.
    setButtonStateWithTaskState(8);
    m_progress->stopAnimation();
    m_progress->setIndeterminate(false);
    m_progress->show();
    // The clamp turns the waiting value -1 into 0, so the bar is empty and the text reads 0.00%.
    // With 40 and a maximum of 100 the bar stands at 40 and the text reads 40.00%.
    m_progress->setDoubleValue(std::clamp(percent, 0, 100) * m_progress->maxValue() / 100.0);
    setPercentText(true, m_progress->doubleValue());
}

// Turns the stored status into the callback that would have announced it, so a row drawn late
// looks like one that followed the task all along. m_task must not be null; the callers check this
// first.
void DLoadingItemViewCtr::replay()
{
    ZQMediaDownloadTask &task = *m_task;
    switch (task.downloadStatus()) {
    // Both waiting states share one callback, which reads the status again to tell them apart.
    case 0:
    case 4:
        mediaDownloadDownloadDidReset(task);
        break;
    case 1:
        mediaDownloadSniffingDidStarted(task);
        break;
    case 2:
        mediaDownloadSniffingDidCanceled(task);
        break;
    case 3:
        // The stored error is optional. Without one a null pointer is passed, and setFailedStatus
        // copes with that.
        mediaDownloadSniffingDidFailed(task, task.lastError() ? &*task.lastError() : nullptr);
        break;
    case 5:
        // No measured speed is at hand when a running download is redrawn, so none is passed.
        mediaDownloadDownloading(task, std::nullopt);
        break;
    case 6:
        mediaDownloadDownloadDidPaused(task);
        break;
    case 7:
        mediaDownloadDownloadDidFailed(task, task.lastError() ? &*task.lastError() : nullptr);
        break;
    case 8:
    case 9:
        // A conversion that follows the download takes precedence, otherwise a redraw would
        // replace its percentage with the completed look.
        if (m_conversionPercent) {
            showConversion();
            break;
        }
        mediaDownloadDownloadDidCompleted(task);
        break;
    default:
        break;
    }
}

// Needs a non-null m_task. The callbacks make sure of that by first comparing it with the address
// of the task they were given. Until the title is known, the page address stands in for it, also
// as the row's accessible name.
void DLoadingItemViewCtr::refreshTitleAndPictures()
{
    updateImages();
    const QString title = m_task->mediaTitle().isEmpty() ? m_task->pageUrl() : m_task->mediaTitle();
    m_titleField->setText(title);
    setAccessibleName(title);
}

// Besides setting the text, this undoes what a failure leaves on the label: the click, the page
// address, both colours and the tooltip. Without that, a retried task would still look and react
// like a failed one.
void DLoadingItemViewCtr::setPlainStatus(const QString &text)
{
    m_downloadStatusField->setEnableClick(false);
    m_downloadStatusField->setUrl(QString());
    m_downloadStatusField->setNormalForegroundColor(ColorRef::theme(QStringLiteral("label_Color")));
    m_downloadStatusField->setMoveOverForegroundColor(ColorRef());
    m_downloadStatusField->setToolTip(QString());
    m_downloadStatusField->setStringValue(text);
    m_downloadStatusField->show();
}

// The callers set the clickable state and the URL beforehand; this adds only colours, text and
// tooltip.
void DLoadingItemViewCtr::setFailedStatus(const QString &text, const FetchError *error)
{
    // Failure reads in the page's one failure colour, the finished rows' (the accent marks selection).
    const ColorRef failure = ColorRef::theme(DownloadedItemRowLook::failedColor());
    m_downloadStatusField->setNormalForegroundColor(failure);
    m_downloadStatusField->setMoveOverForegroundColor(failure);
    m_downloadStatusField->setStringValue(text);
    m_downloadStatusField->resetAttributedString();
    // What went wrong in short, then as the downloader said it with its version, to pass on.
    const std::optional<FetchError> &last = m_task->lastError();
    // The error handed to the callback wins over the one stored in the task. With neither, the
    // tooltip is cleared so that no older failure stays behind.
    const FetchError *shown = error ? error : (last ? &*last : nullptr);
    m_downloadStatusField->setToolTip(shown ? DownloadingTexts::failureToolTip(*shown) : QString());
    m_downloadStatusField->show();
}

// Ends a busy animation before setting the value, because the bar may still be in its
// indeterminate state from the time when the size was unknown.
void DLoadingItemViewCtr::showShare(bool percent)
{
    m_progress->stopAnimation();
    m_progress->setIndeterminate(false);
    m_progress->show();
    m_progress->setDoubleValue(DownloadingTexts::share(*m_task));
    setPercentText(percent, m_progress->doubleValue());
}

// Hiding leaves the old text in the label, which is why progressText checks visibility. The value
// is on the bar's scale: 37.5 of a maximum of 100 gives 37.50%.
void DLoadingItemViewCtr::setPercentText(bool shown, double value)
{
    m_progressField->setVisible(shown);
    if (shown)
        m_progressField->setText(QString::asprintf("%.2f%%", value * 100.0 / m_progress->maxValue()));
}

void DLoadingItemViewCtr::mediaDownloadDownloadDidReset(ZQMediaDownloadTask &task)
{
    // An observer may still hear from a task the row no longer shows, so the callbacks ignore
    // tasks other than m_task.
    if (&task != m_task)
        return;
    const int state = task.downloadStatus();
    if (state == 0) {
        refreshTitleAndPictures();
        setPlainStatus(rowText("Waiting for download..."));
        setButtonStateWithTaskState(0);
        m_progress->show();
        m_progress->setDoubleValue(0);
        m_progressField->hide();
    } else if (state == 4) {
        refreshTitleAndPictures();
        setPlainStatus(rowText("Waiting for analyz..."));
        // Passes 0 although the task is in state 4, so that Stop is offered beside Pause. The
        // table's entry for 4 has Pause alone.
        setButtonStateWithTaskState(0);
        // A known size lets the row show the part already fetched. Below 1 the size counts as
        // unknown and no percentage is shown.
        if (task.mediaSize() >= 1)
            showShare(true);
        else
            m_progressField->hide();
    }
    // Has to follow refreshTitleAndPictures, which shows this label again whenever the task has a
    // matching subtitle.
    m_subtitleBox->hide();
}

void DLoadingItemViewCtr::mediaDownloadSniffingDidStarted(ZQMediaDownloadTask &task)
{
    if (&task != m_task)
        return;
    refreshTitleAndPictures();
    setPlainStatus(rowText("Analyzing..."));
    setButtonStateWithTaskState(1);
    m_progress->show();
    // How long the analysis takes is not known at its start, so the bar only signals activity. The
    // first progress report switches it back to a measured bar.
    m_progress->setIndeterminate(true);
    m_progress->startAnimation();
    m_progressField->hide();
}

void DLoadingItemViewCtr::mediaDownloadSniffingInProgress(ZQMediaDownloadTask &task, double progress)
{
    if (&task != m_task)
        return;
    refreshTitleAndPictures();
    setPlainStatus(rowText("Analyzing..."));
    setButtonStateWithTaskState(1);
    m_progress->stopAnimation();
    m_progress->setIndeterminate(false);
    m_progress->show();
    // The reported progress goes to the bar unscaled, so it is expected on the same 0 to 100
    // range.
    m_progress->setDoubleValue(progress);
    setPercentText(true, progress);
}

void DLoadingItemViewCtr::mediaDownloadSniffingDidCanceled(ZQMediaDownloadTask &task)
{
    if (&task != m_task)
        return;
    refreshTitleAndPictures();
    // A cancelled analysis is presented as a pause, and state 2 offers the resume button to go on.
    setPlainStatus(rowText("Paused"));
    setButtonStateWithTaskState(2);
    m_progress->stopAnimation();
    m_progress->setIndeterminate(false);
    m_progress->hide();
    m_progressField->hide();
}

void DLoadingItemViewCtr::mediaDownloadSniffingDidCompleted(ZQMediaDownloadTask &task)
{
    // Logged ahead of the check below, so the entry is written even when the row shows another
    // task.
    IM_Logger::debug(QStringLiteral("%1 %2").arg(
        task.pageUrl(), task.matchSubtitle() ? QStringLiteral("have subtitle") : QStringLiteral("have not subtitle")));
    if (&task != m_task)
        return;
    refreshTitleAndPictures();
    setPlainStatus(rowText("Waiting for download..."));
    // State 4 is passed outright instead of being read from the task, which leaves Pause as the
    // row's one button.
    setButtonStateWithTaskState(4);
    m_progress->stopAnimation();
    m_progress->setIndeterminate(false);
    m_progress->show();
    m_progress->setDoubleValue(0);
    setPercentText(true, 0);
}

void DLoadingItemViewCtr::mediaDownloadSniffingDidFailed(ZQMediaDownloadTask &task, const FetchError *error)
{
    if (&task != m_task)
        return;
    refreshTitleAndPictures();
    bool browserSite = false;
    // A match with one entry is enough. A vimeo.com page, for instance, gets the browser hint with
    // its address as the link, while a site outside the list gets the click that leads to the
    // failure record.
    for (const char *site : kBrowserOnlySites)
        if (task.isSiteof(QString::fromLatin1(site)))
            browserSite = true;
    if (browserSite) {
        m_downloadStatusField->setEnableClick(true);
        m_downloadStatusField->setUrl(task.pageUrl());
        setFailedStatus(rowText("Failed to download. Play the video on your broswer and try again."), error);
    } else {
        m_downloadStatusField->setEnableClick(true);
        m_downloadStatusField->setUrl(QString());
        setFailedStatus(rowText("Failed to download. Click to record it."), error);
    }
    // This changes the task and not just the row. Because replay also comes through here,
    // displaying a task in state 3 sets the value again.
    task.setBrowser(QStringLiteral("safari"));
    setButtonStateWithTaskState(3);
    m_progress->hide();
    m_progressField->hide();
}

void DLoadingItemViewCtr::mediaDownloadDownloadDidStarted(ZQMediaDownloadTask &task)
{
    if (&task != m_task)
        return;
    refreshTitleAndPictures();
    setPlainStatus(rowText("Waiting for download..."));
    setButtonStateWithTaskState(5);
    m_progress->show();
    // Without a size no share can be computed, so the bar animates beside 0.00% until the size is
    // known.
    if (task.mediaSize() < 1) {
        m_progress->setIndeterminate(true);
        m_progress->startAnimation();
        setPercentText(true, 0);
    } else {
        m_progress->setDoubleValue(DownloadingTexts::share(task));
        setPercentText(true, m_progress->doubleValue());
    }
}

void DLoadingItemViewCtr::mediaDownloadDownloading(ZQMediaDownloadTask &task, std::optional<qint64> speed)
{
    if (&task != m_task)
        return;
    refreshTitleAndPictures();
    m_downloadStatusField->setStringValue(DownloadingTexts::downloadingText(task, speed));
    m_downloadStatusField->show();
    setButtonStateWithTaskState(5);
    // While the size is unknown the bar is left as it is, so an animation begun at the start goes
    // on. Once the size is known, showShare stops it and sets the value.
    if (task.mediaSize() >= 1)
        showShare(true);
    else
        m_progressField->hide();
}

void DLoadingItemViewCtr::mediaDownloadDownloadDidFailed(ZQMediaDownloadTask &task, const FetchError *error)
{
    if (&task != m_task)
        return;
    refreshTitleAndPictures();
    m_downloadStatusField->setEnableClick(true);
    // With the URL empty, a click on the message reaches the delegate instead of opening a page.
    m_downloadStatusField->setUrl(QString());
    setFailedStatus(rowText("Failed to download. Click to record it."), error);
    setButtonStateWithTaskState(7);
    m_progress->hide();
    m_progressField->hide();
}

void DLoadingItemViewCtr::mediaDownloadDownloadWillPause(ZQMediaDownloadTask &task)
{
    if (&task != m_task)
        return;
    refreshTitleAndPictures();
    // Only the text changes here. The buttons stay as they are until
    // mediaDownloadDownloadDidPaused reports state 6.
    setPlainStatus(DownloadingTexts::fill(rowText("%@ - paused"), {DownloadingTexts::downloadedSizeOfMediaSize(task)}));
}

void DLoadingItemViewCtr::mediaDownloadDownloadDidPaused(ZQMediaDownloadTask &task)
{
    if (&task != m_task)
        return;
    refreshTitleAndPictures();
    setPlainStatus(DownloadingTexts::fill(rowText("%@ - paused"), {DownloadingTexts::downloadedSizeOfMediaSize(task)}));
    setButtonStateWithTaskState(6);
    if (task.mediaSize() >= 1)
        showShare(true);
    else
        m_progressField->hide();
}

void DLoadingItemViewCtr::mediaDownloadDownloadDidCanceled(ZQMediaDownloadTask &task)
{
    if (&task != m_task)
        return;
    refreshTitleAndPictures();
    // The label stays hidden until a later status is set, since the status setters show it again.
    m_downloadStatusField->hide();
}

void DLoadingItemViewCtr::mediaDownloadDownloadDidCompleted(ZQMediaDownloadTask &task)
{
    IM_Logger::info(QStringLiteral("task did Completed:%1").arg(task.pageUrl()));
    if (&task != m_task)
        return;
    refreshTitleAndPictures();
    m_downloadStatusField->hide();
    setButtonStateWithTaskState(8);
    m_progress->show();
    // State 8 is not the end: the bar keeps animating until mediaDownloadDownloadDidFinished stops
    // it.
    m_progress->setIndeterminate(true);
    m_progress->startAnimation();
    m_progressField->hide();
}

void DLoadingItemViewCtr::mediaDownloadDownloadDidFinished(ZQMediaDownloadTask &task)
{
    IM_Logger::info(QStringLiteral("task did Finished:%1").arg(task.pageUrl()));
    const QFileInfo file(task.targetFileName());
    // A result under 1024 bytes is taken as a failed merge: 300 bytes are logged, 1024 are not,
    // and neither is a missing file. This affects the log alone, and the row goes on as usual.
    if (file.exists() && file.size() < 1024)
        IM_Logger::error(QStringLiteral("error merger failed"));
    if (&task != m_task)
        return;
    // Returns before the bar and the status are hidden below, because the conversion still needs
    // both.
    if (m_conversionPercent) {
        showConversion();
        return;
    }
    refreshTitleAndPictures();
    m_downloadStatusField->hide();
    setButtonStateWithTaskState(9);
    m_progress->stopAnimation();
    m_progress->setIndeterminate(false);
    m_progress->hide();
}

// --- Buttons, pictures, layout ----------------------------------------------------------------------

void DLoadingItemViewCtr::setButtonStateWithTaskState(int state)
{
    // The hover bar gets its state before the row's own buttons change. resetActionView at the end
    // then removes the duplicates, which it can do only when both sets are up to date.
    if (m_actionCtrl && m_actionCtrl->parentWidget() == this)
        m_actionCtrl->setButtonStateWithTaskState(state);
    // A state outside the table leaves the row's four buttons as they were and keeps the index in
    // range. State 1, for example, shows Pause and Stop, 3 and 7 show Retry alone, and 8 and 9
    // show none.
    if (state >= 0 && state <= 9) {
        // pause, retry, resume, stop
        static const bool table[10][4] = {
            {1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0},
            {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
        };
        showRowButton(m_pauseButton, table[state][0]);
        showRowButton(m_retryButton, table[state][1]);
        showRowButton(m_resumeButton, table[state][2]);
        showRowButton(m_stopButton, table[state][3]);
    }
    // A row is deleted through the hover buttons, the menu or the Delete key.
    showRowButton(m_deleteButton, false);
    setShowTurbroIco();
    // Comes last because the room left for the hover bar depends on which buttons were just shown.
    resetActionView();
}

void DLoadingItemViewCtr::setShowTurbroIco()
{
    const int state = m_task ? m_task->downloadStatus() : 0;
    // These are the states after a cancel, a failure or a pause, when nothing is being sped up.
    const bool stopped = state == 2 || state == 3 || state == 6 || state == 7;
    const bool on = m_isSupportTurbo && UserDefaults::standard().boolForKey(QStringLiteral("AutoDownloadSpeedup"));
    m_turbroIco->setVisible(on && !stopped);
}

// Returns whatever the label shows, so this is the placeholder illustration as long as no
// thumbnail has been loaded.
QPixmap DLoadingItemViewCtr::thumbnailPicture() const
{
    return m_thumbnailView->pixmap();
}

QPixmap DLoadingItemViewCtr::webIconPicture() const
{
    return m_webIconView->pixmap();
}

// Runs on each refresh, also during progress reports, so a picture file is read only until it has
// loaded once. m_isDefautThum and m_isDefautIcon stay true while that has not happened, and each
// new refresh tries again.
void DLoadingItemViewCtr::updateImages()
{
    ZQMediaDownloadTask &task = *m_task;
    // The site's icon and the thumbnail are files of the app's own folders, unless a stored record names
    // others: read so that a FIFO or a device left at their names cannot hold the row (and the app) for
    // good, and so that only what lies in the app's own folders is ever set aside.
    const auto load = [](QLabel *view, const QString &path) {
        const QImage picture = OwnImage::readOwnOrChosen(path);
        // On failure the label keeps its picture and the caller keeps its flag, so the next
        // refresh makes another attempt.
        if (picture.isNull())
            return false;
        view->setPixmap(QPixmap::fromImage(picture));
        return true;
    };
    // Audio gets a fixed illustration, set once, and the task's thumbnail is not read.
    if (task.downloadContent() & ZQMediaDownloadTask::ContentAudio) {
        if (m_thumbnailView->pixmap().isNull())
            m_thumbnailView->setPixmap(
                QPixmap::fromImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-36_"))));
    } else {
        if (m_isDefautThum) {
            // The path is taken from the task as soon as it has one and then kept, so a thumbnail
            // that becomes known during the analysis is still picked up.
            if (m_thumbnailPath.isEmpty() && !task.mediaThumbnail().isEmpty())
                m_thumbnailPath = task.mediaThumbnail();
            if (load(m_thumbnailView, m_thumbnailPath))
                m_isDefautThum = false;
        }
        // Puts the placeholder in while no thumbnail has loaded. A successful load clears the flag
        // just before this, so the real picture is not overwritten.
        if (m_thumbnailView->pixmap().isNull() || m_isDefautThum)
            if (m_isDefautThum)
                m_thumbnailView->setPixmap(
                    QPixmap::fromImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-38_"))));
    }
    if (m_isDefautIcon) {
        if (m_webIconPath.isEmpty() && !task.mediaIcon().isEmpty())
            m_webIconPath = task.mediaIcon();
        if (load(m_webIconView, m_webIconPath))
            m_isDefautIcon = false;
    }
    // Unlike the thumbnail's placeholder, this one is set only when the label is empty. The flag
    // stays true, so the site's own icon can still replace it.
    if (m_webIconView->pixmap().isNull())
        m_webIconView->setPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("defaultWebIcon"))));
    // Filled in once, when the quality is known and the label is still empty. A quality of 1080
    // reads 1080P, and 0 counts as unknown.
    if (task.isSiteof(kYouTubeHost) && !(task.downloadContent() & ZQMediaDownloadTask::ContentAudio)
        && m_resolutionTextField->text().isEmpty() && task.mediaQuality() != 0)
        m_resolutionTextField->setText(QStringLiteral("%1P").arg(task.mediaQuality()));
    m_subtitleBox->setVisible(task.matchSubtitle());
}

// Stores the node and adapts the layout to its place in the list. An ordinary node is drawn
// completely here; for a playlist node the header and the summary are left to
// setDisplayWithPlaylistNode.
void DLoadingItemViewCtr::displayWithDownloadNode(const std::shared_ptr<DownloadNode> &node)
{
    m_node = node;
    if (!node)
        return;
    const std::shared_ptr<DownloadNode> parent = node->parentNode();
    // A row is top level when it belongs to no playlist or when it stands for a collapsed one. The
    // rows of an expanded playlist are indented by 16 more, 44 instead of 28, and have a smaller
    // thumbnail.
    const bool topLevel = node->playlistName().isEmpty() || (node->isPlaylistNode() && parent && !parent->isExtend());
    m_contenView->layout()->setContentsMargins(topLevel ? 28 : 44, 5, 12, 5);
    m_thumbnailView->setFixedSize(topLevel ? QSize(126, 70) : QSize(110, 60));
    if (!node->playlistName().isEmpty() && m_task)
        m_playlistNameTxtField->setText(m_task->playlistName());
    if (!node->isPlaylistNode()) {
        m_playlistbox->hide();
        m_playlistInfoBox->hide();
        m_videoInfoBox->show();
        for (MGHoverButton *b : {m_pausePlaylistButton, m_resumePlaylistButton, m_retryPlaylistButton})
            showRowButton(b, false);
        // Redraws the task because the row may have been a collapsed header before, which hides
        // the task's information and buttons.
        if (m_task)
            replay();
    }
    setShowTurbroIco();
}

// Draws the row that carries a playlist's header. It needs a living node with a parent, and a
// task; without them the row stays unchanged.
void DLoadingItemViewCtr::setDisplayWithPlaylistNode()
{
    const std::shared_ptr<DownloadNode> node = m_node.lock();
    const std::shared_ptr<DownloadNode> parent = node ? node->parentNode() : nullptr;
    if (!parent || !m_task)
        return;
    m_playlistbox->show();
    m_playlistbox->setAutoFillBackground(true);
    // In an expanded playlist this row shows its own task below the band, so the playlist buttons
    // go and replay brings back the task's buttons.
    if (parent->isExtend()) {
        m_disclosureButton->setTitle(QStringLiteral("\u25BE"));
        m_disclosureButton->setAccessibleName(rowText("Collapse Playlist"));
        m_playlistInfoBox->hide();
        m_videoInfoBox->show();
        m_playlistCountLable->hide();
        for (MGHoverButton *b : {m_pausePlaylistButton, m_resumePlaylistButton, m_retryPlaylistButton})
            showRowButton(b, false);
        showPlaylistAnimation(m_animationView, isHaveRuningTask());
        replay();
        return;
    }
    // Collapsed, the row stands for the whole playlist: the summary replaces the task's
    // information, and setPlaylistInfo chooses from the playlist buttons.
    m_disclosureButton->setTitle(QStringLiteral("\u25B8"));
    m_disclosureButton->setAccessibleName(rowText("Expand Playlist"));
    m_videoInfoBox->hide();
    m_playlistInfoBox->show();
    for (MGHoverButton *b : {m_pauseButton, m_resumeButton, m_retryButton, m_stopButton})
        showRowButton(b, false);
    m_firstTitleField->setText(m_task->mediaTitle().isEmpty() ? m_task->pageUrl() : m_task->mediaTitle());
    // The second line comes from the first entry of the parent's displayNodeArray and is hidden
    // when that array is empty, so no blank line remains.
    const auto shown = parent->displayNodeArray();
    if (!shown.isEmpty()) {
        auto first = std::dynamic_pointer_cast<ZQMediaDownloadTask>(shown.first()->mediaDownloadTask());
        m_secondTitleField->setText(first ? (first->mediaTitle().isEmpty() ? first->pageUrl() : first->mediaTitle())
                                          : QString());
        m_secondTitleField->show();
    } else {
        m_secondTitleField->hide();
    }
    setPlaylistInfo();
}

// Counts the children of the playlist afresh at each call and derives the text, the buttons and
// the animation from those counts. It keeps no counts between calls.
void DLoadingItemViewCtr::setPlaylistInfo()
{
    const std::shared_ptr<DownloadNode> node = m_node.lock();
    const std::shared_ptr<DownloadNode> parent = node ? node->parentNode() : nullptr;
    if (!parent)
        return;
    const auto children = parent->childrenNode();
    m_playlistCountLable->show();
    m_playlistCountLable->setText(QString::number(children.size()));
    int failed = 0, active = 0, running = 0;
    for (const auto &child : children) {
        auto task = std::dynamic_pointer_cast<ZQMediaDownloadTask>(child->mediaDownloadTask());
        // A child without a media task counts as state 0. What is not failed counts as active, so
        // running tasks are a part of the active ones.
        const int state = task ? task->downloadStatus() : 0;
        if (ZQMediaDownloadTask::isFailed(state))
            ++failed;
        else
            ++active;
        if (ZQMediaDownloadTask::isRunning(state))
            ++running;
    }
    // Only this plain part is escaped. The coloured span is appended afterwards, as escaping it
    // too would show its tags as text. The downloaded count is m_finishCount and does not come
    // from the loop above.
    QString info
        = DownloadingTexts::fill(QStringLiteral("%@: %@    %@: %@    "),
                                 {rowText("Downloading"), localizedPlural(QStringLiteral("%d Tasks"), active),
                                  rowText("Downloaded"), localizedPlural(QStringLiteral("%d Tasks"), m_finishCount)})
              .toHtmlEscaped();
    if (failed > 0)
        info += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(ColorRef::theme(DownloadedItemRowLook::failedColor()).resolve().name(),
                         rowText("Failed: %dTasks")
                             .replace(QStringLiteral("%d"), QString::number(failed))
                             .toHtmlEscaped());
    m_taskInfoField->setText(info);
    // Exactly one of the three buttons is shown. With five children, two of them failed and one
    // running, active is 3 and running is 1, so Pause appears. With all five failed, active is 0
    // and Retry appears.
    showRowButton(m_resumePlaylistButton, active > 0 && running == 0);
    showRowButton(m_pausePlaylistButton, active > 0 && running > 0);
    showRowButton(m_retryPlaylistButton, active == 0);
    showPlaylistAnimation(m_animationView, running > 0);
    // The playlist buttons take up room as well, so the hover bar is fitted again after they
    // change.
    resetActionView();
}

// Used for an expanded playlist, where setPlaylistInfo does not run. It stops at the first running
// child and skips children without a media task.
bool DLoadingItemViewCtr::isHaveRuningTask() const
{
    const std::shared_ptr<DownloadNode> node = m_node.lock();
    const std::shared_ptr<DownloadNode> parent = node ? node->parentNode() : nullptr;
    if (!parent)
        return false;
    for (const auto &child : parent->childrenNode()) {
        auto task = std::dynamic_pointer_cast<ZQMediaDownloadTask>(child->mediaDownloadTask());
        if (task && ZQMediaDownloadTask::isRunning(task->downloadStatus()))
            return true;
    }
    return false;
}

// Moves the shared hover buttons onto this row and makes the row their delegate, so their clicks
// arrive in downloadingActionChangedWithType.
void DLoadingItemViewCtr::addActionView(DownloadingActionViewCtrl *action)
{
    if (!action)
        return;
    if (m_task)
        action->setButtonStateWithTaskState(m_task->downloadStatus());
    m_actionCtrl = action;
    action->setDelegate(this);
    // resetActionView does nothing unless this row is the parent, so the parent is set first. Qt
    // hides a widget when its parent is set, hence the show below, and raise puts the bar above
    // the row's content.
    action->setParent(this);
    resetActionView();
    action->show();
    action->raise();
}

// Does nothing once the bar has moved to another row, so an update of this row cannot disturb the
// bar there. It only hides hover buttons; setButtonStateWithTaskState of the bar has to run first.
void DLoadingItemViewCtr::resetActionView()
{
    if (!m_actionCtrl || m_actionCtrl->parentWidget() != this)
        return;
    // The hover buttons leave out what the row already offers, and the bar ends left of the row's own
    // buttons instead of lying over them, so a click there reaches the button the row shows.
    const std::pair<MGHoverButton *, MGHoverButton *> same[] = {{m_pauseButton, m_actionCtrl->pauseButton()},
                                                                {m_retryButton, m_actionCtrl->retryButton()},
                                                                {m_resumeButton, m_actionCtrl->resumeButton()},
                                                                {m_stopButton, m_actionCtrl->stopButton()}};
    for (const auto &[own, hover] : same) {
        // isVisibleTo ignores whether the row itself is on screen, so the result is also right
        // before the row is first shown.
        if (own->isVisibleTo(this))
            hover->hide();
    }
    // The cast relies on buildView giving m_contenView a box layout. A layout of another kind
    // there would make it invalid.
    const auto *content = static_cast<QBoxLayout *>(m_contenView->layout());
    int ownButtons = 0;
    for (MGHoverButton *own : {m_pauseButton, m_resumeButton, m_retryButton, m_stopButton, m_pausePlaylistButton,
                               m_resumePlaylistButton, m_retryPlaylistButton}) {
        if (own->isVisibleTo(this))
            ownButtons += own->width() + content->spacing();
    }
    // One visible button takes its width of 28 and the spacing of 12, and with the right margin of
    // 12 that makes 52, so the bar is 218 wide. With no button the margin is left out and the bar
    // keeps its full 270.
    const int ownRoom = ownButtons > 0 ? ownButtons + content->contentsMargins().right() : 0;
    const std::shared_ptr<DownloadNode> node = m_node.lock();
    const std::shared_ptr<DownloadNode> parent = node ? node->parentNode() : nullptr;
    const bool collapsedHeader = m_playlistbox->isVisibleTo(this) && parent && !parent->isExtend();
    // A collapsed header makes the bar 36 higher, 117 instead of 81, which is the height of the
    // playlist band.
    m_actionCtrl->setGeometry(width() - 270, 0, 270 - ownRoom, collapsedHeader ? 117 : 81);
}

// The hover buttons run the same methods as the row's own, so a command behaves alike from either
// place. Unknown types are ignored.
void DLoadingItemViewCtr::downloadingActionChangedWithType(int type)
{
    switch (type) {
    case 1:
        clickDelete();
        break;
    case 2:
        clickPause();
        break;
    case 3:
        clickRetry();
        break;
    case 4:
        clickResume();
        break;
    case 5:
        clickStop();
        break;
    default:
        break;
    }
}

// --- Commands -----------------------------------------------------------------------------------------

void DLoadingItemViewCtr::clickPause()
{
    if (!m_task)
        return;
    const int state = m_task->downloadStatus();
    // Only a task in state 4 or 5 is paused. Earlier, for example during the analysis in state 1,
    // it is cancelled, which the row then also words as paused.
    if (state == 4 || state == 5)
        m_task->pause();
    else
        m_task->cancel();
}

void DLoadingItemViewCtr::clickResume()
{
    if (!m_task)
        return;
    if (m_task->downloadStatus() == 5)
        m_task->resume();
    else
        m_task->retry();
}

void DLoadingItemViewCtr::clickRetry()
{
    if (m_task)
        m_task->retry();
}

void DLoadingItemViewCtr::clickStop()
{
    if (m_task)
        m_task->cancel();
}

// The row does not remove itself: the delegate decides what happens. The locked pointer keeps the
// node alive during that call, and without a node or a delegate the click has no effect.
void DLoadingItemViewCtr::clickDelete()
{
    if (auto node = m_node.lock(); node && m_delegate)
        m_delegate->downloadingTaskWillDelete(node);
}

void DLoadingItemViewCtr::clickPlaylistPause()
{
    if (auto node = m_node.lock(); node && m_delegate)
        m_delegate->downloadingTaskWillPausePlaylist(node);
}

// Serves both the Start and the Retry button of a collapsed playlist.
void DLoadingItemViewCtr::clickPlaylistResume()
{
    if (auto node = m_node.lock(); node && m_delegate)
        m_delegate->downloadingTaskWillResumePlaylist(node);
}

void DLoadingItemViewCtr::clickDisclosure()
{
    const std::shared_ptr<DownloadNode> node = m_node.lock();
    const std::shared_ptr<DownloadNode> parent = node ? node->parentNode() : nullptr;
    if (!parent)
        return;
    // The expanded state lives in the parent node, so it outlasts this row. It is changed before
    // the notification, because the listeners redraw from it.
    parent->setIsExtend(!parent->isExtend());
    // Hides the bar because its place and height were computed for the former state of the header.
    if (m_actionCtrl && m_actionCtrl->parentWidget() == this)
        m_actionCtrl->hide();
    NotificationCenter::defaultCenter().post(kRefreshDownlodingDisplayData);
}

// --- Reading --------------------------------------------------------------------------------------------

QString DLoadingItemViewCtr::titleText() const
{
    return m_titleField->text();
}

QString DLoadingItemViewCtr::statusText() const
{
    // The text stays in the label while it is hidden, so isStatusVisible tells whether it is
    // really shown.
    return m_downloadStatusField->text();
}

bool DLoadingItemViewCtr::isStatusVisible() const
{
    // Asks relative to the row, so the answer does not depend on the window being open.
    return m_downloadStatusField->isVisibleTo(const_cast<DLoadingItemViewCtr *>(this));
}

QString DLoadingItemViewCtr::progressText() const
{
    // The label keeps its last percentage while hidden, so an empty string is returned then
    // instead of a stale number.
    return m_progressField->isVisibleTo(const_cast<DLoadingItemViewCtr *>(this)) ? m_progressField->text() : QString();
}

QString DLoadingItemViewCtr::resolutionText() const
{
    return m_resolutionTextField->text();
}

QString DLoadingItemViewCtr::taskInfoText() const
{
    // Returns the rich text as it was set, including escapes and the span around a failure count,
    // and not the plain words on screen.
    return m_taskInfoField->text();
}

bool DLoadingItemViewCtr::isTurboIconShown() const
{
    return m_turbroIco->isVisibleTo(const_cast<DLoadingItemViewCtr *>(this));
}

bool DLoadingItemViewCtr::isPlaylistHeaderShown() const
{
    return m_playlistbox->isVisibleTo(const_cast<DLoadingItemViewCtr *>(this));
}
