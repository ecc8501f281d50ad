#pragma once

#include "IM_EffectPlayer.h"
#include "IM_EffectPlayerDelegate.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class EffectPlayerHost;
class MGHoverButton;
class QLabel;
class TrimPlayerViewControllerDelegate;

// The preview of the trim window: the effect player's picture above a small option bar (play/pause
// and the time along the sections). In trim mode the item plays its trim sections one after another,
// in virtual time, without repeat.
//
// The engine is the real effect player unless tests install a factory. Main thread only.
class TrimPlayerViewController : public QObject, private IM_EffectPlayerDelegate
{
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<IM_EffectPlayer>()>;

    explicit TrimPlayerViewController(QObject *parent = nullptr);
    ~TrimPlayerViewController() override;

    // Tests: players made from now on come from this factory (empty: the real player).
    static void setEngineFactoryForTesting(EngineFactory factory);

    void setDelegate(TrimPlayerViewControllerDelegate *delegate) { m_delegate = delegate; }
    QWidget *view() const { return m_view; }
    // The source picture is not shown in trim mode; there is none.
    QWidget *sourcePlayerView() const { return nullptr; }

    // Creates the engine and the controls (option bar of that height).
    void initPlayerWithOptionHeight(int optionHeight, bool trim);
    void resetMediaItem(const IM_MediaItemPtr &item);
    void playOrPause();
    bool isPlay() const;
    bool isFullScreen() const { return false; }
    void stop();
    void stopAndClear();
    // Clamps below at 0; reports the time to the delegate in any case.
    void seek(double seconds, bool autoPlay);
    void updateTrimsInfo();
    // Seconds: the sum of the sections in trim mode.
    double length() const;
    IM_EffectPlayer *effectPlayer() const { return m_player; }
    IM_MediaItemPtr mediaItem() const { return m_item; }
    void resetOptionWindowAndTrackRect() { }
    void backFrame();
    void nextFrame();
    void updateCoverImgViewInfo();

private:
    void playerDidChangedProgress(IM_EffectPlayer &player) override;
    void playerDidStartPlay(IM_EffectPlayer &player) override;
    void playerDidStop(IM_EffectPlayer &player) override;
    void reportProgress(double seconds);
    void updateOptionBar();

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_pictureHost;
    QPointer<MGHoverButton> m_playButton;
    QPointer<QLabel> m_timeLabel;
    std::unique_ptr<EffectPlayerHost> m_host;
    std::unique_ptr<IM_EffectPlayer> m_ownedPlayer;
    IM_EffectPlayer *m_player = nullptr;
    IM_MediaItemPtr m_item;
    TrimPlayerViewControllerDelegate *m_delegate = nullptr;
    bool m_trim = false;
};
