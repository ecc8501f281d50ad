#pragma once

#include "IM_ConvertTask.h"
#include "IM_ConvertTaskDelegate.h"
#include "IM_MediaItem.h"
#include "IM_MediaItemExtended.h"
#include "MediaCastDevice.h"
#include "MediaPlayerItem.h"
#include "MediaPlayerListDelegate.h"
#include "ZQUltraPlayer.h"
#include "ZQUltraPlayerDelegate.h"

#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MediaPlayerBackgroundView;
class MediaPlayerControlBarView;
class MediaPlayerListView;
class MediaPlayerProgressIndicator;
class MediaPlayerVolumeSlider;
class MediaPlayerLoadRequest;
class PopupWindow;
class QLabel;
class ZQHoverButton;

// The one media player window of the application. Lists open their files in it:
//   playItem            a file of a list: probed first, then played with its tracks (item mode)
//   playMediaItemByMPlayer  an already probed media item (item mode)
//   playItemWithDevice  a plain file (engine-player mode), locally or on a cast device
//   playFiles           a list of paths from an index, with next and previous over that list
//   previewCompressItem the compression preview (see its comment)
// Both modes play through one engine player (ZQUltraPlayer); the mode decides where the subtitle and
// audio choices go (the probed item's, or the play item's). Next and previous ask the list delegate.
//
// Main thread only. The engine and the view are made by factories, so tests run the window with a
// fake engine and no video view.
class MediaPlayerWinCtrl : public QWidget, public ZQUltraPlayerDelegate, public IM_ConvertTaskDelegate
{
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<ZQUltraPlayer>()>;
    // Makes the video view of an engine inside parent (null: no view).
    using ViewFactory = std::function<QWidget *(ZQUltraPlayer &engine, QWidget *parent)>;

    explicit MediaPlayerWinCtrl(EngineFactory engineFactory, ViewFactory viewFactory = {}, QWidget *parent = nullptr);
    ~MediaPlayerWinCtrl() override;

    // The shared window over the real engine, made on first use.
    static MediaPlayerWinCtrl &shared();
    // The shared window when it was made, else null.
    static MediaPlayerWinCtrl *sharedIfExists();
    // Closes and frees the shared window when it exists and is visible.
    static void release();

    // --- Opening
    void playItem(const MediaPlayerItem &item);
    void playMediaItemByMPlayer(const IM_MediaItemPtr &item);
    void playItemWithDevice(const MediaPlayerItem &item, const std::optional<MediaCastDevice> &device = std::nullopt);
    // Plays files[index]; next and previous walk files. For callers that only have paths.
    void playFiles(const QStringList &files, int index);

    // The compression preview: converts at most 20 s of the item with the compressor's settings
    // ("kVCompressBitRateKey" kbit/s, "kVCompressWidthKey", "kVCompressHeightKey") into a private
    // temporary folder and plays the result. The window shows the conversion state meanwhile. It is a
    // dialog of over's window (the window manager keeps it above that one) and takes the application's
    // input while shown; its close box, Escape or the window manager's close give it back. Returns at
    // once; closed runs when the window closes.
    void previewCompressItem(const IM_MediaItemPtr &item, const QVariantMap &comDic, QWidget *over,
                             std::function<void()> closed = {});
    // The window a preview is shown over; null while the window plays for itself.
    QWidget *previewOwner() const { return m_previewOwner; }

    // --- What a list sets before opening
    void setListDelegate(MediaPlayerListDelegate *delegate) { m_listDelegate = delegate; }
    MediaPlayerListDelegate *listDelegate() const { return m_listDelegate; }
    // The mode the item had before the player may try others; put back when the window closes.
    void setOriginVRMode(const Extended::VRState &state) { m_originVRMode = state; }
    Extended::VRState originVRMode() const { return m_originVRMode; }
    void setCastPlayBtnHidden(bool hidden);
    bool castPlayBtnHidden() const { return m_castPlayBtnHidden; }
    void setPlayItem(const MediaPlayerItem &item) { m_playItem = item; }
    const MediaPlayerItem &playItem() const { return m_playItem; }
    void setCurrentMediaItem(const IM_MediaItemPtr &item);
    IM_MediaItemPtr currentMediaItem() const { return m_currentMediaItem; }

    // --- Stopping
    void reset();
    void resetMPlayer();
    void stop();
    void stopUltraPlayer();
    void stopMPlayer();

    // --- Control bar actions
    void clickPlay();
    void clickPause();
    void clickNext();
    void clickPrevious();
    void clickMinVolume();
    // The speaker button: mutes, or puts back the volume the mute took away.
    void clickVolumeButton();
    void clickMaxVolume();
    void clickVolume();
    void clickFullscreen();
    // The seek bar: a press (or a click) and a drag move to value seconds; the end of the drag
    // resumes what the press paused.
    void progressIndicatorDidStartToDrag(double value);
    void progressIndicatorDidDrag(double value);
    void progressIndicatorDidEndToDrag();
    // Seeks by a step (keys), in seconds.
    void seekBy(double seconds);
    void clickSnapshot();
    void clickSubtitle();
    void clickAudio();
    // The VR view dialog (modal), and what its answer changes: the item's mode and projection, and
    // the engine's view.
    void clickVideoMode();
    void applyVideoMode(int mode, int projection);

    // Snapshots (the snapshot menu's first row). Returns the path asked for; empty when none.
    QString snapShot();

    // Compression preview: true when the preview conversion is gone (over or cancelled), false when
    // the user keeps it.
    bool cancelConverter();

    // --- State, for the tests and the accessibility tree
    ZQUltraPlayer *engine() const { return m_engine.get(); }
    QWidget *renderView() const { return m_renderView; }
    MediaPlayerBackgroundView *backgroundView() const { return m_background; }
    MediaPlayerProgressIndicator *progressIndicator() const { return m_progress; }
    MediaPlayerVolumeSlider *volumeSlider() const { return m_volume; }
    ZQHoverButton *volumeButton() const { return m_btnVolume; }
    ZQHoverButton *playButton() const { return m_playButton; }
    ZQHoverButton *nextButton() const { return m_nextButton; }
    ZQHoverButton *previousButton() const { return m_preButton; }
    ZQHoverButton *snapshotButton() const { return m_snapButton; }
    ZQHoverButton *subtitleButton() const { return m_subtitleButton; }
    ZQHoverButton *audioButton() const { return m_audioButton; }
    ZQHoverButton *fullscreenButton() const { return m_fullscreenButton; }
    ZQHoverButton *castButton() const { return m_castDeviceButton; }
    QString playedTimeText() const;
    QString durationText() const;
    // True while the play button shows "play" (clicking it plays); false for the pause look.
    bool playButtonShowsPlay() const { return m_playLook; }
    bool isMPlayerMode() const { return m_isMPlayerMode; }
    bool isPreviewMode() const { return m_isPreviewMode; }
    bool isSeeking() const { return m_seeking; }
    double pendingSeek() const { return m_seek2; }
    // The pop-up list now shown (null when none).
    MediaPlayerListView *shownList() const;
    IM_ConvertTaskPtr convertTask() const { return m_convertTask; }
    QString converterText() const;
    // The short message over the picture (a snapshot's place); empty when none is shown.
    QString noticeText() const;

    // How long an engine error stays on screen before the list moves on.
    void setErrorAdvanceDelay(int milliseconds) { m_errorAdvanceDelay = milliseconds; }

    // --- Engine reports
    void mediaPlayDidStarted() override;
    void mediaPlayDidPause() override;
    void mediaPlayDidResume() override;
    void mediaPlayDidProgress(double position) override;
    void mediaPlayDidEnd() override;
    void mediaPlayDidFinishSeek(double position) override;
    void mediaInfoDidLoaded() override;
    void mediaPlayDidError(const QString &error) override;
    void mediaCastPlayDidStartConnecting() override;
    void mediaCastPlayDidConnected(const QVariant &info) override;
    void mediaCastPlayDidDisConnected(int errorCode) override;
    void mediaCastPlayDidStartLoading() override;
    void mediaCastPlayDidStartBuffering() override;
    void mediaCastPlayDidStoped() override;
    void mediaCastPlayDidPaused() override;
    void mediaCastPlayDidEnded() override;
    void mediaCastPlayDidError(const QString &error) override;
    void mediaCastPlayDidProgress(double position, double duration, int subtitleIndex) override;

    // --- Conversion reports (preview)
    void mediaConvertStartTask(IM_ConvertTask &task) override;
    void mediaConvertEndTask(IM_ConvertTask &task) override;
    void mediaConvertCanceledTask(IM_ConvertTask &task) override;

    // The loader's result for a request (called by the request; late results are dropped).
    void loadDidEnd(MediaPlayerLoadRequest *request, const IM_MediaItemList &items);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildControlBar();
    void theme();
    void applyVolumeIcon();
    void layoutChildren();
    void setPlayButtonStateON(bool playLook);
    void setControlsEnabledForReset();
    void newEngine();
    void makeRenderView();
    void removeRenderView();
    void openInEngine(const QString &path, int programID, int sourceType, std::function<void()> opened);
    void applyItemTracks(const IM_MediaItem &item);
    void afterItemEnded();
    void moveInList(bool forward);
    void setVolumeValue(int value);
    void showList(const QStringList &rows, int selected, std::function<void(int)> chosen);
    void snapshotMenuChose(int row);
    void showNotice(const QString &text);
    void flushTask();
    void clearCastControls();
    void windowWillClose();
    // Shows the window in front: as a dialog of the preview's owner while previewing, else as a
    // window of its own.
    void showInFront();
    void updateFullScreenState();
    void autoHideControllerTimer();

    EngineFactory m_engineFactory;
    ViewFactory m_viewFactory;
    std::unique_ptr<ZQUltraPlayer> m_engine;
    QPointer<QWidget> m_renderView;

    MediaPlayerBackgroundView *m_background = nullptr;
    MediaPlayerControlBarView *m_controlBar = nullptr;
    ZQHoverButton *m_preButton = nullptr;
    ZQHoverButton *m_playButton = nullptr;
    ZQHoverButton *m_nextButton = nullptr;
    QLabel *m_playedTimeLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
    ZQHoverButton *m_btnVolume = nullptr;
    MediaPlayerVolumeSlider *m_volume = nullptr;
    ZQHoverButton *m_snapButton = nullptr;
    ZQHoverButton *m_subtitleButton = nullptr;
    ZQHoverButton *m_audioButton = nullptr;
    ZQHoverButton *m_videoModeButton = nullptr;
    ZQHoverButton *m_fullscreenButton = nullptr;
    ZQHoverButton *m_castDeviceButton = nullptr;
    MediaPlayerProgressIndicator *m_progress = nullptr;
    QLabel *m_converterBox = nullptr;
    QLabel *m_notice = nullptr;
    QTimer m_noticeTimer;
    PopupWindow *m_popupWindow = nullptr;
    QPointer<MediaPlayerListView> m_shownList;

    // Seek state.
    bool m_seeking = false;
    bool m_pausing = false;
    bool m_dragingProgressBar = false;
    double m_seek2 = -1;
    int m_playStatusBeforeSeek = 0;
    int m_volumeBeforeMute = 100;

    bool m_bConnecting = false;
    bool m_bstartCastPlay = false;
    bool m_castPlayBtnHidden = false;
    bool m_isMPlayerMode = false;
    bool m_isPreviewMode = false;
    QPointer<QWidget> m_previewOwner;
    bool m_playLook = true;
    Extended::VRState m_originVRMode;
    std::optional<QString> m_playError;
    quint64 m_errorSerial = 0;
    int m_errorAdvanceDelay = 5000;

    MediaPlayerItem m_playItem;
    IM_MediaItemPtr m_currentMediaItem;
    std::optional<MediaCastDevice> m_playDevice;
    MediaPlayerListDelegate *m_listDelegate = nullptr;
    std::unique_ptr<MediaPlayerListDelegate> m_ownedList;
    std::unique_ptr<MediaPlayerLoadRequest> m_loadRequest;

    IM_ConvertTaskPtr m_convertTask;
    std::function<void()> m_previewClosed;

    QTimer m_autoHideTimer;
    qint64 m_lastMouseMove = 0;
    QPoint m_lastDragPoint;
};
