#pragma once

#include "IM_EffectPlayer.h"
#include "IM_EffectPlayerDelegate.h"
#include "IM_MediaItem.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <memory>

class PlayerViewControllerDelegate;

// Drives one effect player for the editor's previews: the shown item and the list that previous and
// next switch through, play and pause, frame steps, seeks from the progress bars, the progress
// reports and snapshots. The views (previews, control strip) are the caller's: they show what the
// signals say and call the operations below.
//
// Items always play in trims play mode: times are measured along the item's trim sections laid end
// to end. Progress bars count milliseconds. Main thread only; calls without a player or an item do
// nothing.
class PlayerViewController : public QObject, public IM_EffectPlayerDelegate
{
    Q_OBJECT
public:
    explicit PlayerViewController(QObject *parent = nullptr);
    ~PlayerViewController() override;

    // Takes the player once. owner keeps it alive (the player itself, or the host that made it with
    // its views); it is destroyed with the controller. trim: one preview with frame-step buttons
    // instead of previous and next item. False (and the player is dropped) when one is already set.
    bool initPlayer(IM_EffectPlayer *player, std::unique_ptr<QObject> owner, bool trim);
    IM_EffectPlayer *effectPlayer() const { return m_player; }
    bool isTrim() const { return m_isTrim; }

    void setDelegate(PlayerViewControllerDelegate *delegate) { m_delegate = delegate; }
    PlayerViewControllerDelegate *delegate() const { return m_delegate; }

    // --- Items
    void resetMediaItem(const IM_MediaItemPtr &item);
    void resetMediaItemArray(const IM_MediaItemList &items);
    IM_MediaItemPtr mediaItem() const { return m_item; }
    const IM_MediaItemList &mediaItemArray() const { return m_items; }
    void stopAndClear();
    void updateTrimsInfo();
    // True from resetMediaItem until the player reports that playback started.
    bool isLoadingMedia() const { return m_isLoadingMedia; }
    // Previous, next and the progress bars take input (cleared while a switched-to item loads).
    bool controlsEnabled() const { return m_controlsEnabled; }

    // --- Transport
    void playOrPause();
    void back();
    void next();
    void backFrame() { frameSeek(false); }
    void nextFrame() { frameSeek(true); }
    void seek(double seconds, bool autoPlay);
    void stop();
    double length() const;
    bool isPlay() const;
    bool isStop() const;
    bool isPause() const;
    // The item's "IsBurn" value.
    bool isBurn() const;

    // --- Progress bars (milliseconds)
    void changePosValue(qint64 position);
    void dragStateChanged(bool dragging, qint64 position);

    // --- Full screen is the output view's state; the view tells the controller.
    void setFullScreen(bool fullScreen) { m_fullScreen = fullScreen; }
    bool isFullScreen() const { return m_fullScreen; }
    // Leaving full screen moves the picture between windows: a playing player is paused around it.
    // True when it paused (then resume after the move).
    bool backgroundViewWillExitFullScreenToPausePlayer();
    void backgroundViewToResumePlayerAfterExitFullScreenMode();

    // --- The audio cover: the picture shown instead of the output preview for an item without
    // video. Null for an item with video; else the item's picture, brought to 120 x 120 unless it is
    // already between 150 x 120 and 300 x 240; fallback when the item has no picture.
    static QImage coverImageForItem(IM_MediaItem &item, const QImage &fallback);
    // The cover of the shown item (null for an item with video or no item).
    QImage coverImage() const { return m_coverImage; }
    // The picture used when an item has none.
    void setFallbackCoverImage(const QImage &image) { m_fallbackCover = image; }

    // --- Snapshot: a JPEG of the shown frame in the snapshot folder. Returns the file's path, empty
    // when nothing was written (no item, no free name, the folder could not be made).
    QString snapshot();
    // The snapshot folder: the one kept under "SnapFolderPath" when it exists and is writable, else
    // the pictures folder's "Pelliqo/Vantiqa".
    static QString snapshotFolder();
    // The first free "<folder>/<name>_<nnnnn><suffix>" for n = 0..maxNumber; empty when every one
    // exists (an existing file is never overwritten). An empty name becomes "snapshot".
    static QString getSnapshotName(const QString &folder, const QString &name, const QString &suffix,
                                   int maxNumber = 99999);

    // --- IM_EffectPlayerDelegate
    void playerDidStartPlay(IM_EffectPlayer &player) override;
    void playerDidChangedProgress(IM_EffectPlayer &player) override;
    void playerDidStop(IM_EffectPlayer &player) override;

Q_SIGNALS:
    // Both progress bars show this position and length (milliseconds).
    void progressChanged(qint64 position, qint64 length);
    // Play state or the enabled state of the controls changed.
    void stateChanged();
    // The first progress report after an item was set: the control strip is placed and shown.
    void stripShouldShow();
    // A new item was shown: its cover (null for an item with video).
    void coverChanged(const QImage &cover);

private:
    void frameSeek(bool forward);
    void changeMediaItem(const IM_MediaItemPtr &item);
    void playerViewChangedProgressTime(double seconds);
    double currentTime() const;
    int indexOfShownItem() const;

    std::unique_ptr<QObject> m_owner;
    QPointer<IM_EffectPlayer> m_player;
    PlayerViewControllerDelegate *m_delegate = nullptr;
    IM_MediaItemPtr m_item;
    IM_MediaItemList m_items;
    bool m_isTrim = true;
    bool m_hasDoFrame = false;
    bool m_isPauseSeek = false;
    bool m_isLoadingMedia = false;
    bool m_isResetOption = false;
    bool m_controlsEnabled = true;
    bool m_fullScreen = false;
    QImage m_coverImage;
    QImage m_fallbackCover;
};
