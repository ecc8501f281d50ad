/*
 * Puts one effect player behind the preview's controls and turns its reports into signals and
 * delegate messages. resetMediaItem hands over an item and marks it as loading; until
 * playerDidStartPlay clears that mark, seeks do not reach the player, its progress reports are
 * dropped, and previous and next do nothing. Progress then flows back through
 * playerViewChangedProgressTime. Times are seconds inside and towards the delegate, but
 * milliseconds in the progress signal and the bars' positions. initPlayer has to succeed before an
 * item can be set.
 */
#include "PlayerViewController.h"

#include "CommonFunUI.h"
#include "IM_EffectPlayer.h"
#include "IM_Logger.h"
#include "IM_MediaItemExtended.h"
#include "PlayerViewControllerDelegate.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

PlayerViewController::PlayerViewController(QObject *parent)
    : QObject(parent)
{
}

PlayerViewController::~PlayerViewController()
{
    // The player's delegates are cleared before the owner goes, so no report reaches a controller
    // that is being destroyed. m_player is a QPointer and turns null on its own if the owner
    // deletes the player.
    if (m_player) {
        m_player->setDelegate(nullptr);
        m_player->setEffectDelegate(nullptr);
        if (m_player->mediaItem())
            m_player->setMediaItem(nullptr);
    }
    m_owner.reset();
}

bool PlayerViewController::initPlayer(IM_EffectPlayer *player, std::unique_ptr<QObject> owner, bool trim)
{
    // A refused call returns with owner still in the parameter, so the object it holds is
    // destroyed; the caller must not rely on that player afterwards.
    if (m_player || !player) {
        IM_Logger::error(QStringLiteral("%1 effectPlayer has init!").arg(QLatin1String(Q_FUNC_INFO)));
        return false;
    }
    m_owner = std::move(owner);
    m_player = player;
    m_isTrim = trim;
    m_player->setDelegate(this);
    m_player->setEffectDelegate(this);
    m_player->setRepeatPlayMode(false);
    m_player->setSilentMode(false);
    m_player->setBDisplay3DEffect(false);
    return true;
}

void PlayerViewController::resetMediaItem(const IM_MediaItemPtr &item)
{
    if (!item || !m_player) {
        IM_Logger::error(QStringLiteral("%1 effectPlayer not init or Param error!").arg(QLatin1String(Q_FUNC_INFO)));
        return;
    }
    // Both marks are set before the player gets the item. If they were set after it, a start
    // report sent from within setMediaItem would be overwritten and the item would count as
    // loading for good.
    m_isResetOption = false;
    m_isLoadingMedia = true;
    m_item = item;
    m_player->setMediaItem(item);
    m_player->setDecodeVideo(item->hasVideo(), true);
    m_player->setTrimsPlayMode(true);
    m_player->setRepeatPlayMode(false);
    const double len = m_player->trimsPlayMode() ? item->trimLength() : item->length();
    Q_EMIT progressChanged(qint64(currentTime() * 1000), qint64(len * 1000));
    m_coverImage = coverImageForItem(*item, m_fallbackCover);
    Q_EMIT coverChanged(m_coverImage);
    Q_EMIT stateChanged();
}

QImage PlayerViewController::coverImageForItem(IM_MediaItem &item, const QImage &fallback)
{
    if (item.hasVideo())
        return {};
    constexpr QSize kCover(120, 120);
    QImage picture = Extended::getImageWithMediaItemAndSize(item, kCover);
    if (picture.isNull())
        picture = fallback;
    if (picture.isNull())
        return {};
    // A picture far from the cover's size would crowd or vanish in the panel.
    const QSize size = picture.size();
    // The limits are 150 to 300 wide and 120 to 240 high. A 320 x 180 picture is squeezed to 120 x
    // 120 whatever its proportions, a 200 x 150 one is kept.
    if (size.height() > 240 || size.width() > 300 || size.width() < 150 || size.height() < 120)
        picture = picture.scaled(kCover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

bool PlayerViewController::backgroundViewWillExitFullScreenToPausePlayer()
{
    if (!m_player || !m_player->isPlay())
        return false;
    m_player->pause();
    Q_EMIT stateChanged();
    return true;
}

void PlayerViewController::backgroundViewToResumePlayerAfterExitFullScreenMode()
{
    // Any paused player is resumed, whoever paused it, so the caller should come here only when
    // the call before the move returned true.
    if (!m_player || !m_item || !m_player->isPause())
        return;
    m_player->resume();
    Q_EMIT stateChanged();
}

void PlayerViewController::resetMediaItemArray(const IM_MediaItemList &items)
{
    m_items = items;
    Q_EMIT stateChanged();
}

void PlayerViewController::stopAndClear()
{
    // m_item is emptied before the player stops, so code that runs during the stop sees no shown
    // item; the local pointer keeps the item alive until the method returns.
    const IM_MediaItemPtr item = std::exchange(m_item, nullptr);
    if (m_player) {
        m_player->stop();
        m_player->setMediaItem(nullptr);
    }
    Q_EMIT stateChanged();
}

void PlayerViewController::updateTrimsInfo()
{
    if (!m_player || !m_item)
        return;
    m_player->updateTrimsInfo();
    const double len = m_player->trimsPlayMode() ? m_item->trimLength() : m_item->length();
    Q_EMIT progressChanged(qint64(currentTime() * 1000), qint64(len * 1000));
}

double PlayerViewController::currentTime() const
{
    if (!m_player)
        return 0;
    return m_player->trimsPlayMode() ? m_player->virtualProgressTime() : m_player->realProgressTime();
}

void PlayerViewController::playOrPause()
{
    if (!m_player || !m_item)
        return;
    if (m_player->isPlay()) {
        m_player->pause();
    } else if (m_player->isStop()) {
        m_player->play();
    } else {
        if (m_hasDoFrame) {
            // A frame step moved the picture without moving the play position: continue from the
            // frame on screen. On time, not on a key frame: with key frames seconds apart that would
            // start the play seconds away from the picture.
            if (m_player->trimsPlayMode())
                m_player->seekVirtualPlayTime(m_player->virtualProgressTime());
            else
                m_player->seekRealPlayTime(m_player->realProgressTime());
            m_hasDoFrame = false;
        }
        m_player->resume();
    }
    Q_EMIT stateChanged();
}

void PlayerViewController::frameSeek(bool forward)
{
    if (!m_player || !m_item || !m_item->hasVideo())
        return;
    // An owner that answers true has done the step itself: the player is neither paused here nor
    // marked as stepped, so this step causes no seek on the next resume.
    if (m_delegate && m_delegate->playerViewCtrlStepFrame(*this, forward ? 1 : -1))
        return;
    // Only the pause branch of playOrPause runs here. The mark set after it makes the next resume
    // seek to the time of the frame on screen.
    if (m_player->isPlay())
        playOrPause();
    m_hasDoFrame = true;
    if (forward)
        m_player->forward();
    else
        m_player->backwark();
}

int PlayerViewController::indexOfShownItem() const
{
    // Items are compared as pointers, so an equal copy is not found, and of an item listed twice
    // the first place counts.
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i) == m_item)
            return i;
    }
    return -1;
}

void PlayerViewController::back()
{
    if (m_isLoadingMedia || m_items.size() < 2)
        return;
    const int index = indexOfShownItem();
    // Both the first item (0) and an item not in the list (-1) lead to the last one, so the list
    // wraps around.
    changeMediaItem(index <= 0 ? m_items.last() : m_items.at(index - 1));
}

void PlayerViewController::next()
{
    if (m_isLoadingMedia || m_items.size() < 2)
        return;
    const int index = indexOfShownItem();
    changeMediaItem(index < 0 || index + 1 >= m_items.size() ? m_items.first() : m_items.at(index + 1));
}

void PlayerViewController::changeMediaItem(const IM_MediaItemPtr &item)
{
    if (!m_delegate)
        return;
    // No item is set here. A true answer only locks the controls, which stay locked until a start
    // report arrives in playerDidStartPlay; false is logged, and no answer passes silently.
    const std::optional<bool> answer = m_delegate->playerViewCtrlChangedMediaItem(*this, item);
    if (!answer)
        return;
    if (*answer) {
        m_controlsEnabled = false;
        Q_EMIT stateChanged();
    } else {
        IM_Logger::info(QStringLiteral("%1 Cancel changedMediaItem").arg(QLatin1String(Q_FUNC_INFO)));
    }
}

void PlayerViewController::seek(double seconds, bool autoPlay)
{
    if (!m_player || !m_item)
        return;
    seconds = std::max(0.0, seconds);
    // During loading the player gets neither the seek nor the play, but the bars and the delegate
    // are still told the requested time.
    if (!m_isLoadingMedia) {
        if (m_player->trimsPlayMode())
            m_player->seekVirtualPlayTime(seconds);
        else
            m_player->seekRealPlayTime(seconds);
        if (autoPlay)
            m_player->play();
    }
    playerViewChangedProgressTime(seconds);
}

void PlayerViewController::stop()
{
    if (m_player)
        m_player->stop();
    Q_EMIT stateChanged();
}

double PlayerViewController::length() const
{
    if (!m_player || !m_item)
        return 0;
    return m_player->trimsPlayMode() ? m_player->virtualLength() : m_player->length();
}

bool PlayerViewController::isPlay() const
{
    return m_player && m_player->isPlay();
}
bool PlayerViewController::isStop() const
{
    return m_player && m_player->isStop();
}
bool PlayerViewController::isPause() const
{
    return m_player && m_player->isPause();
}

bool PlayerViewController::isBurn() const
{
    return m_item && m_item->value(QStringLiteral("IsBurn")).toBool();
}

void PlayerViewController::changePosValue(qint64 position)
{
    // With a length of 5 s, position 7500 seeks to 5.0 and -200 to 0. Without a player or an item
    // the length is 0, and seek then returns at once.
    seek(std::clamp(double(position) / 1000.0, 0.0, length()), false);
}

void PlayerViewController::dragStateChanged(bool dragging, qint64 position)
{
    if (!m_player)
        return;
    if (dragging) {
        m_player->setSeeking(true);
        // The mark is set only when the drag itself paused the player, and repeated drag reports
        // leave it set. Letting go therefore resumes a player that was playing and leaves a paused
        // one paused.
        if (m_player->isPlay()) {
            m_player->pause();
            m_isPauseSeek = true;
        }
    } else {
        // The drag's seeks went to key frames, for speed: where it ends, the picture at the time let
        // go of is shown (with key frames seconds apart the last key frame can be far from it).
        m_player->setSeeking(false);
        changePosValue(position);
        if (m_isPauseSeek)
            m_player->resume();
        m_isPauseSeek = false;
    }
    Q_EMIT stateChanged();
}

void PlayerViewController::playerViewChangedProgressTime(double seconds)
{
    Q_EMIT progressChanged(qint64(seconds * 1000), qint64(length() * 1000));
    if (m_delegate)
        m_delegate->playerViewCtrlChangedProgressTime(*this, seconds);
}

void PlayerViewController::playerDidStartPlay(IM_EffectPlayer &player)
{
    if (&player != m_player)
        return;
    // The state is updated before the signal, so that a slot asking isLoadingMedia or
    // controlsEnabled gets the new answer.
    m_isLoadingMedia = false;
    m_controlsEnabled = true;
    Q_EMIT stateChanged();
    if (m_delegate)
        m_delegate->playerViewCtrlDidStartPlay(*this);
}

void PlayerViewController::playerDidChangedProgress(IM_EffectPlayer &player)
{
    if (&player != m_player || m_isLoadingMedia)
        return;
    // The strip is announced once per item: resetMediaItem clears the mark, and the first report
    // after the start sets it.
    if (!m_isResetOption) {
        m_isResetOption = true;
        Q_EMIT stripShouldShow();
    }
    playerViewChangedProgressTime(currentTime());
}

void PlayerViewController::playerDidStop(IM_EffectPlayer &player)
{
    if (&player != m_player)
        return;
    // Play and pause again silently so that a frame stays on screen after the end.
    m_player->setSilentMode(true);
    if (m_player->mediaItem()) {
        m_player->play();
        m_player->pause();
    }
    m_player->setSilentMode(false);
    Q_EMIT stateChanged();
}

// --- Snapshots ---------------------------------------------------------------------------------------

QString PlayerViewController::snapshotFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString fallback = QFileInfo(pictures + QStringLiteral("/Pelliqo/Vantiqa")).absoluteFilePath();
    const QString kept = CommonFunUI::dirForPreferencesKey(QStringLiteral("SnapFolderPath"));
    if (kept.isEmpty())
        return fallback;
    // Only a kept folder must exist and be writable; the fallback is returned unchecked, and
    // snapshot makes it when needed.
    const QFileInfo info(kept);
    if (!info.isDir() || !info.isWritable())
        return fallback;
    return info.absoluteFilePath();
}

QString PlayerViewController::getSnapshotName(const QString &folder, const QString &name, const QString &suffix,
                                              int maxNumber)
{
    QString base = folder.isEmpty() ? QStringLiteral("/") : folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString stem = name.isEmpty() ? QStringLiteral("snapshot") : name;
    // Numbers are tried in order and padded to five digits: clip_00000.jpg, then clip_00001.jpg. A
    // gap left by a deleted file is thus filled first. With maxNumber below 0 the loop does not
    // run and the result is empty.
    for (int n = 0; n <= maxNumber; ++n) {
        const QString candidate
            = QStringLiteral("%1%2_%3%4").arg(base, stem).arg(n, 5, 10, QLatin1Char('0')).arg(suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

QString PlayerViewController::snapshot()
{
    if (!m_player || !m_item)
        return {};
    const QString folder = snapshotFolder();
    // Made with the user's default permissions: snapshots are private pictures like any other.
    if (!QDir().mkpath(folder))
        return {};
    // completeBaseName cuts only the last suffix: clip.part1.mp4 gives clip.part1_00000.jpg.
    const QString path
        = getSnapshotName(folder, QFileInfo(m_item->dstName()).completeBaseName(), QStringLiteral(".jpg"));
    if (path.isEmpty()) {
        IM_Logger::error(QStringLiteral("%1 no free snapshot name in %2").arg(QLatin1String(Q_FUNC_INFO), folder));
        return {};
    }
    return m_player->snapToFile(path, 1) ? path : QString();
}
