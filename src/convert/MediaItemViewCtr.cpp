/*
 * Drives one conversion row: status changes, engine reports and clicks come in, and a look, item
 * edits and signals go out for a widget to draw. A status passes through setConverterStatus, which
 * redraws either the running or the done side of the look and emits lookChanged; texts and
 * pictures are announced by displayChanged, track lists by tracksChanged. Clicks are handed to the
 * delegate, and edits that change the output also ask it to reset a finished row. Pictures are
 * decoded on a pool thread and subtitle files by the shared loader, and both results come back to
 * the row later.
 */
#include "MediaItemViewCtr.h"

#include "ConverterStatus.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "IM_MediaItemExtended.h"
#include "Localizer.h"
#include "MainThread.h"
#include "MediaItemViewCtrDelegate.h"
#include "OutputTitle.h"
#include "OwnImage.h"
#include "SubtitleDefaultEncoding.h"
#include "TextFormatting.h"
#include "VCompressSettingModel.h"
#include "ZQMediaLoader.h"
#include "tagEncodeParamEx.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <utility>

using namespace ConverterStatus;

// Nobody can be connected yet when this runs, so the signal sent from here is not received; a
// widget has to read the look once when it takes the row.
MediaItemViewCtr::MediaItemViewCtr(IM_MediaItemPtr item)
    : m_item(std::move(item))
{
    // A new row is ready; drawing the done side enables its start button.
    setConverterStatus(Ready);
}

// Defined in this file because the row owns a SubtitleFileLoad, and destroying that needs its full
// definition, which is given further down.
MediaItemViewCtr::~MediaItemViewCtr() = default;

void MediaItemViewCtr::setMediaItem(IM_MediaItemPtr item)
{
    // Only the item is swapped. The status, the track choices and the composed pictures stay as
    // they were until their own methods run again.
    m_item = std::move(item);
    Q_EMIT displayChanged();
}

// --- status ----------------------------------------------------------------------------------------

void MediaItemViewCtr::setConverterStatus(int status)
{
    m_status = status;
    switch (status) {
    case Waiting:
    case Converting:
    case Paused:
    case AddingToiTunes:
    case Canceling:
    case Deleting:
        updateConvertingStatus(status);
        break;
    case Ready:
    case Failed:
    case Successful:
    case AddToiTunesFailed:
    case Canceled:
        updateConvertedStatus(status);
        break;
    default:
        break; // stored only
    }
    Q_EMIT lookChanged();
}

bool MediaItemViewCtr::isWaiting() const
{
    return ConverterStatus::isWaiting(m_status);
}

bool MediaItemViewCtr::isRunning() const
{
    return ConverterStatus::isRunning(m_status);
}

bool MediaItemViewCtr::isPaused() const
{
    return ConverterStatus::isPaused(m_status);
}

bool MediaItemViewCtr::isFinished() const
{
    return ConverterStatus::isFinished(m_status);
}

// Successful and AddToiTunesFailed are left out: such a row has to be set back to Ready before it
// can be started again.
bool MediaItemViewCtr::isStartable() const
{
    return m_status == Ready || m_status == Failed || m_status == Canceled;
}

bool MediaItemViewCtr::isCanShowActionBtn() const
{
    return canShowActionButton(m_status);
}

void MediaItemViewCtr::setViewStatusFromConvertTask(const IM_ConvertTask &task)
{
    setConverterStatus(fromTaskState(task.state(), task.exportToiTunesState()));
    // A conversion that succeeded without all it was asked for (its subtitle) says what is missing.
    const QString note = task.resultNote();
    // The note goes in after setConverterStatus, which has just written the plain "Successful"
    // text and colour; the other way round it would be overwritten. The success image stays.
    if (m_status == Successful && !note.isEmpty()) {
        m_look.statusText = Localizer::string(note);
        m_look.statusTextColor = QStringLiteral("color_F9745F");
        Q_EMIT lookChanged();
    }
}

QString MediaItemViewCtr::getConvertingRemainedTime(unsigned seconds)
{
    return remainingTimeText(seconds);
}

void MediaItemViewCtr::updateConvertProgress(int percent, unsigned remainSeconds)
{
    // The text takes the percent as reported, while the bar is held to its range: a report of 104
    // puts the bar at 100.
    m_look.progressText = QStringLiteral("%1%").arg(percent);
    m_look.progressValue = std::clamp(percent, 0, 100);
    m_look.statusText = getConvertingRemainedTime(remainSeconds);
    Q_EMIT lookChanged();
}

// Redraws the running side. The progress text and bar are left alone here, so a row that is paused
// and resumed keeps its percentage; updateConvertedStatus is what sets them back to zero.
void MediaItemViewCtr::updateConvertingStatus(int status)
{
    m_look.statusTextColor = QStringLiteral("commonTextColor");
    m_look.statusImage.clear();
    // With no status image the label moves into the image's place and grows by the same amount, so
    // its right edge stays put: 20 + 91 on the done side equals 0 + 111 here.
    m_look.statusLabelOffset = 0;
    m_look.statusLabelWidth = 111;
    // A merged row's buttons do not follow its own status, and a row marked for deletion keeps the
    // buttons it had, so neither is offered Cancel or Resume by a status change.
    if (!m_isMerge && !m_willDelete) {
        // Only a paused row can be started again from the row itself: its start button resumes.
        const bool resumable = status == Paused;
        m_look.startButtonVisible = resumable;
        m_look.startButtonEnabled = resumable;
        m_look.cancelButtonVisible = true;
    }
    m_look.startButtonResumes = status == Paused;
    m_look.side = MediaItemRowLook::Side::Running;
    switch (status) {
    case Waiting:
        // Canceling and Deleting switch the cancel button off, and the done side only hides it, so
        // a row that is queued again gets it back here.
        if (!m_isMerge)
            m_look.cancelButtonEnabled = true;
        m_look.statusText = Localizer::string(QStringLiteral("Waiting..."));
        break;
    case Converting: {
        // There is no estimate before the first progress report, so zero seconds is passed, and
        // the plain text is the fallback when that gives an empty string.
        const QString text = getConvertingRemainedTime(0);
        m_look.statusText = text.isEmpty() ? Localizer::string(QStringLiteral("Converting...")) : text;
        break;
    }
    case Paused:
        m_look.statusText = Localizer::string(QStringLiteral("Paused"));
        break;
    case AddingToiTunes:
        m_look.statusText = Localizer::string(QStringLiteral("Add to iTunes..."));
        break;
    case Canceling:
    case Deleting:
        // clickCancel does not look at the status, so the disabled button is what stops a second
        // request while the first is being carried out.
        if (!m_isMerge)
            m_look.cancelButtonEnabled = false;
        m_look.statusText
            = Localizer::string(status == Canceling ? QStringLiteral("Canceling...") : QStringLiteral("Deleting..."));
        break;
    default:
        break;
    }
}

void MediaItemViewCtr::updateConvertedStatus(int status)
{
    // Cleared on every change to the done side, so that the next run starts from 0% instead of
    // showing where the last one stopped.
    m_look.progressText = QStringLiteral("0%");
    m_look.progressValue = 0;
    m_look.side = MediaItemRowLook::Side::Done;
    m_look.startButtonResumes = false;
    if (!m_isMerge) {
        m_look.startButtonVisible = true;
        m_look.cancelButtonVisible = false;
    }
    m_look.statusLabelOffset = 20;
    m_look.statusLabelWidth = 91;
    switch (status) {
    case Failed:
        m_look.statusImage = QStringLiteral("Slice-picture-521_");
        if (!m_isMerge)
            m_look.startButtonEnabled = true;
        m_look.statusTextColor = QStringLiteral("color_F9745F");
        m_look.statusText = Localizer::string(QStringLiteral("Failed"));
        break;
    case Successful:
        m_look.statusImage = QStringLiteral("Slice-picture-519_");
        // There is nothing to start until the row is Ready again; clickStart ignores this status
        // as well.
        if (!m_isMerge)
            m_look.startButtonEnabled = false;
        m_look.statusTextColor = QStringLiteral("color_A26EEA");
        m_look.statusText = Localizer::string(QStringLiteral("Successful"));
        break;
    case AddToiTunesFailed:
        m_look.statusImage = QStringLiteral("Slice-picture-521_");
        if (!m_isMerge)
            m_look.startButtonEnabled = false;
        m_look.statusTextColor = QStringLiteral("color_F9745F");
        m_look.statusText = Localizer::string(QStringLiteral("Failed to add to iTunes"));
        break;
    default: // ready, cancelled
        m_look.statusImage.clear();
        if (!m_isMerge)
            m_look.startButtonEnabled = true;
        m_look.statusTextColor = QStringLiteral("commonTextColor");
        m_look.statusText.clear();
        break;
    }
}

// --- title -----------------------------------------------------------------------------------------

QString MediaItemViewCtr::displayName() const
{
    return m_item ? m_item->dstTitle() : QString();
}

// Sets the title without asking the delegate. endTitleEditing is the way in for a title typed by
// the user and calls this only after the delegate has had its say.
void MediaItemViewCtr::setDisplayName(const QString &title)
{
    if (!m_item)
        return;
    OutputTitle::setTitle(*m_item, title);
    Q_EMIT displayChanged();
}

bool MediaItemViewCtr::endTitleEditing(const QString &title)
{
    // The comparison ignores case, so typing "Movie" over "movie" counts as no change: the result
    // is false and the old title stays.
    if (!m_item || title.compare(displayName(), Qt::CaseInsensitive) == 0)
        return false;
    if (m_delegate) {
        if (m_delegate->mediaitemShouldChange(*this) == false)
            return false;
        // The answer has three values. False refuses the title, true means it has been set
        // already, and an empty optional matches neither test, so the row sets the title itself
        // below.
        const std::optional<bool> accepted = m_delegate->mediaitemDidChangeDisplayName(*this, title);
        if (accepted == false)
            return false;
        // An accepting owner has already given the row its title.
        if (accepted == true)
            return true;
    }
    setDisplayName(title);
    return true;
}

// --- modes and settings ----------------------------------------------------------------------------

void MediaItemViewCtr::setMediaItemType(int type)
{
    if (m_mediaItemType == type)
        return;
    m_mediaItemType = type;
    Q_EMIT displayChanged();
}

void MediaItemViewCtr::setMergerAll(bool merge)
{
    // A row in edit keeps its merge state; neither the flag nor the look changes and no signal is
    // sent.
    if (m_isEdit)
        return;
    // Set before the delegate is called, so that a status change made during that call already
    // treats the row as merged and leaves its buttons alone. The start button is then switched off
    // last.
    m_isMerge = merge;
    if (merge) {
        if (m_delegate)
            m_delegate->mediaItemWillResetWhenFinish(*this);
        m_look.startButtonEnabled = false;
    } else {
        // A row that has already succeeded stays off when it leaves the merge, the same as
        // updateConvertedStatus leaves it.
        m_look.startButtonEnabled = m_status != Successful;
    }
    Q_EMIT lookChanged();
    // The lock images, the compress button and the details depend on the merge flag too, and those
    // are read again on this signal rather than on lookChanged.
    Q_EMIT displayChanged();
}

void MediaItemViewCtr::setIsConvertOrBurn(bool running)
{
    if (m_isConvertOrBurn == running)
        return;
    // While this is set, the audio, subtitle and export choices further down return without
    // effect, so the streams chosen for a running conversion cannot be changed by a click.
    m_isConvertOrBurn = running;
    Q_EMIT displayChanged();
}

bool MediaItemViewCtr::cropAndEffectEnabled() const
{
    return !m_isConvertOrBurn && m_item && m_item->hasVideo() && m_item->encodeParam()->VideoDisable == 0;
}

bool MediaItemViewCtr::compressButtonEnabled() const
{
    return !m_isMerge && m_item && Extended::supportVideoCompress(*m_item);
}

void MediaItemViewCtr::initSubtitleStreams()
{
    // Opens the way for refreshSubtitleChoice, which does nothing before this because there are no
    // choices yet to bring up to date.
    m_isInitSubtitle = true;
    initTrackChoices();
}

void MediaItemViewCtr::setHasEdited()
{
    m_hasEdited = true;
    Q_EMIT displayChanged();
}

void MediaItemViewCtr::setIsSmartCovert(bool smart)
{
    m_isSmartConvert = smart;
    updateSmartMark();
}

void MediaItemViewCtr::setSmartConvertHidden(bool hidden)
{
    m_smartHidden = hidden;
    updateSmartMark();
}

// A format's codecs on the screen ("MP4 - H.264,AAC") read as a promise to encode: the mark says
// when streams go out as they are instead, whatever the acceleration setting. Otherwise it is the
// acceleration mark, shown only where that setting shows it.
void MediaItemViewCtr::updateSmartMark()
{
    // A merged row is joined with the others: the merge's own verdict says whether it copies.
    const bool video = m_isMerge ? m_isSmartConvert : m_item && m_item->mediaInfo().videoCopied;
    // For a merged row both values come from the one verdict, so its text speaks of video and
    // audio together or of acceleration, but not of a single stream.
    const bool audio = m_isMerge ? m_isSmartConvert : m_item && m_item->mediaInfo().audioCopied;
    QString copied;
    if (video && audio)
        copied = QStringLiteral("Lossless: the video and audio are copied without re-encoding");
    else if (video)
        copied = QStringLiteral("Lossless: the video is copied without re-encoding");
    else if (audio)
        copied = QStringLiteral("Lossless: the audio is copied without re-encoding");
    // A copied stream overrides the hidden setting. With m_smartHidden true and only the audio
    // copied, the mark is visible, on and names the audio; with nothing copied it is hidden and
    // its text falls back to the acceleration one.
    m_look.smartMarkOn = m_isSmartConvert || !copied.isEmpty();
    m_look.smartMarkVisible = !m_smartHidden || !copied.isEmpty();
    m_look.smartMarkText = Localizer::string(copied.isEmpty() ? QStringLiteral("Hardware Acceleration") : copied);
    Q_EMIT lookChanged();
}

void MediaItemViewCtr::setWillDelete()
{
    // Nothing here clears this flag again. From now on progress and end reports of the task are
    // ignored, so they cannot write over the row's last state.
    m_willDelete = true;
    m_look.deleteButtonVisible = true;
    Q_EMIT lookChanged();
}

void MediaItemViewCtr::setThunmbnailPath(const QString &path)
{
    if (m_thumbnailPath == path)
        return;
    // The file is not read here. The next call of thumbnail() sees that the path differs from the
    // composed one and starts the load.
    m_thumbnailPath = path;
    Q_EMIT displayChanged();
}

void MediaItemViewCtr::setEncodeParam(const tagEncodeParamEx *param)
{
    // A finished row whose output changes is ready to be converted again: its owner drops the old
    // task and sets it ready, or Convert All would skip it with the change.
    if (m_delegate)
        m_delegate->mediaItemWillResetWhenFinish(*this);
    // The pointers are compared, not the contents: a caller that changed the item's own record in
    // place can pass it back, or pass null, and get just the reset request and the redraw.
    if (m_item && param && param != m_item->encodeParam())
        m_item->setEncodeParam(param);
    Q_EMIT displayChanged();
}

void MediaItemViewCtr::setAudioTrackList()
{
    rebuildAudioTracks();
    Q_EMIT displayChanged();
}

void MediaItemViewCtr::updateMediaItem()
{
    Q_EMIT displayChanged();
}

// --- clicks ----------------------------------------------------------------------------------------

void MediaItemViewCtr::clickStart()
{
    if (!m_delegate)
        return;
    // One button means start, pause or resume depending on the status, and clicks in other states,
    // such as Waiting or Successful, are dropped. The row only asks; its new status arrives
    // through setConverterStatus.
    switch (m_status) {
    case Ready:
    case Failed:
    case Canceled:
        IM_Logger::debug(QStringLiteral("subtrackID:%1").arg(m_item ? m_item->indexOfSelectedSubtitle() : -1));
        m_delegate->mediaItemStartConverter(*this);
        break;
    case Converting:
        m_delegate->mediaItemwillPause(*this);
        break;
    case Paused:
        m_delegate->mediaItemwillResume(*this);
        break;
    default:
        break;
    }
}

void MediaItemViewCtr::clickCancel()
{
    if (m_delegate)
        m_delegate->mediaItemwillCancel(*this);
}

void MediaItemViewCtr::clickDelete()
{
    if (m_delegate)
        m_delegate->mediaItemWillDelete(*this);
}

void MediaItemViewCtr::clickPlay()
{
    if (m_delegate)
        m_delegate->mediaItemwillPlay(*this);
}

void MediaItemViewCtr::clickEdit(int type)
{
    if (m_delegate)
        m_delegate->mediaItemwillEditType(*this, type);
}

void MediaItemViewCtr::clickChangeFormat()
{
    // The button's state is tested again at the click, so one that arrives after the control was
    // hidden or disabled does not reach the delegate.
    if (m_delegate && !formatButtonHidden() && editControlsEnabled())
        m_delegate->mediaItemWillChangeFormat(*this);
}

void MediaItemViewCtr::clickSearchMetaData()
{
    if (m_delegate)
        m_delegate->mediaItemWillSearchMetaDataInfo(*this);
}

void MediaItemViewCtr::clickCompress()
{
    if (m_delegate)
        m_delegate->mediaItemWillCompress(*this);
}

// --- task reports ----------------------------------------------------------------------------------

// The engine reports on the main thread; should a report come from elsewhere, it is replayed there
// (the row and the task may be gone by then, and are then left alone).
template<typename Fn> bool MediaItemViewCtr::deferToMainThread(IM_ConvertTask &task, Fn fn)
{
    // False tells the caller to carry on itself. True means the report has been posted and the
    // caller must return at once, or it would be handled twice.
    if (isMainThread())
        return false;
    // A weak pointer does not keep the task alive while the report waits. A task that no
    // shared_ptr owns gives an empty one, and its report is dropped.
    std::weak_ptr<IM_ConvertTask> weakTask = task.weak_from_this();
    QPointer<MediaItemViewCtr> self(this);
    // The posted function calls the same report method again; on the main thread the check above
    // returns false and the method runs through.
    dispatchOnMainThread([self, weakTask, fn] {
        const auto strong = weakTask.lock();
        if (self && strong)
            fn(*self, *strong);
    });
    return true;
}

void MediaItemViewCtr::mediaConvertStartTask(IM_ConvertTask &task)
{
    if (deferToMainThread(task, [](MediaItemViewCtr &row, IM_ConvertTask &t) { row.mediaConvertStartTask(t); }))
        return;
    IM_Logger::debug(
        QStringLiteral("MediaItemViewCtr::mediaConvertStartTask Enter outputFile:%1").arg(task.outputFile()));
    setConverterStatus(Converting);
}

void MediaItemViewCtr::mediaConvertProgressTask(IM_ConvertTask &task)
{
    if (deferToMainThread(task, [](MediaItemViewCtr &row, IM_ConvertTask &t) { row.mediaConvertProgressTask(t); }))
        return;
    // updateConvertProgress writes the remaining time into the status text, which would replace
    // "Deleting..." on a row that is going away.
    if (m_willDelete)
        return;
    updateConvertProgress(task.progressPercent(), task.tmRemain());
    // Whether the run is accelerated is learned from the running task. The mark is only switched
    // on here, and the first test keeps later reports from repeating it. Items with several tracks
    // are left out, as in reevaluateLossless.
    if (!m_isSmartConvert && task.isAccelerate() && m_item && !m_item->mediaInfo().multiTrack)
        setIsSmartCovert(true);
}

void MediaItemViewCtr::mediaConvertWillExportChapters(IM_ConvertTask &task)
{
    if (deferToMainThread(task,
                          [](MediaItemViewCtr &row, IM_ConvertTask &t) { row.mediaConvertWillExportChapters(t); }))
        return;
    // This status has no case in setConverterStatus, so it is only stored: the row keeps the text
    // and bar it had, while status queries already see the new value.
    setConverterStatus(ExportingChapters);
}

void MediaItemViewCtr::mediaConvertWillExportToiTunes(IM_ConvertTask &task)
{
    if (deferToMainThread(task,
                          [](MediaItemViewCtr &row, IM_ConvertTask &t) { row.mediaConvertWillExportToiTunes(t); }))
        return;
    setConverterStatus(AddingToiTunes);
}

void MediaItemViewCtr::mediaConvertEndTask(IM_ConvertTask &task)
{
    if (deferToMainThread(task, [](MediaItemViewCtr &row, IM_ConvertTask &t) { row.mediaConvertEndTask(t); }))
        return;
    // A late end report would move a row that is being deleted back to the done side and show its
    // start button again.
    if (m_willDelete) {
        IM_Logger::info(QStringLiteral("MediaItemViewCtr::mediaConvertEndTask Task has Will Delete"));
        return;
    }
    IM_Logger::debug(
        QStringLiteral("MediaItemViewCtr::mediaConvertEndTask Enter outputFile:%1").arg(task.outputFile()));
    setViewStatusFromConvertTask(task);
}

// --- Details, title, VR mode and chapters ------------------------------------------------------------

MediaItemDetails MediaItemViewCtr::details() const
{
    if (!m_item)
        return {};
    // The smart flag serves as the hardware mode here, so such a row scales the source size by the
    // time kept: 1000 MB with 30 of 60 minutes kept gives 500 MB, unless a compress target
    // replaces it below.
    MediaItemDetails d = MediaItemDetails::fromItem(*m_item, m_isSmartConvert, m_isMerge);
    // A compressed row is converted to its target size: that is what it shows.
    if (const qint64 target = compressTargetSize(); target > 0)
        d.dstSize = convertSizeToMacOSString(target);
    return d;
}

void MediaItemViewCtr::setCompressParam(const QVariantMap &param)
{
    if (m_compressParam == param)
        return;
    m_compressParam = param;
    Q_EMIT displayChanged();
}

qint64 MediaItemViewCtr::compressTargetSize() const
{
    // Zero stands for no target, either without an item or without a compress setting, and
    // details() then keeps its own estimate.
    return m_item && hasCompressParam() ? VCompressSettingModel::targetSize(*m_item, m_compressParam) : 0;
}

MediaItemDetails::Locks MediaItemViewCtr::lockImages() const
{
    return MediaItemDetails::locks(m_isMerge, m_mediaItemType);
}

QString MediaItemViewCtr::titleFieldText() const
{
    return m_item ? Extended::dstVRTitle(*m_item) : QString();
}

bool MediaItemViewCtr::bxEditTitleShouldBeginEdit()
{
    IM_Logger::debug(QStringLiteral("myEditTitleShouldBeginEdit"));
    return true;
}

QString MediaItemViewCtr::titleForEditing() const
{
    if (!m_item)
        return {};
    // When the VR suffix is handled, editing starts from the plain title rather than from the text
    // on show, so that what dstVRTitle adds is not saved back as part of the title.
    return Extended::shouldHandleVRSuffix(*m_item) ? m_item->dstTitle() : titleFieldText();
}

void MediaItemViewCtr::initVRModeSettingMenu()
{
    // Built on first use and then kept, so that calling this again does not lose the ticked mode.
    // The other menu methods do nothing while it is null.
    if (!m_vrMenu)
        m_vrMenu = std::make_unique<VRModeMenuModel>();
}

bool MediaItemViewCtr::vrPopUpHidden() const
{
    return !m_item || !m_item->hasVideo();
}

void MediaItemViewCtr::updateVideoMode(int mode)
{
    if (!m_vrMenu || !m_item)
        return;
    // A plain video keeps the heading (also while the open menu has it out); a 2D 180-degree one shows
    // "2D 180".
    if (mode == 0 && !Extended::isVR2D180(*m_item) && (m_vrMenu->hasHeading() || m_headingTakenForMenu))
        return;
    // A mode without a text would leave the pop-up with nothing ticked: keep what is shown.
    if (VRModeMenuModel::modeText(mode).isEmpty())
        return;
    // Has to be worked out before the menu and the item are touched, since afterwards both already
    // agree with the mode. A repeated call with the same mode therefore sends no signal.
    const bool changed = m_vrMenu->hasHeading() || m_vrMenu->checkedMode() != mode
        || Extended::getVRMode(*m_item) != mode || (mode == 0 && !Extended::isVR2D180(*m_item));
    m_vrMenu->removeHeading();
    // What the pop-up ticks is what the output gets: a ticked "2D 180" is a 2D 180-degree video.
    Extended::chooseVRMode(*m_item, mode);
    m_vrMenu->selectMode(mode);
    if (changed)
        Q_EMIT displayChanged();
}

void MediaItemViewCtr::clickVRVideoModeSetting(const QString &title)
{
    // A text that belongs to no mode gives a negative number, and the click is then ignored.
    const int mode = VRModeMenuModel::modeOfText(title);
    if (!m_item || mode < 0)
        return;
    initVRModeSettingMenu();
    // The ticked mode chosen again is unticked: the row goes back to a plain video and, once the
    // menu has closed, reads "Video Mode..." as before any choice (the menu's items stay while one
    // of them reports). This is the one way back from "2D 180".
    const Extended::VRState now = Extended::vrState(*m_item);
    // Menu and item must agree before a click counts as unticking. Mode 0 covers both a plain
    // video and "2D 180", so halfSphere decides: on a plain video it is false, and the click
    // applies "2D 180" instead of removing it.
    const bool ticked = m_vrMenu->checkedMode() == mode && now.mode == mode && (mode != 0 || now.halfSphere);
    // menuDidClose reads this. It brings the heading back after an unticking and, since a fresh
    // choice sets it to false, leaves the newly ticked mode showing.
    m_headingTakenForMenu = ticked;
    if (ticked) {
        // setVRMode with 0 makes the video plain again, where chooseVRMode with 0 would make it a
        // 2D 180-degree one.
        Extended::setVRMode(*m_item, 0);
        m_vrMenu->untick();
    } else {
        m_vrMenu->removeHeading();
        Extended::chooseVRMode(*m_item, mode);
        m_vrMenu->selectMode(mode);
    }
    if (m_delegate)
        m_delegate->mediaItemWillResetWhenFinish(*this);
    Q_EMIT displayChanged();
}

void MediaItemViewCtr::menuWillOpen()
{
    // The heading is a text and not a mode, so it is taken out while the menu is open. The flag
    // remembers this for menuDidClose, and updateVideoMode also reads it to tell that the row
    // still has no mode.
    if (m_vrMenu && m_vrMenu->hasHeading()) {
        m_vrMenu->removeHeading();
        m_headingTakenForMenu = true;
        Q_EMIT displayChanged();
    }
}

void MediaItemViewCtr::menuDidClose()
{
    // Closed without a choice (Escape, a click elsewhere), or with the ticked mode unticked: the item
    // has no mode, so the pop-up reads "Video Mode..." again rather than a mode it does not have.
    if (!std::exchange(m_headingTakenForMenu, false) || !m_vrMenu)
        return;
    // The test above has already cleared the flag, so a second close, or one after a real choice,
    // does not get this far.
    m_vrMenu->restoreHeading();
    Q_EMIT displayChanged();
}

bool MediaItemViewCtr::isCanShowChapter() const
{
    return m_item && m_item->isDVDTitle() && m_item->children().size() >= 2;
}

// Builds new rows for the chapters on each call and returns them without keeping them. The child
// items themselves are changed: format, streams and titles are overwritten with values taken from
// this row.
QList<MediaItemViewCtrPtr> MediaItemViewCtr::showChapters()
{
    QList<MediaItemViewCtrPtr> rows;
    if (!isCanShowChapter())
        return rows;
    const QString extension = OutputTitle::extensionOf(m_item->dstName());
    const IM_MediaItemList &children = m_item->children();
    for (qsizetype i = 0; i < children.size(); ++i) {
        const IM_MediaItemPtr &child = children.at(i);
        if (!child)
            continue;
        // The chapter is converted like its title: same format, record and chosen streams.
        child->setFormatId(m_item->formatId());
        child->setEncodeParam(m_item->encodeParam());
        MediaInfo &info = child->mediaInfo();
        const MediaInfo &parent = m_item->mediaInfo();
        // The stream and VR choices are kept in the media info, so they are copied apart from the
        // encode record.
        info.currentVideoStreamId = parent.currentVideoStreamId;
        info.vrProjection = parent.vrProjection;
        info.vrStereoLayout = parent.vrStereoLayout;
        child->setIndexOfSelectedAudioStream(m_item->indexOfSelectedAudioStream());
        child->setIndexOfSelectedSubtitle(m_item->indexOfSelectedSubtitle());

        // Numbers follow the position in the list, from zero and padded to two digits: the first
        // child gets "_Chapter_00", the eleventh "_Chapter_10". A null child leaves a gap. arg()
        // works on the literal before it is joined, so a "%1" inside the title stays untouched.
        QString title = m_item->dstTitle() + QStringLiteral("_Chapter_%1").arg(i, 2, 10, QLatin1Char('0'));
        if (m_delegate) {
            // An empty answer keeps the title as built. The file name below is made after this, so
            // that it follows the title finally used.
            if (const std::optional<QString> unused = m_delegate->getUnUsedName(title))
                title = *unused;
        }
        child->setDstTitle(title);
        // Without an extension the name is the bare title, so no trailing dot is left behind.
        child->setDstName(extension.isEmpty() ? title : title + QLatin1Char('.') + extension);

        auto row = MediaItemViewCtr::create(child);
        row->setDelegate(m_delegate);
        rows.append(row);
    }
    return rows;
}

QImage MediaItemViewCtr::composeThumbnail(const QImage &picture, const QSize &size)
{
    // Called from a pool thread, so it works on QImage alone; a QPixmap would be tied to the GUI
    // thread.
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    if (picture.isNull() || size.isEmpty())
        return canvas;
    // The whole picture is fitted and centred on black. A 1920x1080 picture in a 160x120 canvas
    // becomes 160x90 and is drawn at y = (120 - 90) / 2 = 15.
    const QImage scaled = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawImage(QPoint((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2), scaled);
    return canvas;
}

QImage MediaItemViewCtr::tagPicture()
{
    const QString path = m_item ? m_item->id3Info().picturePath : QString();
    // The tag's picture file, composed like a thumbnail; read once per path, as the fill runs on every
    // redraw.
    if (path != m_tagPicturePath) {
        // Noted before the load starts, so that redraws in the meantime do not queue the same file
        // again, and pictureComposed can tell a late result of an earlier path from the current
        // one.
        m_tagPicturePath = path;
        m_tagPicture = QImage();
        if (!path.isEmpty())
            composeLater(path, Picture::Tag);
    }
    // Null until the load has ended; the displayChanged sent by pictureComposed then leads to a
    // new call that returns the picture.
    return m_tagPicture;
}

void MediaItemViewCtr::composeLater(const QString &path, Picture kind)
{
    // Counts loads under way. It comes down in pictureComposed, or at the end of this method when
    // the queue does not take the work, since no result will arrive then.
    ++m_pendingPictures;
    // Decoding and scaling a picture takes milliseconds per row: with hundreds of rows arriving at
    // once that would hold the event loop, so it runs on the pool and only the result comes back.
    const QPointer<MediaItemViewCtr> self(this);
    const bool queued = GlobalQueue::async([self, path, kind] {
        // A picture of the thumbnail cache, or the one chosen for the tag (the person's, never set aside):
        // only a regular file is read, as a FIFO would hold the thread.
        const QImage file = OwnImage::readOwnOrChosen(path);
        // A file that cannot be read still sends a null image back, because the count has to come
        // down and a failed tag picture has to fall back to the thumbnail file.
        QImage composed = file.isNull() ? QImage() : composeThumbnail(file, kThumbnailSize);
        // The row is looked at only after the return to the main thread; the pool thread merely
        // carries the guarded pointer, which is null by then if the row was deleted.
        dispatchOnMainThread([self, path, kind, composed = std::move(composed)] {
            if (self)
                self->pictureComposed(path, kind, composed);
        });
    });
    if (!queued)
        --m_pendingPictures;
}

void MediaItemViewCtr::pictureComposed(const QString &path, Picture kind, const QImage &composed)
{
    // Comes before the early returns, so that a result which is thrown away still ends its load.
    --m_pendingPictures;
    if (kind == Picture::Tag) {
        // A later tag picture replaced this one while it was read: that one's result counts.
        if (path != m_tagPicturePath)
            return;
        m_tagPicture = composed;
        // A tag picture that does not load leaves the thumbnail file to show.
        if (composed.isNull() && !m_thumbnailPath.isEmpty() && m_thumbnailPath == m_composedThumbnailPath)
            composeLater(m_thumbnailPath, Picture::ThumbnailFile);
    } else {
        // A path replaced in the meantime, an unreadable file or a missing item leaves the item's
        // present picture as it is.
        if (path != m_thumbnailPath || composed.isNull() || !m_item)
            return;
        m_item->setImage(composed);
        m_item->setThumbnailPath(path);
    }
    if (!composed.isNull())
        Q_EMIT displayChanged();
}

// Picks the first picture there is: the cover set in the metadata window, the tag's picture, the
// item's own image, and last an illustration by name. One field of the result is filled and the
// other left empty. Calling it may also start loads, whose results show on a later call.
MediaItemViewCtr::Thumbnail MediaItemViewCtr::thumbnail()
{
    static const QString videoIllustration = QStringLiteral("illustration-65_");
    static const QString audioIllustration = QStringLiteral("illustration-63_");
    if (!m_item)
        return {{}, videoIllustration};
    if (!m_coverPicture.isNull())
        return {m_coverPicture, {}};

    // Must run before the block below, which tests m_tagPicturePath, as this call is what brings
    // that path up to date.
    const QImage tag = tagPicture();
    // A thumbnail file the owner handed over is composed once into the item's picture (unless the
    // tag names its own picture).
    if (!m_thumbnailPath.isEmpty() && m_thumbnailPath != m_composedThumbnailPath) {
        // Recorded even when the tag has a picture of its own and the file is not loaded.
        // pictureComposed relies on this match to load the file after all if the tag's picture
        // turns out to be unreadable.
        m_composedThumbnailPath = m_thumbnailPath;
        if (m_tagPicturePath.isEmpty())
            composeLater(m_thumbnailPath, Picture::ThumbnailFile);
    }
    if (!tag.isNull()) {
        // The item's thumbnail path is kept in step with the picture actually shown.
        m_item->setThumbnailPath(m_tagPicturePath);
        return {tag, {}};
    }
    const QImage image = m_item->image();
    if (!image.isNull())
        return {image, {}};
    return {{}, m_item->hasVideo() ? videoIllustration : audioIllustration};
}

bool MediaItemViewCtr::metaDataInfoCtrlShowNameDidChanged(const QString &name)
{
    if (!m_delegate || !m_item)
        return false;
    QString title = name;
    // For example, "Part 1: Dawn" becomes "Part 1- Dawn".
    title.replace(QLatin1Char(':'), QLatin1Char('-'));
    if (m_item->isDVDTitle() || m_item->isDVDChapter()) {
        if (const std::optional<QString> unused = m_delegate->getUnUsedTitleForMediaItemViewCtr(title, *this))
            title = *unused;
    }
    // Only a plain true counts here. An empty answer is treated as a refusal, unlike in
    // endTitleEditing, where the row would then set the title itself.
    if (m_delegate->mediaitemDidChangeDisplayName(*this, title) != true)
        return false;
    Q_EMIT displayChanged();
    return true;
}

void MediaItemViewCtr::metaDataInfoCtrlId3PictureDidChanged(const QImage &picture)
{
    // Takes first place in thumbnail(); a null image gives that place back to the tag's picture
    // and the item's own.
    m_coverPicture = picture;
    Q_EMIT displayChanged();
}

// --- Audio tracks and subtitles --------------------------------------------------------------------

// Hands the end of the row's subtitle-file loads to the row. The loader forgets it when the row (its
// owner) goes away in the middle of a load.
class MediaItemViewCtr::SubtitleFileLoad : public ZQMediaLoaderDelegate
{
public:
    explicit SubtitleFileLoad(MediaItemViewCtr &row)
        : m_row(row)
    {
    }
    void mediaLoaderDidEndLoad(ZQMediaLoader &, const QVariantMap &userInfo) override
    {
        m_row.subtitleFilesDidLoad(ZQMediaLoader::loadedItems(userInfo));
    }

private:
    // A plain reference is enough, as the row owns this object and so outlives it.
    MediaItemViewCtr &m_row;
};

bool MediaItemViewCtr::keepsSeveralTracks() const
{
    // Merging rules out several tracks whatever the format supports, so choices in a merged row
    // are made as for a single-track format.
    return m_item && m_item->formatSupportMultiTrack() && !m_isMerge;
}

void MediaItemViewCtr::initTrackChoices()
{
    if (!m_item)
        return;
    m_audioTracks.rebuild(*m_item, m_item->formatSupportMultiTrack(), m_isMerge);
    // The call returns the subtitle files that still have to be read. The lists are announced
    // right away without them, and subtitleFilesDidLoad announces them again once the files are
    // in.
    const QStringList files = m_subtitleTracks.init(*m_item, m_item->formatSupportMultiTrack(), m_isMerge);
    // Requests of the shared loader run one after another, so this load simply queues behind any
    // load in progress.
    if (!files.isEmpty())
        loadSubtitleFiles(files);
    Q_EMIT tracksChanged();
}

void MediaItemViewCtr::rebuildAudioTracks()
{
    if (!m_item)
        return;
    m_audioTracks.rebuild(*m_item, m_item->formatSupportMultiTrack(), m_isMerge);
    // A rebuilt list can change what gets converted, so a finished row is offered for reset here,
    // which the first set-up in initTrackChoices does not do.
    if (m_delegate)
        m_delegate->mediaItemWillResetWhenFinish(*this);
    Q_EMIT tracksChanged();
}

void MediaItemViewCtr::selectAudioTrack(int tag, int state)
{
    if (!m_item || m_isConvertOrBurn)
        return;
    m_audioTracks.select(*m_item, tag, state, keepsSeveralTracks());
    if (m_delegate) {
        m_delegate->mediaItemWillResetWhenFinish(*this);
        m_delegate->mediaItemTrackDidChange(*this);
    }
    Q_EMIT tracksChanged();
}

void MediaItemViewCtr::clickChangeAudio(int tag)
{
    // Choosing the stream already in use is no change, so it does not cost a finished row its
    // state.
    if (!m_item || m_isConvertOrBurn || tag == m_item->indexOfSelectedAudioStream())
        return;
    m_item->setIndexOfSelectedAudioStream(tag);
    if (m_delegate)
        m_delegate->mediaItemWillResetWhenFinish(*this);
    Q_EMIT tracksChanged();
}

void MediaItemViewCtr::selectNoSubtitle()
{
    // The track list returns whether anything changed, so clicking the choice already set does not
    // reset a finished row or recheck the copying.
    if (m_item && !m_isConvertOrBurn && m_subtitleTracks.selectNoSubtitle(*m_item))
        subtitleRadioDidChange();
}

void MediaItemViewCtr::selectKeepAllSubtitle()
{
    if (m_item && !m_isConvertOrBurn && m_subtitleTracks.selectKeepAllSubtitle(*m_item))
        subtitleRadioDidChange();
}

void MediaItemViewCtr::subtitleRadioDidChange()
{
    reevaluateLossless();
    if (m_delegate) {
        m_delegate->mediaItemWillResetWhenFinish(*this);
        m_delegate->mediaItemTrackDidChange(*this);
    }
    Q_EMIT tracksChanged();
}

void MediaItemViewCtr::selectSubtitleRow(int row)
{
    // Qt's views and combo boxes use -1 for no current row, and that must not reach the track
    // list.
    if (!m_item || m_isConvertOrBurn || row < 0)
        return;
    bool changedSelection = false;
    m_subtitleTracks.selectRow(*m_item, row,
                               SubtitleDefaultEncoding::readerEncodingName(SubtitleDefaultEncoding::current()),
                               &changedSelection);
    // The reset is asked for only when selectRow reports a changed selection, while
    // mediaItemTrackDidChange goes out in either case.
    if (changedSelection && m_delegate)
        m_delegate->mediaItemWillResetWhenFinish(*this);
    if (m_delegate)
        m_delegate->mediaItemTrackDidChange(*this);
    reevaluateLossless();
    Q_EMIT tracksChanged();
}

void MediaItemViewCtr::refreshSubtitleChoice()
{
    if (m_item && m_isInitSubtitle)
        m_subtitleTracks.refresh(*m_item, m_item->formatSupportMultiTrack(), m_isMerge);
}

void MediaItemViewCtr::setExportSubtitleChecked(bool checked)
{
    if (m_exportSubtitle == checked || m_isConvertOrBurn)
        return;
    m_exportSubtitle = checked;
    if (m_delegate)
        m_delegate->mediaItemWillResetWhenFinish(*this);
    Q_EMIT tracksChanged();
}

void MediaItemViewCtr::addExternalSubtitle()
{
    if (!m_item)
        return;
    m_subtitleTracks.setAutoLoad(false);
    // Lists the subtitle paths the item has without an entry for them. If there are none, nothing
    // needs reading and the list is just refreshed.
    const QStringList missing = RowSubtitles::pathsWithoutEntry(*m_item);
    if (missing.isEmpty()) {
        m_subtitleTracks.refresh(*m_item, m_item->formatSupportMultiTrack(), m_isMerge);
        Q_EMIT tracksChanged();
        return;
    }
    // With no room left nothing is loaded and all the missing files are reported as left out. With
    // some room they are all loaded, even if too many, and subtitleFilesDidLoad reports those that
    // were not taken.
    const int room = MediaInfo::kMaxExternalSubtitles - m_item->mediaInfo().externalSubtitleCount();
    if (room <= 0) {
        Q_EMIT externalSubtitleCapacityReached(int(missing.size()), MediaInfo::kMaxExternalSubtitles);
        return;
    }
    loadSubtitleFiles(missing);
}

void MediaItemViewCtr::loadSubTitleDidChange()
{
    if (m_delegate)
        m_delegate->mediaItemDidChangeSubtitle(*this);
    // An external subtitle counts as an edit of the row; the last test avoids a needless redraw
    // when the row is already marked.
    if (m_item && m_item->useExternalSubtitle() && !m_hasEdited)
        setHasEdited();
    if (m_item)
        m_subtitleTracks.refresh(*m_item, m_item->formatSupportMultiTrack(), m_isMerge);
    Q_EMIT tracksChanged();
}

void MediaItemViewCtr::subtitleFilesDidLoad(const IM_MediaItemList &items)
{
    // The load ends some time after it was asked for, and the row may have lost its item by then.
    if (!m_item)
        return;
    const int notTaken = m_subtitleTracks.didEndLoad(*m_item, items, m_item->formatSupportMultiTrack(), m_isMerge);
    // Sent before the capacity signal, so that the list already shows the files that were taken
    // when the user is told about the rest.
    Q_EMIT tracksChanged();
    if (notTaken > 0)
        Q_EMIT externalSubtitleCapacityReached(notTaken, MediaInfo::kMaxExternalSubtitles);
}

void MediaItemViewCtr::loadSubtitleFiles(const QStringList &paths)
{
    // One receiver serves all loads of the row. The loader is given a bare pointer to it, so it is
    // kept in a member and not made for the single call.
    if (!m_subtitleLoad)
        m_subtitleLoad = std::make_unique<SubtitleFileLoad>(*this);
    ZQMediaLoader::defaultMediaLoader().loadFiles(paths, ZQMediaLoader::LoadSubtitleFiles, m_subtitleLoad.get());
}

// Needs an item, which is used here without a test; both callers have checked for one before they
// get here.
void MediaItemViewCtr::reevaluateLossless()
{
    const bool lossless = Extended::isMediaItemLossless(*m_item);
    // An item with several tracks never gets the mark from here, even when it counts as lossless.
    // Setting the flag also changes the sizes in details(), which reads it as the hardware mode.
    setIsSmartCovert(m_item->mediaInfo().multiTrack ? false : lossless);
}
