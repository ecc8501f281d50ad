#pragma once

#include "IM_EffectPlayer.h"
#include "IM_EffectPlayerDelegate.h"
#include "IM_MediaItem.h"
#include "PlaySliderBarDelegate.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class EffectPlayerHost;
class ImageBackgroundView;
class MGHoverButton;
class MTTransportButton;
class MTPlaySliderBar;
class MTPlayerView;
class MTPlayerViewControllerDelegate;
class QLabel;

// A small player that an import window shows in place of its browsing content while a clip plays: the
// picture, a control bar (previous clip, 5 s back, play/pause, 5 s forward, next clip, a position
// slider between the elapsed and remaining times), a close button and a loading spinner.
//
// The owner gives it a play list and a clip. At the natural end of a clip the next one of the list
// plays (wrapping); the close button, or a clip that cannot be played, hands back to the owner
// through playDidStop.
//
// The engine is the real effect player unless tests install a factory. Main thread only, except
// loadMediaWithPath, which probes a file and is meant for a worker thread.
class MTPlayerViewController : public QObject, private IM_EffectPlayerDelegate, private PlaySliderBarDelegate
{
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<IM_EffectPlayer>()>;

    explicit MTPlayerViewController(QObject *parent = nullptr);
    ~MTPlayerViewController() override;

    // Tests: players made from now on come from this factory (empty: the real player).
    static void setEngineFactoryForTesting(EngineFactory factory);

    // The player's view; the owner puts it into its window. Owned by the controller until reparented,
    // and deleted with the controller in any case.
    QWidget *view() const;
    MTPlayerView *playerView() const;

    MTPlayerViewControllerDelegate *delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(MTPlayerViewControllerDelegate *delegate) { m_delegate = delegate; }

    // The play list for previous and next.
    void setMediaItems(const IM_MediaItemList &items) { m_mediaItems = items; }
    IM_MediaItemList mediaItems() const { return m_mediaItems; }
    // Stops what plays, resets the controls and loads and plays the clip.
    void playMediaItem(const IM_MediaItemPtr &item);
    // Makes the clip current and plays it when it has a picture to show; a clip without one (or null)
    // is not played and the owner gets its browsing content back.
    void loadMediaItem(const IM_MediaItemPtr &item);
    // A media item for a local file (the last of its programs with streams), or null for a missing
    // file or one without media. Probes the file: call it on a worker thread.
    static IM_MediaItemPtr loadMediaWithPath(const QString &path);

    // The spinner over the picture.
    void startLoading();
    void stopLoading();
    // The close button: stops playback and hands back to the owner.
    void close();

    // --- The control bar's actions.
    void clickPlayOrPauseBtn();
    void playNextMedia();
    void playPrevMeida();
    void clickForwardFrameBtn();
    void clickPriviousFrameBtn();

    bool isLoadingMedia() const { return m_isLoadingMedia; }
    IM_MediaItemPtr currentMediaItem() const { return m_currentMediaItem; }
    IM_EffectPlayer *player() const { return m_player; }

    // The controls, for the window layout and for tests.
    MGHoverButton *playOrPauseButton() const;
    MGHoverButton *nextButton() const;
    MGHoverButton *previousButton() const;
    MGHoverButton *forwardSeekButton() const;
    MGHoverButton *backSeekButton() const;
    MGHoverButton *closeButton() const;
    MTPlaySliderBar *slider() const;
    QLabel *playTimeField() const;
    QLabel *remainedTimeField() const;

private:
    // IM_EffectPlayerDelegate
    void playerDidStartPlay(IM_EffectPlayer &player) override;
    void playerDidChangedProgress(IM_EffectPlayer &player) override;
    void playerDidStop(IM_EffectPlayer &player) override;
    // PlaySliderBarDelegate
    void playSliderBarDidStartDragging(PlaySliderBar &slider) override;
    void playSliderBarDidStopDragging(PlaySliderBar &slider) override;
    void playSliderBarDidChangeValue(PlaySliderBar &slider, float value) override;

    void buildControls();
    void layoutControlBar();
    void createPlayer();
    void resetData();
    void frameSeek(bool forward);
    void moveInList(int step);
    void stopPlayer();
    // Playback ended without moving on: the owner shows its browsing content again.
    void finishPlayback();
    void syncTimeProgress();
    void syncPlayOrPauseButton();
    void syncOtherButtons();

    QPointer<MTPlayerView> m_view;
    QPointer<ImageBackgroundView> m_playCtrView;
    QPointer<MTTransportButton> m_closeButton;
    QPointer<MTTransportButton> m_btnPlayOrPause;
    QPointer<MTTransportButton> m_btnPlayNext;
    QPointer<MTTransportButton> m_btnPlayPre;
    QPointer<MTTransportButton> m_btnForwardSeek;
    QPointer<MTTransportButton> m_btnPrevSeek;
    QPointer<MTPlaySliderBar> m_viewPlaySlider;
    QPointer<QLabel> m_txtPlayTime;
    QPointer<QLabel> m_txtRemainedTime;

    bool m_isLoadingMedia = false;
    bool m_needPlayNext = false;
    bool m_pauseAndSeek = false;
    // A clip has been handed over and playDidStop has not been sent for it yet.
    bool m_active = false;

    std::unique_ptr<EffectPlayerHost> m_host;
    std::unique_ptr<IM_EffectPlayer> m_ownedPlayer;
    IM_EffectPlayer *m_player = nullptr;
    IM_MediaItemList m_mediaItems;
    IM_MediaItemPtr m_currentMediaItem;
    MTPlayerViewControllerDelegate *m_delegate = nullptr;
};
