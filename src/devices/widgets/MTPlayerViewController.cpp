/*
 * Runs a clip preview: it builds the control bar and the player, then turns button clicks, slider
 * drags and player callbacks into player calls and refreshed controls. A clip goes through
 * playMediaItem or moveInList to loadMediaItem, which raises m_isLoadingMedia and starts the
 * player; playerDidStartPlay lowers the flag and enables the controls. When the player stops by
 * itself, playerDidStop either moves on in the list or calls finishPlayback. The sync methods work
 * out the buttons, slider and times from the player, m_isLoadingMedia and m_active, so the flags
 * must be set before they are called.
 */
#include "MTPlayerViewController.h"

#include "BundleImages.h"
#include "DevicesWidgetsAccessibility.h"
#include "EffectPlayerHost.h"
#include "IM_Logger.h"
#include "ImageBackgroundView.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MTPlaySliderBar.h"
#include "MTPlayerView.h"
#include "MTPlayerViewControllerDelegate.h"
#include "MTTransportButton.h"
#include "MediaProbe.h"
#include "ThemeColor.h"
#include "TimeString.h"
#include "tagEncodeParamEx.h"

#include <QFileInfo>
#include <QLabel>

#include <algorithm>
#include <array>

namespace {

// Holds the factory for the whole process. It starts empty, and createPlayer takes an empty
// factory as the sign to build the real player.
MTPlayerViewController::EngineFactory &previewEngineFactory()
{
    static MTPlayerViewController::EngineFactory factory;
    return factory;
}

constexpr int BarWidth = 520;
constexpr int BarHeight = 80;
// The button names "Back 5 Seconds" and "Forward 5 Seconds" spell this number out, so they have to
// change with it.
constexpr double StepSeconds = 5.0;
const QString ZeroTime = QStringLiteral("00:00:00");

// The name is a localization key, used for both the accessible name and the tooltip because the
// button shows a symbol and no text. The parent owns the button.
MTTransportButton *makePreviewButton(QWidget *parent, MTTransportButton::Symbol symbol, const QString &name, QSize size)
{
    auto *button = new MTTransportButton(symbol, parent);
    button->setAccessibleName(Localizer::string(name));
    button->setToolTip(Localizer::string(name));
    button->setTextColor(ThemeColor::commonTextColor());
    button->resize(size);
    return button;
}

} // namespace

// The order matters: the player takes its starting size from the view, and resetData touches every
// control, so both need buildControls first. resetData also turns moving on to the next clip on,
// which is switched off again here until a clip is handed over.
MTPlayerViewController::MTPlayerViewController(QObject *parent)
    : QObject(parent)
{
    DevicesWidgetsAccessibility::install();
    m_view = new MTPlayerView;
    m_view->resize(640, 400);
    buildControls();
    createPlayer();
    resetData();
    m_needPlayNext = false;
}

MTPlayerViewController::~MTPlayerViewController()
{
    // Both delegates are cleared before anything is torn down, so neither the player nor the
    // slider can call back into a half-destroyed controller. The host goes before the view it was
    // given.
    if (m_player)
        m_player->setDelegate(nullptr);
    if (m_viewPlaySlider)
        m_viewPlaySlider->setDelegate(nullptr);
    m_host.reset();
    m_ownedPlayer.reset();
    delete m_view; // null when the owner's window already took it down
}

void MTPlayerViewController::setEngineFactoryForTesting(EngineFactory factory)
{
    previewEngineFactory() = std::move(factory);
}

QWidget *MTPlayerViewController::view() const
{
    return m_view;
}

MTPlayerView *MTPlayerViewController::playerView() const
{
    return m_view;
}

MGHoverButton *MTPlayerViewController::playOrPauseButton() const
{
    return m_btnPlayOrPause;
}

MGHoverButton *MTPlayerViewController::nextButton() const
{
    return m_btnPlayNext;
}

MGHoverButton *MTPlayerViewController::previousButton() const
{
    return m_btnPlayPre;
}

MGHoverButton *MTPlayerViewController::forwardSeekButton() const
{
    return m_btnForwardSeek;
}

MGHoverButton *MTPlayerViewController::backSeekButton() const
{
    return m_btnPrevSeek;
}

MGHoverButton *MTPlayerViewController::closeButton() const
{
    return m_closeButton;
}

MTPlaySliderBar *MTPlayerViewController::slider() const
{
    return m_viewPlaySlider;
}

QLabel *MTPlayerViewController::playTimeField() const
{
    return m_txtPlayTime;
}

QLabel *MTPlayerViewController::remainedTimeField() const
{
    return m_txtRemainedTime;
}

void MTPlayerViewController::buildControls()
{
    m_playCtrView = new ImageBackgroundView(m_view);
    m_playCtrView->setObjectName(QStringLiteral("PlayControlBar"));
    const QImage barImage = BundleImages::imageNamed(QStringLiteral("PlayControlBG"));
    // Without the bar image the bar is filled with black at alpha 170 of 255, about two thirds
    // opaque, so the picture still shows through.
    if (!barImage.isNull())
        m_playCtrView->setBackgroundImage(barImage);
    else
        m_playCtrView->setBackgroundColor(QColor(0, 0, 0, 170));
    m_playCtrView->resize(BarWidth, BarHeight);

    m_closeButton = makePreviewButton(m_view, MTTransportButton::Symbol::Close, QStringLiteral("Close"), QSize(30, 30));
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { close(); });

    QWidget *bar = m_playCtrView;
    m_btnPlayPre
        = makePreviewButton(bar, MTTransportButton::Symbol::Previous, QStringLiteral("Previous"), QSize(30, 30));
    m_btnPrevSeek
        = makePreviewButton(bar, MTTransportButton::Symbol::BackStep, QStringLiteral("Back 5 Seconds"), QSize(30, 30));
    m_btnPlayOrPause = makePreviewButton(bar, MTTransportButton::Symbol::Play, QStringLiteral("Play"), QSize(36, 36));
    m_btnForwardSeek = makePreviewButton(bar, MTTransportButton::Symbol::ForwardStep,
                                         QStringLiteral("Forward 5 Seconds"), QSize(30, 30));
    m_btnPlayNext = makePreviewButton(bar, MTTransportButton::Symbol::Next, QStringLiteral("Next"), QSize(30, 30));
    connect(m_btnPlayPre, &QAbstractButton::clicked, this, [this] { playPrevMeida(); });
    connect(m_btnPrevSeek, &QAbstractButton::clicked, this, [this] { clickPriviousFrameBtn(); });
    connect(m_btnPlayOrPause, &QAbstractButton::clicked, this, [this] { clickPlayOrPauseBtn(); });
    connect(m_btnForwardSeek, &QAbstractButton::clicked, this, [this] { clickForwardFrameBtn(); });
    connect(m_btnPlayNext, &QAbstractButton::clicked, this, [this] { playNextMedia(); });

    m_viewPlaySlider = new MTPlaySliderBar(QRect(0, 0, 300, 16), bar);
    m_viewPlaySlider->setAccessibleName(Localizer::string(QStringLiteral("Position")));
    m_viewPlaySlider->setSliderLeftDistance(10);
    m_viewPlaySlider->setSliderRightDistance(10);
    m_viewPlaySlider->setPlayedSectionImage(BundleImages::imageNamed(QStringLiteral("play_played_bkg")));
    m_viewPlaySlider->setSliderImage(BundleImages::imageNamed(QStringLiteral("play_notplayed_bkg")));
    m_viewPlaySlider->setKnobImage(BundleImages::imageNamed(QStringLiteral("play_drag_normal")));
    m_viewPlaySlider->setDelegate(this);

    m_txtPlayTime = new QLabel(ZeroTime, bar);
    m_txtRemainedTime = new QLabel(ZeroTime, bar);
    for (QLabel *field : {m_txtPlayTime.data(), m_txtRemainedTime.data()}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
        field->setPalette(palette);
        // layoutControlBar reads this left margin of 10 and the 64 by 16 size back from the
        // elapsed time label to place the whole row, so it must run after this.
        field->setGeometry(10, 0, 64, 16);
    }
    m_txtRemainedTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    layoutControlBar();
    m_view->setControls(m_playCtrView, m_closeButton);
}

// Needs all controls to exist and have their sizes. With the 520 by 80 bar the time row is at y =
// 80 - 62 + 5 = 23 from the bottom, which flipY turns into 80 - 23 - 16 = 41 from the top for a
// label 16 high.
void MTPlayerViewController::layoutControlBar()
{
    // Worked out bottom-up in the bar (y measured from its bottom edge), then turned into widget
    // coordinates with flipY.
    const int barW = m_playCtrView->width();
    const int barH = m_playCtrView->height();
    const auto flipY = [barH](int y, int h) { return barH - y - h; };

    const QRect elapsed = m_txtPlayTime->geometry();
    const int timeRowY = barH - 62 + 5;
    m_txtPlayTime->move(elapsed.x(), flipY(timeRowY, elapsed.height()));
    // The right label mirrors the left one, 2 further in: 520 - 10 - 64 - 2 = 444. The slider
    // takes what lies between, from 76 to 442, leaving a gap of 2 on each side.
    const int remainedX = barW - elapsed.x() - elapsed.width() - 2;
    m_txtRemainedTime->setGeometry(remainedX, flipY(timeRowY, m_txtRemainedTime->height()), elapsed.width(),
                                   m_txtRemainedTime->height());
    const int sliderX = elapsed.x() + elapsed.width() + 2;
    const int sliderH = m_viewPlaySlider->height();
    m_viewPlaySlider->setGeometry(sliderX, flipY(timeRowY, sliderH), remainedX - 2 - sliderX, sliderH);

    const int buttonRowY = timeRowY + 5 + m_txtRemainedTime->height();
    const std::array<MTTransportButton *, 5> row {m_btnPlayPre, m_btnPrevSeek, m_btnPlayOrPause, m_btnForwardSeek,
                                                  m_btnPlayNext};
    // Starts with the four gaps of 20 between five buttons. Four buttons of 30 and one of 36 make
    // 236, so the row starts at (520 - 236) / 2 = 142 and is centred.
    int total = 80;
    for (const MTTransportButton *b : row)
        total += b->width();
    int x = (barW - total) / 2;
    const int stepH = m_btnForwardSeek->height();
    for (MTTransportButton *b : row) {
        int y = buttonRowY;
        // The play button is taller than its neighbours; lowering its bottom edge by half the
        // difference, (36 - 30) / 2 = 3, puts all centres on one line.
        if (b == m_btnPlayOrPause)
            y -= (b->height() - stepH) / 2;
        b->move(x, flipY(y, b->height()));
        x += b->width() + 20;
    }
}

// m_player is a plain pointer to a player held by m_ownedPlayer or m_host. Only the real player
// brings a video view, and a factory may return null, so the other methods check for both.
void MTPlayerViewController::createPlayer()
{
    if (const EngineFactory &factory = previewEngineFactory()) {
        m_ownedPlayer = factory();
        m_player = m_ownedPlayer.get();
    } else {
        m_host
            = std::make_unique<EffectPlayerHost>(QRect(QPoint(0, 0), m_view->size()), m_view.data(), QRect(), nullptr);
        m_player = m_host->effectPlayer();
        m_view->setVideoView(m_host->effectPlayerView());
    }
    if (m_player)
        m_player->setDelegate(this);
}

IM_MediaItemPtr MTPlayerViewController::loadMediaWithPath(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        IM_Logger::error(QStringLiteral("loadMediaWithPath failed %1 not exist.").arg(path));
        return nullptr;
    }
    // Uses no member of the controller, which lets it run on a worker thread. A missing file, a
    // failed probe and a file without items all give null, which loadMediaItem accepts.
    const ZQMediaFileInfoPtr info = MediaProbe::probeFile(path);
    if (!info)
        return nullptr;
    // One item per program with streams; the preview plays the first.
    const IM_MediaItemList items = MediaProbe::itemsForFile(info);
    return items.isEmpty() ? nullptr : items.first();
}

void MTPlayerViewController::startLoading()
{
    // The view may already have been deleted along with the owner's window, in which case the
    // QPointer is null.
    if (m_view)
        m_view->setLoadingHidden(false);
}

void MTPlayerViewController::stopLoading()
{
    if (m_view)
        m_view->setLoadingHidden(true);
}

// Moving on is switched off before the stop, so that a stop report cannot start the next clip.
// finishPlayback is called directly instead of waiting for that report, and a later one is ignored
// because m_active is false by then.
void MTPlayerViewController::close()
{
    stopLoading();
    m_needPlayNext = false;
    stopPlayer();
    finishPlayback();
}

void MTPlayerViewController::stopPlayer()
{
    // Does nothing when the player has already stopped, as when moveInList is reached from
    // playerDidStop at the end of a clip.
    if (m_player && m_player->mediaItem() && !m_player->isStop())
        m_player->stop();
}

// Puts the controls into their state before loading and allows moving on at the end of the clip.
// It also clears m_isLoadingMedia, so loadMediaItem has to raise that flag again afterwards.
void MTPlayerViewController::resetData()
{
    for (MTTransportButton *b : {m_btnPlayOrPause.data(), m_btnPlayNext.data(), m_btnPlayPre.data(),
                                 m_btnForwardSeek.data(), m_btnPrevSeek.data()})
        b->setEnabled(false);
    m_viewPlaySlider->setValue(0);
    m_viewPlaySlider->setEnabled(false);
    m_txtPlayTime->setText(ZeroTime);
    m_txtRemainedTime->setText(ZeroTime);
    m_isLoadingMedia = false;
    m_needPlayNext = true;
}

void MTPlayerViewController::playMediaItem(const IM_MediaItemPtr &item)
{
    if (!m_player)
        return;
    if (m_player->isPlay())
        m_player->stop();
    resetData();
    // Set before loading, because loadMediaItem may give up at once and finishPlayback informs the
    // owner only while this is true.
    m_active = true;
    m_view->setPlaying(true);
    m_player->setSilentMode(false);
    m_player->setTrimsPlayMode(true);
    m_player->setDecodeVideo(true, true);
    if (QWidget *video = m_view->videoView())
        video->setGeometry(m_view->rect());
    loadMediaItem(item);
}

// The player must not be playing here: the start goes through clickPlayOrPauseBtn, which would
// pause a running player. m_isLoadingMedia stays true after the return, until the player reports a
// start or a stop.
void MTPlayerViewController::loadMediaItem(const IM_MediaItemPtr &item)
{
    m_isLoadingMedia = true;
    m_currentMediaItem = item;
    if (!item || !m_player) {
        finishPlayback();
        return;
    }
    // An item the player already holds is not set again; it is just played from the stopped state.
    if (m_player->mediaItem() != item)
        m_player->setMediaItem(item);
    const tagEncodeParamEx *param = item->encodeParam();
    // An item without encode parameters counts as having its video enabled.
    if (!item->hasVideo() || (param && param->VideoDisable)) {
        // Nothing to show: rather than leave a spinner over a black picture, go back to browsing.
        IM_Logger::error(QStringLiteral("MTPlayerViewController: %1 has no picture to preview").arg(item->mediaPath()));
        finishPlayback();
        return;
    }
    m_player->setDecodeVideo(true, true);
    startLoading();
    clickPlayOrPauseBtn();
}

void MTPlayerViewController::finishPlayback()
{
    stopLoading();
    m_isLoadingMedia = false;
    syncPlayOrPauseButton();
    syncOtherButtons();
    m_view->setPlaying(false);
    // The flag is cleared before the delegate is called, so the owner hears of each playback once,
    // even if it calls close() from within playDidStop.
    if (!std::exchange(m_active, false))
        return;
    if (m_delegate)
        m_delegate->playDidStop();
}

void MTPlayerViewController::clickPlayOrPauseBtn()
{
    if (!m_player || !m_player->mediaItem())
        return;
    // Three states are told apart: playing is paused, stopped starts with play(), and what remains
    // is a pause, which resumes.
    if (m_player->isPlay())
        m_player->pause();
    else if (m_player->isStop())
        m_player->play();
    else
        m_player->resume();
    syncPlayOrPauseButton();
}

// In a 60 second clip, a step forward from 57 gives 62, past the end, and so lands on 59, which
// leaves a second to play. A step back from 3 gives -2 and lands on 0. In a clip shorter than a
// second the first limit goes negative, so the check against 0 must come last.
void MTPlayerViewController::frameSeek(bool forward)
{
    if (!m_player || !m_player->mediaItem())
        return;
    const double length = m_player->length();
    double target = m_player->realProgressTime() + (forward ? StepSeconds : -StepSeconds);
    if (target > length)
        target = length - 1.0;
    if (target < 0)
        target = 0;
    m_player->seekRealPlayTime(target);
}

void MTPlayerViewController::clickForwardFrameBtn()
{
    frameSeek(true);
}

void MTPlayerViewController::clickPriviousFrameBtn()
{
    frameSeek(false);
}

void MTPlayerViewController::playNextMedia()
{
    moveInList(1);
}

void MTPlayerViewController::playPrevMeida()
{
    moveInList(-1);
}

void MTPlayerViewController::moveInList(int step)
{
    // A move in progress blocks another, so quick clicks do not skip clips. With fewer than two
    // clips nothing happens: a single clip that ends stays stopped, and the play button can start
    // it again.
    if (m_isLoadingMedia || m_mediaItems.size() < 2 || !m_player)
        return;
    m_isLoadingMedia = true;
    m_btnPlayPre->setEnabled(false);
    m_btnPlayNext->setEnabled(false);
    stopPlayer();
    resetData();
    // Going back empties the player first, so loadMediaItem finds a different item and sets the
    // new one in every case.
    if (step < 0)
        m_player->setMediaItem(nullptr);
    const qsizetype count = m_mediaItems.size();
    const qsizetype current = m_mediaItems.indexOf(m_currentMediaItem);
    qsizetype next;
    // A clip that is not in the list leads to the first one going forward and to the last one
    // going back. Otherwise the index wraps; adding count keeps it from going negative: of 3
    // clips, back from 0 gives (0 - 1 + 3) % 3 = 2.
    if (current < 0)
        next = step > 0 ? 0 : count - 1;
    else
        next = (current + step + count) % count;
    m_active = true;
    loadMediaItem(m_mediaItems.at(next));
}

void MTPlayerViewController::playerDidStartPlay(IM_EffectPlayer &)
{
    // Cleared first, since the sync calls below would otherwise show zero times and keep the
    // controls disabled.
    m_isLoadingMedia = false;
    stopLoading();
    m_view->setPlaying(true);
    syncPlayOrPauseButton();
    syncTimeProgress();
    syncOtherButtons();
}

void MTPlayerViewController::playerDidChangedProgress(IM_EffectPlayer &)
{
    syncTimeProgress();
}

void MTPlayerViewController::playerDidStop(IM_EffectPlayer &player)
{
    // Our own stop before loading another clip reports late, when the next clip already plays: only
    // a player that is stopped now has ended.
    if (!m_active || !player.isStop())
        return;
    if (m_isLoadingMedia) {
        // The clip ended before it ever started: the engine could not play it.
        IM_Logger::error(QStringLiteral("MTPlayerViewController: %1 could not be played")
                             .arg(m_currentMediaItem ? m_currentMediaItem->mediaPath() : QString()));
        finishPlayback();
        return;
    }
    if (m_needPlayNext) {
        playNextMedia();
        syncPlayOrPauseButton();
        return;
    }
    finishPlayback();
}

void MTPlayerViewController::playSliderBarDidStartDragging(PlaySliderBar &)
{
    IM_Logger::debug(QStringLiteral("player slider Did start dragging"));
    if (!m_player)
        return;
    // Remembers whether the clip was playing, so that a clip paused before the drag stays paused
    // after it.
    m_player->setSeeking(true);
    m_pauseAndSeek = m_player->isPlay();
    if (m_pauseAndSeek)
        m_player->pause();
}

void MTPlayerViewController::playSliderBarDidStopDragging(PlaySliderBar &slider)
{
    IM_Logger::debug(QStringLiteral("player slider Did Stop Dragging"));
    if (!m_player)
        return;
    // The drag's seeks went to key frames, for speed: where it ends, the picture at the time let go of
    // is shown.
    m_player->setSeeking(false);
    // The final seek comes after seeking mode is off and before playback resumes, so that playback
    // goes on from the chosen time.
    playSliderBarDidChangeValue(slider, slider.value());
    if (std::exchange(m_pauseAndSeek, false))
        m_player->resume();
    syncPlayOrPauseButton();
}

void MTPlayerViewController::playSliderBarDidChangeValue(PlaySliderBar &, float value)
{
    if (m_player && m_player->mediaItem())
        m_player->seekVirtualPlayTime(value);
}

void MTPlayerViewController::syncTimeProgress()
{
    if (!m_player)
        return;
    const double length = m_player->length();
    m_viewPlaySlider->setMaxValue(float(length));
    // While a clip loads, zeros are shown whatever time the player reports, and the slider cannot
    // be dragged.
    if (m_isLoadingMedia) {
        m_viewPlaySlider->setValue(0);
        m_txtPlayTime->setText(ZeroTime);
        m_txtRemainedTime->setText(ZeroTime);
        m_viewPlaySlider->setEnabled(false);
        return;
    }
    const double t = m_player->realProgressTime();
    m_viewPlaySlider->setValue(float(t));
    m_txtPlayTime->setText(GetTimeString(t));
    m_txtRemainedTime->setText(GetTimeString(length - t));
    m_viewPlaySlider->setEnabled(true);
}

void MTPlayerViewController::syncPlayOrPauseButton()
{
    // The button names the action a click would take, so it shows Pause only while the player
    // really plays.
    const bool showPlay = m_isLoadingMedia || !m_player || !m_player->isPlay();
    const QString name = showPlay ? QStringLiteral("Play") : QStringLiteral("Pause");
    m_btnPlayOrPause->setSymbol(showPlay ? MTTransportButton::Symbol::Play : MTTransportButton::Symbol::Pause);
    m_btnPlayOrPause->setAccessibleName(Localizer::string(name));
    m_btnPlayOrPause->setToolTip(Localizer::string(name));
    m_btnPlayOrPause->setEnabled(!m_isLoadingMedia && m_currentMediaItem && m_active);
}

void MTPlayerViewController::syncOtherButtons()
{
    const bool enabled = !m_isLoadingMedia && m_currentMediaItem && m_active;
    for (MGHoverButton *b : {m_btnPlayNext.data(), m_btnPlayPre.data(), m_btnForwardSeek.data(), m_btnPrevSeek.data()})
        b->setEnabled(enabled);
}
