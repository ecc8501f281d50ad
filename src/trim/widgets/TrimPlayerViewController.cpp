/*
 * Builds the preview's picture area and option bar, and drives one effect player behind them.
 * Setup must come first, then an item: until both exist, play, seek and frame steps do nothing.
 * Commands go to the engine, whose callbacks come back here to refresh the bar and, for progress,
 * to inform the delegate. The engine pointer never owns; either the host or the factory-made
 * player does.
 */
#include "TrimPlayerViewController.h"

#include "EffectPlayerHost.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "TrimPlayerViewControllerDelegate.h"
#include "TimeString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One factory shared by all instances, created on first use. While empty it tests false, which
// selects the real player.
TrimPlayerViewController::EngineFactory &playerEngineFactory()
{
    static TrimPlayerViewController::EngineFactory factory;
    return factory;
}

} // namespace

TrimPlayerViewController::TrimPlayerViewController(QObject *parent)
    : QObject(parent)
{
}

TrimPlayerViewController::~TrimPlayerViewController()
{
    // Detached first, so that an engine stopping during teardown can't call back into a
    // half-destroyed object. The host then goes before the view that holds its parent widget.
    if (m_player)
        m_player->setDelegate(nullptr);
    m_host.reset();
    m_ownedPlayer.reset();
    delete m_view; // the view may already have gone with a parent; QPointer then holds null
}

void TrimPlayerViewController::setEngineFactoryForTesting(EngineFactory factory)
{
    playerEngineFactory() = std::move(factory);
}

void TrimPlayerViewController::initPlayerWithOptionHeight(int optionHeight, bool trim)
{
    // A second call changes nothing, even with another height or mode.
    if (m_view)
        return;
    m_trim = trim;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("TrimPlayerViewController"));
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pictureHost = new QWidget(m_view);
    m_pictureHost->setMinimumSize(160, 90);
    // A plain child widget doesn't paint its palette's window colour by itself; without this the
    // black set below would not show.
    m_pictureHost->setAutoFillBackground(true);
    QPalette black = m_pictureHost->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_pictureHost->setPalette(black);
    layout->addWidget(m_pictureHost, 1);

    auto *bar = new QWidget(m_view);
    // At least 24 pixels: 0 gives 24, while 40 stays 40.
    bar->setFixedHeight(std::max(optionHeight, 24));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 4, 8, 4);
    m_playButton = new MGHoverButton(bar);
    m_playButton->setTitle(Localizer::string(QStringLiteral("Play")));
    m_playButton->setAccessibleName(Localizer::string(QStringLiteral("Play")));
    m_playButton->setFixedWidth(72);
    connect(m_playButton, &QAbstractButton::clicked, this, [this] { playOrPause(); });
    barLayout->addWidget(m_playButton);
    m_timeLabel = new QLabel(bar);
    barLayout->addWidget(m_timeLabel, 1);
    layout->addWidget(bar);

    // A factory-made player gets no picture widget, so the picture area stays plain black.
    if (const EngineFactory &factory = playerEngineFactory()) {
        m_ownedPlayer = factory();
        m_player = m_ownedPlayer.get();
    } else {
        MpvEffectPlayer::Settings settings;
        m_host = std::make_unique<EffectPlayerHost>(QRect(QPoint(0, 0), m_pictureHost->size()), m_pictureHost.data(),
                                                    QRect(), nullptr, settings);
        m_player = m_host->effectPlayer();
        if (QWidget *picture = m_host->effectPlayerView()) {
            auto *pictureLayout = new QVBoxLayout(m_pictureHost);
            pictureLayout->setContentsMargins(0, 0, 0, 0);
            pictureLayout->addWidget(picture);
        }
    }
    if (m_player)
        m_player->setDelegate(this);
    updateOptionBar();
}

void TrimPlayerViewController::resetMediaItem(const IM_MediaItemPtr &item)
{
    // A null item is ignored and the former one stays loaded; stopAndClear() is the way to unload.
    if (!item || !m_player)
        return;
    m_item = item;
    m_player->setMediaItem(item);
    m_player->setDecodeVideo(item->hasVideo(), true);
    m_player->setTrimsPlayMode(true);
    m_player->setRepeatPlayMode(false);
    updateOptionBar();
}

void TrimPlayerViewController::playOrPause()
{
    if (!m_player || !m_item)
        return;
    // Three cases: playing pauses, paused resumes at its place, and anything else, such as
    // stopped, starts playback.
    if (m_player->isPlay())
        m_player->pause();
    else if (m_player->isPause())
        m_player->resume();
    else
        m_player->play();
    updateOptionBar();
}

bool TrimPlayerViewController::isPlay() const
{
    return m_player && m_player->isPlay();
}

void TrimPlayerViewController::stop()
{
    if (m_player)
        m_player->stop();
    updateOptionBar();
}

void TrimPlayerViewController::stopAndClear()
{
    // Dropped before the engine stops, so a stop callback arriving meanwhile already shows zero
    // position and length.
    m_item.reset();
    if (m_player) {
        m_player->stop();
        m_player->setMediaItem(nullptr);
    }
    updateOptionBar();
}

// Only the lower end is clamped here: -0.5 becomes 0, but a time past the end is passed on as it
// is. With autoPlay false the play state is left alone, so a playing preview is not paused.
void TrimPlayerViewController::seek(double seconds, bool autoPlay)
{
    if (!m_player || !m_item)
        return;
    const double at = std::max(0.0, seconds);
    m_player->seekVirtualPlayTime(at);
    if (autoPlay && !m_player->isPlay())
        m_player->isPause() ? m_player->resume() : m_player->play();
    // Reports the requested time rather than asking the engine, so the delegate hears of a seek
    // without waiting for a progress callback.
    reportProgress(at);
    updateOptionBar();
}

void TrimPlayerViewController::updateTrimsInfo()
{
    if (m_player)
        m_player->updateTrimsInfo();
    updateOptionBar();
}

double TrimPlayerViewController::length() const
{
    if (!m_player || !m_item)
        return 0;
    // Follows the engine's current mode: with sections of 3 s and 4 s in a 60 s item, trim mode
    // gives 7 and normal mode 60.
    return m_player->trimsPlayMode() ? m_item->trimLength() : m_item->length();
}

void TrimPlayerViewController::backFrame()
{
    if (m_player && m_item)
        m_player->backwark();
}

void TrimPlayerViewController::nextFrame()
{
    if (m_player && m_item)
        m_player->forward();
}

void TrimPlayerViewController::updateCoverImgViewInfo()
{
    if (m_view)
        m_view->update();
}

void TrimPlayerViewController::playerDidChangedProgress(IM_EffectPlayer &player)
{
    // Virtual time runs along the joined sections, the same scale that seek() takes.
    reportProgress(player.virtualProgressTime());
    updateOptionBar();
}

void TrimPlayerViewController::playerDidStartPlay(IM_EffectPlayer &)
{
    updateOptionBar();
}

void TrimPlayerViewController::playerDidStop(IM_EffectPlayer &)
{
    updateOptionBar();
}

void TrimPlayerViewController::reportProgress(double seconds)
{
    if (m_delegate)
        m_delegate->playerViewCtrlChangedProgressTime(*this, seconds);
}

// Rereads everything from the engine, so it can be called at any moment, also before the controls
// exist. Without an item both times are zero.
void TrimPlayerViewController::updateOptionBar()
{
    if (m_playButton) {
        const QString title = Localizer::string(isPlay() ? QStringLiteral("Pause") : QStringLiteral("Play"));
        m_playButton->setTitle(title);
        m_playButton->setAccessibleName(title);
    }
    if (m_timeLabel) {
        const double position = m_player && m_item ? m_player->virtualProgressTime() : 0;
        m_timeLabel->setText(GetTimeString(position) + QStringLiteral(" / ") + GetTimeString(length()));
    }
}
