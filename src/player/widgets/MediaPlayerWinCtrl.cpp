/*
 * Runs the player window: it opens a file, a probed media item or a compression preview in a
 * replaceable engine and turns the engine's reports into the state of the control bar. A list's
 * file goes through playItem, the media loader and loadDidEnd to playMediaItemByMPlayer;
 * playItemWithDevice opens a path directly. Both ways reset first, then fill in the controls, then
 * call openInEngine, whose callback picks the tracks and starts playing. Seeks share m_seeking,
 * m_seek2 and m_playStatusBeforeSeek, so that one runs at a time and the newest request waits.
 */
#include "MediaPlayerWinCtrl.h"

#include "CommonFunUI.h"
#include "IM_Logger.h"
#include "IM_MediaItemExtended.h"
#include "Localizer.h"
#include "MGMessageBox.h"
#include "MainThread.h"
#include "MediaPlayerAccessibility.h"
#include "MediaPlayerBackgroundView.h"
#include "MediaPlayerCompressPreview.h"
#include "MediaPlayerControlBarView.h"
#include "MediaPlayerFileList.h"
#include "MediaPlayerListView.h"
#include "MediaPlayerProgressIndicator.h"
#include "MediaPlayerSnapshot.h"
#include "MediaPlayerTrackMenus.h"
#include "MediaPlayerVRControl.h"
#include "MediaPlayerVolumeSlider.h"
#include "MpvUltraPlayer.h"
#include "PopupWindow.h"
#include "QelTranscodeKit.h"
#include "ThemeColor.h"
#include "TimeString.h"
#include "UIManager.h"
#include "UltraPlayerView.h"
#include "VideoModeSettingWndCtrl.h"
#include "WidgetHelpers.h"
#include "ZQHoverButton.h"
#include "ZQMediaLoader.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardPaths>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

// One load of a list's file: it carries the play item it was made for, and reports its result only
// while it is still the window's current load. A newer load replaces it (the loader forgets a
// destroyed delegate and cancels its request), so a late result never opens the wrong file.
class MediaPlayerLoadRequest : public ZQMediaLoaderDelegate
{
public:
    MediaPlayerLoadRequest(MediaPlayerWinCtrl &window, const MediaPlayerItem &item)
        : m_window(&window)
        , m_item(item)
    {
    }
    const MediaPlayerItem &item() const { return m_item; }
    void mediaLoaderDidEndLoad(ZQMediaLoader &, const QVariantMap &userInfo) override
    {
        if (m_window)
            m_window->loadDidEnd(this, ZQMediaLoader::loadedItems(userInfo));
    }

private:
    // A guarded pointer: it reads null once the window is destroyed, and the result is then
    // dropped.
    QPointer<MediaPlayerWinCtrl> m_window;
    MediaPlayerItem m_item;
};

namespace {

constexpr int kControlBarHeight = 69;
constexpr float kFloatEpsilon = 1.1920928955078125e-07f;

// Holds the one shared window. The function-local static is created on first use, and callers get
// a reference to the pointer itself so that they can fill or clear it.
std::unique_ptr<MediaPlayerWinCtrl> &sharedPlayerWindow()
{
    static std::unique_ptr<MediaPlayerWinCtrl> window;
    return window;
}

ZQHoverButton *playerButton(QWidget *parent, const QString &name)
{
    auto *button = new ZQHoverButton(parent, ControlOrigin::FromLayout);
    button->setAccessibleName(name);
    button->setToolTip(name);
    // Without focus on the buttons, Space and the arrow keys keep going to the window's
    // keyPressEvent after a click.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(32, 32);
    return button;
}

// An empty name clears that state's picture, and an empty sheet name means the main sheet. The
// pictures are looked up again at each call, so the same function serves for a change of look,
// such as play to pause.
void setButtonSlices(ZQHoverButton *button, const QString &image, const QString &hover, const QString &alternate,
                     const QString &disabled, const QString &sheet = {})
{
    auto slice = [&](const QString &name) {
        if (name.isEmpty())
            return QImage();
        return sheet.isEmpty() ? UIManager::sliceNamedInMain(name) : UIManager::sliceNamed(name, sheet);
    };
    button->setImage(slice(image));
    button->setHoverImage(slice(hover));
    button->setAlternateImage(slice(alternate));
    button->setDisabledImage(slice(disabled));
}

} // namespace

MediaPlayerWinCtrl::MediaPlayerWinCtrl(EngineFactory engineFactory, ViewFactory viewFactory, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_engineFactory(std::move(engineFactory))
    , m_viewFactory(std::move(viewFactory))
{
    MediaPlayerAccessibility::install();
    setWindowTitle(Localizer::string(QStringLiteral("Player")));
    setAccessibleName(Localizer::string(QStringLiteral("Player")));
    setMinimumSize(640, 400);
    resize(960, 620);
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button held too: they bring the hidden control bar and the cursor
    // back in full screen.
    setMouseTracking(true);
    m_background = new MediaPlayerBackgroundView(this);
    m_background->setMouseTracking(true);
    // Presses, drags and double-clicks over the background fall through to the window, which
    // handles them itself.
    m_background->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_converterBox = new QLabel(m_background);
    m_converterBox->setAlignment(Qt::AlignCenter);
    m_converterBox->setWordWrap(true);
    m_converterBox->hide();
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    // The notice lies over the picture and must not swallow a click or a drag meant for the window
    // below it.
    m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_notice->setStyleSheet(QStringLiteral("QLabel#notice { background: rgba(0, 0, 0, 170); color: white; "
                                           "border-radius: 6px; padding: 8px 14px; }"));
    m_notice->hide();
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(4000);
    connect(&m_noticeTimer, &QTimer::timeout, m_notice, &QWidget::hide);
    buildControlBar();
    m_popupWindow = new PopupWindow(this);
    m_autoHideTimer.setInterval(1000);
    connect(&m_autoHideTimer, &QTimer::timeout, this, [this] { autoHideControllerTimer(); });
    // From here on the calls use the background, the notice, the bar and its buttons without null
    // checks, so they have to stay after the widgets are built.
    theme();
    newEngine();
    reset();
    layoutChildren();
}

// Teardown runs from the sources of reports to the engine. The load and the conversion are cut off
// first, the view goes before the engine it was made for, and the engine loses its delegate before
// it is destroyed, so nothing calls into a window that is half gone.
MediaPlayerWinCtrl::~MediaPlayerWinCtrl()
{
    m_loadRequest.reset();
    if (m_convertTask) {
        m_convertTask->removeDelegate(this);
        m_convertTask->syncCancel();
    }
    removeRenderView();
    if (m_engine)
        m_engine->setDelegate(nullptr);
    m_engine.reset();
}

// Creates the window on first use, with a factory for the engine and one for the view. The view
// factory answers null for an engine that is not an MpvUltraPlayer, and makeRenderView accepts
// that. After release has destroyed the window, the next call builds a new one.
MediaPlayerWinCtrl &MediaPlayerWinCtrl::shared()
{
    std::unique_ptr<MediaPlayerWinCtrl> &window = sharedPlayerWindow();
    if (!window) {
        window = std::make_unique<MediaPlayerWinCtrl>(
            [] {
                MpvUltraPlayer::Settings settings;
                return std::make_unique<MpvUltraPlayer>(settings);
            },
            [](ZQUltraPlayer &engine, QWidget *parent) -> QWidget * {
                auto *mpv = qobject_cast<MpvUltraPlayer *>(&engine);
                return mpv ? UltraPlayerView::create(mpv, parent) : nullptr;
            });
        // A window must go while the application object still exists.
        runWhenTheApplicationEnds([] { sharedPlayerWindow().reset(); });
    }
    return *window;
}

MediaPlayerWinCtrl *MediaPlayerWinCtrl::sharedIfExists()
{
    return sharedPlayerWindow().get();
}

// Affects a visible window; a hidden one stays in place for the next use. close() comes first so
// that closeEvent and windowWillClose run before the object is destroyed.
void MediaPlayerWinCtrl::release()
{
    std::unique_ptr<MediaPlayerWinCtrl> &window = sharedPlayerWindow();
    if (window && window->isVisible()) {
        window->close();
        window.reset();
    }
}

// ---------------------------------------------------------------------------------------------------
// Construction and look

void MediaPlayerWinCtrl::buildControlBar()
{
    m_controlBar = new MediaPlayerControlBarView(this);
    auto *layout = new QHBoxLayout(m_controlBar);
    layout->setContentsMargins(12, 5 + 8, 12, 8);
    layout->setSpacing(6);
    m_preButton = playerButton(m_controlBar, Localizer::string(QStringLiteral("Previous")));
    m_playButton = playerButton(m_controlBar, Localizer::string(QStringLiteral("Play")));
    m_nextButton = playerButton(m_controlBar, Localizer::string(QStringLiteral("Next")));
    m_playedTimeLabel = new QLabel(m_controlBar);
    m_durationLabel = new QLabel(m_controlBar);
    for (QLabel *label : {m_playedTimeLabel, m_durationLabel}) {
        QFont font = label->font();
        font.setPixelSize(13);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().resolvedThemeColor());
        label->setPalette(palette);
    }
    m_playedTimeLabel->setAccessibleName(Localizer::string(QStringLiteral("Played Time")));
    m_durationLabel->setAccessibleName(Localizer::string(QStringLiteral("Duration")));
    m_progress = new MediaPlayerProgressIndicator(m_controlBar);
    m_btnVolume = playerButton(m_controlBar, Localizer::string(QStringLiteral("Mute")));
    m_volume = new MediaPlayerVolumeSlider(m_controlBar);
    // The start value is set before valueChanged is connected, so clickVolume does not run yet.
    // The icon is drawn by theme, and the engine gets the value when a file opens.
    m_volume->setValue(80);
    m_snapButton = playerButton(m_controlBar, Localizer::string(QStringLiteral("Snapshot")));
    m_subtitleButton = playerButton(m_controlBar, Localizer::string(QStringLiteral("Subtitle")));
    m_audioButton = playerButton(m_controlBar, Localizer::string(QStringLiteral("Audio Track")));
    m_videoModeButton = playerButton(m_controlBar, Localizer::string(QStringLiteral("Video Mode")));
    m_castDeviceButton = playerButton(m_controlBar, Localizer::string(QStringLiteral("Cast")));
    m_fullscreenButton = playerButton(m_controlBar, Localizer::string(QStringLiteral("Full Screen")));

    layout->addWidget(m_preButton);
    layout->addWidget(m_playButton);
    layout->addWidget(m_nextButton);
    layout->addWidget(m_playedTimeLabel);
    // The stretch of 1 gives the seek bar the width that the other controls leave free.
    layout->addWidget(m_progress, 1);
    layout->addWidget(m_durationLabel);
    layout->addWidget(m_btnVolume);
    layout->addWidget(m_volume);
    layout->addWidget(m_snapButton);
    layout->addWidget(m_subtitleButton);
    layout->addWidget(m_audioButton);
    layout->addWidget(m_videoModeButton);
    layout->addWidget(m_castDeviceButton);
    layout->addWidget(m_fullscreenButton);

    // No device can be chosen on this platform: the cast button stays hidden.
    m_castDeviceButton->hide();
    // The flag has to match the real visibility, because setCastPlayBtnHidden returns early when
    // it is asked for the state the flag already holds.
    m_castPlayBtnHidden = true;
    // The video mode button stays off until there is a media item whose mode can be set;
    // playMediaItemByMPlayer and setCurrentMediaItem switch it on.
    m_videoModeButton->setEnabled(false);
    m_castDeviceButton->setEnabled(false);

    connect(m_preButton, &QAbstractButton::clicked, this, [this] { clickPrevious(); });
    connect(m_nextButton, &QAbstractButton::clicked, this, [this] { clickNext(); });
    // m_playLook is true while the button shows the play symbol, so a click does what the symbol
    // says.
    connect(m_playButton, &QAbstractButton::clicked, this, [this] { m_playLook ? clickPlay() : clickPause(); });
    connect(m_btnVolume, &QAbstractButton::clicked, this, [this] { clickVolumeButton(); });
    connect(m_volume, &QSlider::valueChanged, this, [this] { clickVolume(); });
    connect(m_snapButton, &QAbstractButton::clicked, this, [this] { clickSnapshot(); });
    connect(m_subtitleButton, &QAbstractButton::clicked, this, [this] { clickSubtitle(); });
    connect(m_audioButton, &QAbstractButton::clicked, this, [this] { clickAudio(); });
    connect(m_videoModeButton, &QAbstractButton::clicked, this, [this] { clickVideoMode(); });
    connect(m_fullscreenButton, &QAbstractButton::clicked, this, [this] { clickFullscreen(); });
    // The slider counts in milliseconds and the handlers take seconds: position 12500 becomes
    // 12.5.
    connect(m_progress, &QSlider::sliderPressed, this,
            [this] { progressIndicatorDidStartToDrag(m_progress->sliderPosition() / 1000.0); });
    connect(m_progress, &QSlider::sliderMoved, this, [this](int position) {
        // The flag is set only once a drag was accepted. For a stream that cannot seek,
        // progressIndicatorDidStartToDrag returns without setting it, and the moves that follow
        // are dropped here.
        if (m_dragingProgressBar)
            progressIndicatorDidDrag(position / 1000.0);
    });
    connect(m_progress, &MediaPlayerProgressIndicator::progressIndicatorDidEndToDrag, this,
            [this] { progressIndicatorDidEndToDrag(); });
}

void MediaPlayerWinCtrl::theme()
{
    setPlayButtonStateON(m_playLook);
    setButtonSlices(m_preButton, QStringLiteral("Slice-picture-288_"), {}, QStringLiteral("Slice-picture-290_"), {});
    setButtonSlices(m_nextButton, QStringLiteral("Slice-picture-292_"), {}, QStringLiteral("Slice-picture-294_"), {});
    setButtonSlices(m_videoModeButton, QStringLiteral("Slice-picture-226_"), QStringLiteral("Slice-picture-230_"),
                    QStringLiteral("Slice-picture-228_"), {});
    setButtonSlices(m_snapButton, QStringLiteral("Slice-picture-220_"), QStringLiteral("Slice-picture-224_"),
                    QStringLiteral("Slice-picture-222_"), QStringLiteral("Slice-picture-946_"));
    const QString multiTrack = QStringLiteral("multiTrack");
    setButtonSlices(m_subtitleButton, QStringLiteral("kpx11-2-slicex5907x4efd-4-33"),
                    QStringLiteral("kpx11-2-slicex5907x4efd-4-31"), QStringLiteral("kpx11-2-slicex5907x4efd-4-35"),
                    QStringLiteral("kpx11-2-slicex5907x4efd-4-37"), multiTrack);
    setButtonSlices(m_audioButton, QStringLiteral("kpx11-2-slicex5907x4efd-4-24"),
                    QStringLiteral("kpx11-2-slicex5907x4efd-4-22"), QStringLiteral("kpx11-2-slicex5907x4efd-4-26"),
                    QStringLiteral("kpx11-2-slicex5907x4efd-4-29"), multiTrack);
    // The picture of this button depends on the window state, which is why updateFullScreenState
    // calls theme again after each change.
    if (isFullScreen())
        setButtonSlices(m_fullscreenButton, QStringLiteral("Slice-picture-629_"), QStringLiteral("Slice-picture-633_"),
                        QStringLiteral("Slice-picture-631_"), {});
    else
        setButtonSlices(m_fullscreenButton, QStringLiteral("Slice-picture-208_"), QStringLiteral("Slice-picture-212_"),
                        QStringLiteral("Slice-picture-210_"), {});
    setButtonSlices(m_castDeviceButton, QStringLiteral("Slice-picture-214_"), QStringLiteral("Slice-picture-218_"),
                    QStringLiteral("Slice-picture-216_"), {});
    applyVolumeIcon();
}

// Chooses one of three pictures: 0 to 4, 5 to 80, and 81 upwards. The start volume of 80 is
// therefore the top of the middle group. The same picture serves as normal and alternate image, so
// pressing does not change it.
void MediaPlayerWinCtrl::applyVolumeIcon()
{
    const int value = m_volume->value();
    const QString slice = value < 5 ? QStringLiteral("Slice-picture-282_")
        : value < 81                ? QStringLiteral("Slice-picture-280_")
                                    : QStringLiteral("Slice-picture-278_");
    setButtonSlices(m_btnVolume, slice, {}, slice, {});
}

// True gives the play symbol, meaning that nothing is playing now. The flag is also what a click
// and the Space key go by, so it has to change together with the pictures.
void MediaPlayerWinCtrl::setPlayButtonStateON(bool playLook)
{
    m_playLook = playLook;
    if (playLook)
        setButtonSlices(m_playButton, QStringLiteral("Slice-picture-639_"), {}, QStringLiteral("Slice-picture-1075_"),
                        {});
    else
        setButtonSlices(m_playButton, QStringLiteral("Slice-picture-641_"), {}, QStringLiteral("Slice-picture-1077_"),
                        {});
    m_playButton->setAccessibleName(playLook ? Localizer::string(QStringLiteral("Play"))
                                             : Localizer::string(QStringLiteral("Pause")));
}

// Places the children by hand, since the window itself has no layout. In a normal window the
// picture ends above the bar: at a height of 620 it gets 620 - 69 = 551. In full screen it takes
// the whole height and the bar lies over it. An auto-hidden bar is moved just below the lower edge
// rather than hidden.
void MediaPlayerWinCtrl::layoutChildren()
{
    m_background->setGeometry(rect());
    const bool barHidden = isFullScreen() && m_controlBar->property("autoHidden").toBool();
    m_controlBar->setGeometry(0, barHidden ? height() : height() - kControlBarHeight, width(), kControlBarHeight);
    m_controlBar->raise();
    if (m_renderView)
        m_renderView->setGeometry(0, 0, width(), isFullScreen() ? height() : height() - kControlBarHeight);
    m_converterBox->setGeometry(m_background->rect().adjusted(40, 40, -40, -kControlBarHeight - 40));
    if (m_notice->isVisible()) {
        // At a width of 960 the notice is min(920, 560) = 560 wide and starts at (960 - 560) / 2 =
        // 200. Its height follows from the wrapped text, with 32 as the least.
        const int noticeWidth = std::min(width() - 40, 560);
        const int noticeHeight = m_notice->heightForWidth(noticeWidth);
        m_notice->setGeometry((width() - noticeWidth) / 2, 24, noticeWidth, std::max(noticeHeight, 32));
        m_notice->raise();
    }
    // In full screen the bar lies over the picture: the subtitles stand above it while it shows.
    if (m_engine)
        m_engine->setSubtitleBottomMargin(
            isFullScreen() && !barHidden && height() > 0 ? double(kControlBarHeight + 8) / height() : 0.0);
}

// The label must be visible before layoutChildren runs, which skips a hidden notice. Starting the
// timer again gives a new text its full four seconds, even if an older one was still showing.
void MediaPlayerWinCtrl::showNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->show();
    layoutChildren();
    m_noticeTimer.start();
}

QString MediaPlayerWinCtrl::noticeText() const
{
    return m_notice->isVisible() ? m_notice->text() : QString();
}

void MediaPlayerWinCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

// ---------------------------------------------------------------------------------------------------
// Engine and view

void MediaPlayerWinCtrl::newEngine()
{
    removeRenderView();
    if (m_engine) {
        m_engine->setDelegate(nullptr);
        m_engine->stop();
        m_engine->close();
        // A reset may come from inside one of the engine's own reports: it goes once that returned.
        m_engine.release()->deleteLater();
    }
    m_engine = m_engineFactory ? m_engineFactory() : nullptr;
    if (m_engine) {
        m_engine->setDelegate(this);
        // The result of a snapshot arrives here as a signal and not as a return value. The
        // connection belongs to this engine object, so it has to be made anew for each engine.
        connect(m_engine.get(), &ZQUltraPlayer::snapshotWritten, this, [this](const QString &path, bool ok) {
            showNotice(
                ok ? Localizer::string(QStringLiteral("Snapshot saved to %1")).arg(QDir::toNativeSeparators(path))
                   : Localizer::string(QStringLiteral("The snapshot could not be saved.")));
        });
    }
}

void MediaPlayerWinCtrl::makeRenderView()
{
    removeRenderView();
    if (!m_engine || !m_viewFactory)
        return;
    // The factory may return null, in which case the file still opens, just without a view.
    m_renderView = m_viewFactory(*m_engine, this);
    if (!m_renderView)
        return;
    // Mouse tracking is set per widget: without it the view would get no move events while no
    // button is held.
    m_renderView->setMouseTracking(true);
    m_renderView->show();
    layoutChildren();
}

// m_renderView is a guarded pointer, so deleting the view also makes it read null. Calling this
// twice, or with no view at all, does nothing.
void MediaPlayerWinCtrl::removeRenderView()
{
    if (m_renderView)
        delete m_renderView.data();
}

// The last step of both opening ways. The play type depends on m_playDevice, so that has to be set
// before the call. What must wait until the file is open belongs in the opened callback; with no
// engine the callback is not run.
void MediaPlayerWinCtrl::openInEngine(const QString &path, int programID, int sourceType, std::function<void()> opened)
{
    if (!m_engine)
        return;
    // The view exists before the file starts, so an OpenGL view binds mpv's output in time.
    makeRenderView();
    const int playType = m_playDevice ? ZQUltraPlayer::PlayCast : ZQUltraPlayer::PlayLocal;
    m_engine->open(path, programID, playType, sourceType, std::move(opened));
}

// ---------------------------------------------------------------------------------------------------
// Opening

void MediaPlayerWinCtrl::playItem(const MediaPlayerItem &item)
{
    showInFront();
    setWindowTitle(QFileInfo(item.filePath).completeBaseName());
    // The new request replaces the one still running: its result will never be opened.
    m_loadRequest = std::make_unique<MediaPlayerLoadRequest>(*this, item);
    ZQMediaLoader::defaultMediaLoader().loadFiles(QStringList {item.filePath}, ZQMediaLoader::LoadMediaFiles,
                                                  m_loadRequest.get());
}

// Takes the loader's result, which may hold several items for one file, such as the titles of a
// disc. The one whose program ID equals that of the play item is chosen, else the first.
void MediaPlayerWinCtrl::loadDidEnd(MediaPlayerLoadRequest *request, const IM_MediaItemList &items)
{
    if (request != m_loadRequest.get())
        return;
    // A copy, because the request that holds the original is about to be destroyed.
    const MediaPlayerItem item = request->item();
    // The request is done; it goes once this report has returned to the loader.
    QTimer::singleShot(0, this, [this, request] {
        // Another load may have taken the place of this one before the timer fires; the comparison
        // keeps that newer request alive.
        if (m_loadRequest.get() == request)
            m_loadRequest.reset();
    });
    if (items.isEmpty()) {
        IM_Logger::error(QStringLiteral("MediaPlayerWinCtrl: nothing loaded from %1").arg(item.filePath));
        m_background->showErrorAnimation(Localizer::string(QStringLiteral("The file is invalid!")));
        return;
    }
    IM_MediaItemPtr chosen = items.first();
    for (const IM_MediaItemPtr &loaded : items) {
        if (loaded && loaded->programInfo() && loaded->programInfo()->ID == item.programID) {
            chosen = loaded;
            break;
        }
    }
    if (!chosen)
        return;
    // Subtitle files that came with the play item replace the item's own list, but an empty list
    // leaves it as it was.
    if (!item.externalSubtitles.isEmpty())
        chosen->setExternalSubtitlePathArray(item.externalSubtitles);
    m_playItem = item;
    playMediaItemByMPlayer(chosen);
}

// Plays a probed media item. The order matters: the mode flags and the copy come first, then the
// reset, which disables the controls and clears the times, and after it the controls are enabled
// and filled from the item.
void MediaPlayerWinCtrl::playMediaItemByMPlayer(const IM_MediaItemPtr &item)
{
    if (!item)
        return;
    m_isMPlayerMode = true;
    m_isPreviewMode = false;
    // Playing works on a copy, so a track chosen in the menus does not change the caller's item.
    // When Play opens the current item again, the pointers are equal and no copy is made, which
    // keeps the choices made so far.
    if (item != m_currentMediaItem)
        m_currentMediaItem = item->copy();
    m_videoModeButton->setEnabled(true);
    showInFront();
    resetMPlayer();
    IM_MediaItem &current = *m_currentMediaItem;
    // An item nobody chose a subtitle for shows the one its file marks as default, as the file would.
    if (!current.value(QStringLiteral("isNoSubtitleKey")).isValid() && current.indexOfSelectedSubtitle() < 0
        && !current.useExternalSubtitle() && !current.isKeepAllSubtitle() && current.programInfo()) {
        const auto &streams = current.programInfo()->subPicStreamInfos;
        // The index has to be valid in both lists, since it comes from the stream list but is used
        // as an index into the descriptions. The first stream marked as default wins.
        for (int i = 0; i < streams.size() && i < current.subtitleDescriptions().size(); ++i) {
            if (streams.at(i).isDefault) {
                current.setIndexOfSelectedSubtitle(i);
                break;
            }
        }
    }
    // With several subtitles kept, the last one is shown and an external file goes before an inner
    // one. Three external files give external index 2 and inner index -1; with no external file,
    // three inner ones give inner index 2. One of the two choices is always cleared, so they never
    // compete.
    if (current.isKeepAllSubtitle()) {
        if (!current.externalSubtitlePathArray().isEmpty()) {
            current.setExternalSubtitlePathIndexInArray(int(current.externalSubtitlePathArray().size()) - 1);
            current.setUseExternalSubtitle(true);
            current.setIndexOfSelectedSubtitle(-1);
        } else if (!current.subtitleDescriptions().isEmpty()) {
            current.setExternalSubtitlePathIndexInArray(-1);
            current.setUseExternalSubtitle(false);
            current.setIndexOfSelectedSubtitle(int(current.subtitleDescriptions().size()) - 1);
        }
    }
    setWindowTitle(QFileInfo(current.mediaPath()).fileName());
    m_progress->setDoubleValue(0);
    m_durationLabel->setText(GetTimeString(current.length()));
    m_snapButton->setEnabled(current.hasVideo());
    m_subtitleButton->setEnabled(current.hasVideo());
    m_audioButton->setEnabled(current.hasAudio());
    m_fullscreenButton->setEnabled(true);
    // The callback keeps its own reference to the item, so the item outlives a change of
    // m_currentMediaItem and can still be compared with it.
    const IM_MediaItemPtr opened = m_currentMediaItem;
    // A disc title plays that title of the disc (not the disc's path as one file); a chapter plays its
    // title from the chapter's start.
    QString source = current.mediaPath();
    int programID = -1;
    int sourceType = MediaPlayerItem::SourceFile;
    double start = 0;
    const ZQIFOFileInfo *disc = current.ifoFileInfo();
    if (disc && current.programInfo() && (current.isDVDTitle() || current.isDVDChapter())) {
        // The disc's root folder is the source when it is known, else the item's own path; the
        // program ID then tells the engine which title to play.
        source = disc->rootPath.isEmpty() ? current.mediaPath() : disc->rootPath;
        programID = current.programInfo()->ID;
        sourceType = MediaPlayerItem::SourceDVD;
        if (current.isDVDChapter())
            start = current.programInfo()->startTime;
    }
    openInEngine(source, programID, sourceType, [this, opened, start] {
        // The file may finish opening after another item was chosen. Its tracks and start position
        // must not be applied to that newer item.
        if (opened != m_currentMediaItem || !m_engine)
            return;
        // The tracks and the start position are set before play(), so playback begins with the
        // right sound and subtitle and at the chapter's start.
        applyItemTracks(*opened);
        if (start > 0)
            m_engine->seek(start);
        if (!opened->hasVideo()) {
            // Without a picture the view would cover the background, which shows the music
            // animation.
            if (m_renderView)
                m_renderView->hide();
            m_background->showMusicAnimation();
        }
        m_engine->setVolume(m_volume->value());
        m_engine->play();
    });
}

// Hands the item's choices to the engine. For sound, an item with no selected stream (-1) gets
// stream 0. For subtitles, an external file wins if its index is within the list, then the inner
// index, and otherwise (-1, empty) turns subtitles off. The VR mode is sent only when it is above
// 0. The caller must have checked m_engine.
void MediaPlayerWinCtrl::applyItemTracks(const IM_MediaItem &item)
{
    if (item.hasAudio())
        m_engine->setAudioStreamID(std::max(0, item.indexOfSelectedAudioStream()));
    const int external = item.externalSubtitlePathIndexInArray();
    if (item.useExternalSubtitle() && external >= 0 && external < item.externalSubtitlePathArray().size())
        m_engine->setSubtitleStream(-1, item.externalSubtitlePathArray().at(external));
    else if (item.indexOfSelectedSubtitle() >= 0)
        m_engine->setSubtitleStream(item.indexOfSelectedSubtitle(), {});
    else
        m_engine->setSubtitleStream(-1, {});
    if (const int vr = Extended::getVRMode(item); vr > 0)
        m_engine->setVRShowMode(vr);
}

// Opens a path directly, on a device or locally, without probing it first. clickPlay passes
// m_playItem and m_playDevice themselves as the arguments, so nothing ahead of the two assignments
// may clear them; reset leaves both alone, whereas stop would empty m_playItem.
void MediaPlayerWinCtrl::playItemWithDevice(const MediaPlayerItem &item, const std::optional<MediaCastDevice> &device)
{
    m_isPreviewMode = false;
    m_isMPlayerMode = false;
    showInFront();
    reset();
    theme();
    m_playItem = item;
    m_playDevice = device;
    setWindowTitle(QFileInfo(item.filePath).fileName());
    m_progress->setDoubleValue(0);
    m_durationLabel->setText(GetTimeString(0));
    // These controls are set after reset, which has just disabled them. The previous, play and
    // next buttons wait for the engine's report that playback started.
    m_fullscreenButton->setEnabled(true);
    m_castDeviceButton->setEnabled(false);
    setCastPlayBtnHidden(true);
    openInEngine(item.filePath, item.programID, item.sourceType, [this, item] {
        if (!m_engine)
            return;
        m_engine->setHostWnd(m_playDevice ? m_playDevice->deviceHandle : QVariant());
        // -1 means that no stream was chosen, and the engine keeps its own pick. The subtitle
        // below is treated alike: with neither a file nor an inner ID no call is made, unlike
        // applyItemTracks, which then turns subtitles off.
        if (item.audioStreamID != -1)
            m_engine->setAudioStreamID(item.audioStreamID);
        IM_Logger::info(QStringLiteral("subTitlefile:%1 -- index=%2")
                            .arg(item.selectedExternalSubtitle)
                            .arg(item.selectedInnerSubtitleId));
        if (!item.selectedExternalSubtitle.isEmpty())
            m_engine->setSubtitleStream(-1, item.selectedExternalSubtitle);
        else if (item.selectedInnerSubtitleId >= 0)
            m_engine->setSubtitleStream(item.selectedInnerSubtitleId, {});
        m_engine->setBufferFilePath(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
        // While casting, the background names the device. Locally, a file without a picture gets
        // the music animation, and for that the view has to be hidden.
        if (m_playDevice) {
            m_background->showConnectAnimation(m_playDevice->deviceName);
            m_bstartCastPlay = true;
        } else if (!m_engine->videoEnabled()) {
            if (m_renderView)
                m_renderView->hide();
            m_background->showMusicAnimation();
        }
        m_engine->setVolume(m_volume->value());
        m_engine->play();
    });
}

// Makes a list of its own for plain files. m_listDelegate is pointed at the new list right after
// the old one is destroyed by the assignment, so it does not keep a pointer to freed memory.
void MediaPlayerWinCtrl::playFiles(const QStringList &files, int index)
{
    auto list = std::make_unique<MediaPlayerFileList>(files, index);
    const MediaPlayerItem first = list->currentItem();
    m_ownedList = std::move(list);
    m_listDelegate = m_ownedList.get();
    setCastPlayBtnHidden(true);
    if (!first.isNull())
        playItem(first);
}

void MediaPlayerWinCtrl::setCurrentMediaItem(const IM_MediaItemPtr &item)
{
    // The window again keeps a copy, so later changes to the caller's item do not show here. Null
    // clears the current item.
    m_currentMediaItem = item ? item->copy() : nullptr;
    m_videoModeButton->setEnabled(true);
}

void MediaPlayerWinCtrl::setCastPlayBtnHidden(bool hidden)
{
    if (hidden == m_castPlayBtnHidden)
        return;
    m_castPlayBtnHidden = hidden;
    // The layout moves the other buttons into the freed place.
    m_castDeviceButton->setVisible(!hidden);
}

// ---------------------------------------------------------------------------------------------------
// Stopping

void MediaPlayerWinCtrl::setControlsEnabledForReset()
{
    for (QWidget *control : {static_cast<QWidget *>(m_preButton), static_cast<QWidget *>(m_playButton),
                             static_cast<QWidget *>(m_nextButton), static_cast<QWidget *>(m_progress),
                             static_cast<QWidget *>(m_snapButton), static_cast<QWidget *>(m_audioButton),
                             static_cast<QWidget *>(m_subtitleButton), static_cast<QWidget *>(m_fullscreenButton),
                             static_cast<QWidget *>(m_castDeviceButton)})
        control->setEnabled(false);
}

// Brings the window back to its empty state with a new engine. It keeps m_playItem,
// m_currentMediaItem, m_playDevice and the mode flags, and that is what lets Play open the same
// item again after it has ended.
void MediaPlayerWinCtrl::reset()
{
    newEngine();
    m_playStatusBeforeSeek = 0;
    m_seeking = false;
    m_pausing = false;
    m_dragingProgressBar = false;
    // -1 means that no seek is waiting; 0 would be a real position, the start of the file.
    m_seek2 = -1;
    m_playError.reset();
    // The timer started by mediaPlayDidError compares this number, so raising it cancels a pending
    // move to the next item.
    ++m_errorSerial;
    setControlsEnabledForReset();
    m_playedTimeLabel->setText(GetTimeString(0));
    m_durationLabel->setText(GetTimeString(0));
    m_progress->setMaxValue(0);
    m_progress->setDoubleValue(0);
    m_background->showNoneAnimation();
    setPlayButtonStateON(true);
}

void MediaPlayerWinCtrl::resetMPlayer()
{
    // One engine serves both modes: resetting it is the same reset.
    reset();
}

// Ends playback but keeps the engine object, unlike reset, which replaces it.
void MediaPlayerWinCtrl::stopUltraPlayer()
{
    if (m_engine) {
        m_engine->stop();
        m_engine->close();
    }
    removeRenderView();
}

void MediaPlayerWinCtrl::stopMPlayer()
{
    stopUltraPlayer();
}

// Dropping the request first keeps a load still running from opening its file after the stop. In
// media item mode m_playItem is kept; otherwise it is emptied, and Play then has nothing to open
// again.
void MediaPlayerWinCtrl::stop()
{
    m_loadRequest.reset();
    stopUltraPlayer();
    if (!m_isMPlayerMode)
        m_playItem = {};
}

// ---------------------------------------------------------------------------------------------------
// Transport

void MediaPlayerWinCtrl::clickPlay()
{
    if (!m_engine)
        return;
    if (m_engine->playStatus() == ZQUltraPlayer::StatusPaused) {
        m_engine->resume();
        setPlayButtonStateON(false);
        return;
    }
    if (m_engine->playStatus() == ZQUltraPlayer::StatusPlaying)
        return;
    // Anything else (stopped, ended, failed): the item is opened again from the start.
    if (m_isMPlayerMode) {
        if (m_currentMediaItem)
            playMediaItemByMPlayer(m_currentMediaItem);
    } else if (!m_playItem.isNull()) {
        // playItemWithDevice clears the preview flag, so it is saved and put back: playing a
        // finished preview again must not turn it into ordinary playback.
        const bool preview = m_isPreviewMode;
        playItemWithDevice(m_playItem, m_playDevice);
        m_isPreviewMode = preview;
    }
}

void MediaPlayerWinCtrl::clickPause()
{
    if (!m_engine)
        return;
    // A stream that cannot seek, or has no length, cannot be paused either.
    if (!m_engine->seekabled() || std::fabs(m_engine->duration()) < kFloatEpsilon)
        return;
    m_engine->pause();
    setPlayButtonStateON(true);
}

void MediaPlayerWinCtrl::clickNext()
{
    moveInList(true);
}

void MediaPlayerWinCtrl::clickPrevious()
{
    moveInList(false);
}

// Asks the list for its neighbour item. An answer without a value means that the list does not
// serve this form of the question; a value that is null means that there is no further item, and
// the window is emptied. In media item mode the media form is asked first and the file form
// second.
void MediaPlayerWinCtrl::moveInList(bool forward)
{
    MediaPlayerListDelegate *list = m_listDelegate;
    if (!list)
        return;
    if (m_isMPlayerMode) {
        // One question per click: the media-item form when the list answers it, else the file form.
        if (const std::optional<IM_MediaItemPtr> media = forward ? list->nextMediaItem() : list->prevMediaItem()) {
            stopMPlayer();
            if (*media)
                playMediaItemByMPlayer(*media);
            else
                reset();
            return;
        }
        if (const std::optional<MediaPlayerItem> item = forward ? list->nextPlayItem() : list->previousItem()) {
            stopMPlayer();
            if (item->isNull())
                reset();
            else
                playItem(*item);
        }
        return;
    }
    // While casting, disc items are skipped: the list is asked again for each.
    for (int asked = 0; asked < 100000; ++asked) {
        const std::optional<MediaPlayerItem> item = forward ? list->nextPlayItem() : list->previousItem();
        if (!item)
            return;
        if (item->isNull()) {
            reset();
            return;
        }
        if (m_playDevice && item->sourceType == MediaPlayerItem::SourceDVD)
            continue;
        playItemWithDevice(*item, m_playDevice);
        return;
    }
}

// Values outside the slider's range are clamped first. Keys, mute and the maximum command come
// through here, so the slider, the engine and the icon stay in step.
void MediaPlayerWinCtrl::setVolumeValue(int value)
{
    m_volume->setValue(std::clamp(value, m_volume->minimum(), m_volume->maximum()));
    // valueChanged runs clickVolume; an unchanged value still reaches the engine.
    if (m_engine)
        m_engine->setVolume(m_volume->value());
    applyVolumeIcon();
}

// The old volume is remembered only when it is above 0. Muting at 60 stores 60, and muting again
// at 0 leaves it there, so clickVolumeButton can still go back to 60.
void MediaPlayerWinCtrl::clickMinVolume()
{
    if (m_volume->value() > 0)
        m_volumeBeforeMute = m_volume->value();
    setVolumeValue(0);
}

void MediaPlayerWinCtrl::clickVolumeButton()
{
    if (m_volume->value() > 0)
        clickMinVolume();
    else
        setVolumeValue(m_volumeBeforeMute);
}

void MediaPlayerWinCtrl::clickMaxVolume()
{
    setVolumeValue(100);
}

// Runs on each change of the slider, by hand or from setVolumeValue.
void MediaPlayerWinCtrl::clickVolume()
{
    if (m_engine)
        m_engine->setVolume(m_volume->value());
    applyVolumeIcon();
}

// ---------------------------------------------------------------------------------------------------
// Seeking

void MediaPlayerWinCtrl::progressIndicatorDidStartToDrag(double value)
{
    if (!m_engine || !m_engine->seekabled() || std::fabs(m_engine->duration()) < kFloatEpsilon)
        return;
    m_dragingProgressBar = true;
    if (m_playDevice) {
        // A seek is still running, so the status noted when it began is kept; the engine's status
        // now could be that of the pause and not what the user had.
        if (m_seeking) {
            m_pausing = true;
            m_engine->pause();
        } else if (!m_pausing) {
            m_pausing = true;
            m_playStatusBeforeSeek = m_engine->playStatus();
            m_engine->pause();
        }
        return;
    }
    if (!m_seeking) {
        m_seeking = true;
        // The status has to be read before pause() changes it. It decides later whether playback
        // resumes after the drag.
        m_playStatusBeforeSeek = m_engine->playStatus();
        m_engine->pause();
        m_engine->seek(value);
    } else {
        // One seek runs at a time. The new position waits in m_seek2 until mediaPlayDidFinishSeek
        // picks it up.
        m_seek2 = value;
    }
    m_progress->setDoubleValue(value);
    m_playedTimeLabel->setText(GetTimeString(value));
}

// Keeps just the newest position while a seek runs. If the knob passes 20 and 30 while the seek to
// 10 is under way, m_seek2 becomes 20 and then 30; when the first seek finishes, the engine goes
// straight to 30.
void MediaPlayerWinCtrl::progressIndicatorDidDrag(double value)
{
    if (!m_engine || !m_engine->seekabled() || std::fabs(m_engine->duration()) < kFloatEpsilon)
        return;
    m_dragingProgressBar = true;
    // On a device a drag moves only the knob; progressIndicatorDidEndToDrag reads the final
    // position from it.
    if (m_playDevice)
        return;
    if (!m_seeking) {
        m_seeking = true;
        m_engine->seek(value);
    } else {
        m_seek2 = value;
    }
    m_progress->setDoubleValue(value);
    m_playedTimeLabel->setText(GetTimeString(value));
}

void MediaPlayerWinCtrl::progressIndicatorDidEndToDrag()
{
    if (!m_dragingProgressBar)
        return;
    m_dragingProgressBar = false;
    if (!m_engine)
        return;
    if (m_playDevice) {
        const double value = m_progress->doubleValue();
        // The device has not yet confirmed the pause. The position is left in m_seek2, and
        // mediaCastPlayDidPaused does the seek once the confirmation arrives.
        if (m_pausing) {
            m_seek2 = value;
        } else {
            m_seeking = true;
            m_engine->seek(value);
            if (m_playStatusBeforeSeek != ZQUltraPlayer::StatusPaused) {
                m_engine->resume();
                m_playStatusBeforeSeek = 0;
            }
        }
        return;
    }
    // A seek still running resumes when it finishes (mediaPlayDidFinishSeek).
    if (!m_seeking && m_playStatusBeforeSeek != ZQUltraPlayer::StatusPaused) {
        m_engine->resume();
        m_playStatusBeforeSeek = 0;
    }
}

// Moves by a number of seconds, counted from the newest target and not from the picture. From 100,
// three quick presses of Right start a seek to 105 and leave 110, then 115, in m_seek2, so the
// last one ends at 115. The target is kept between 0 and the duration: 5 back from second 3 gives
// 0.
void MediaPlayerWinCtrl::seekBy(double seconds)
{
    if (!m_engine || !m_engine->seekabled() || std::fabs(m_engine->duration()) < kFloatEpsilon)
        return;
    const double base = m_seek2 >= 0 ? m_seek2 : m_progress->doubleValue();
    const double target = std::clamp(base + seconds, 0.0, m_engine->duration());
    // The knob takes the target at once. mediaPlayDidProgress does not move it during the seek, so
    // the next press can count from it.
    m_progress->setDoubleValue(target);
    m_playedTimeLabel->setText(GetTimeString(target));
    if (m_seeking) {
        m_seek2 = target;
        return;
    }
    m_seeking = true;
    // Only paused or not matters here: a paused file stays paused after the jump, while 0 lets
    // mediaPlayDidFinishSeek resume.
    m_playStatusBeforeSeek = m_engine->playStatus() == ZQUltraPlayer::StatusPaused ? ZQUltraPlayer::StatusPaused : 0;
    m_engine->seek(target);
}

// ---------------------------------------------------------------------------------------------------
// Engine reports

void MediaPlayerWinCtrl::mediaPlayDidStarted()
{
    setPlayButtonStateON(false);
    m_progress->setMaxValue(m_engine->duration());
    m_progress->setEnabled(m_engine->seekabled());
    IM_Logger::info(QStringLiteral("duration:%1 seekabled:%2").arg(m_engine->duration()).arg(m_engine->seekabled()));
    m_preButton->setEnabled(true);
    m_nextButton->setEnabled(true);
    m_playButton->setEnabled(true);
}

void MediaPlayerWinCtrl::mediaPlayDidPause()
{
    setPlayButtonStateON(true);
}

void MediaPlayerWinCtrl::mediaPlayDidResume()
{
    setPlayButtonStateON(false);
}

void MediaPlayerWinCtrl::mediaPlayDidProgress(double position)
{
    // Reports during a seek or a drag may still carry the old position and would pull the knob
    // back from where the user put it.
    if (m_engine->playStatus() != ZQUltraPlayer::StatusPlaying || m_seeking || m_dragingProgressBar)
        return;
    m_playedTimeLabel->setText(GetTimeString(position));
    m_progress->setDoubleValue(position);
}

// Empties the window, then either stays ready to replay a preview or goes on with the list. The
// reset replaces the very engine that is reporting, which works because newEngine deletes the old
// one later.
void MediaPlayerWinCtrl::mediaPlayDidEnd()
{
    reset();
    if (m_convertTask) {
        m_isPreviewMode = true;
        m_background->showStandByAnimation();
        // The reset has disabled the play button, and a preview can be played again from
        // m_playItem.
        m_playButton->setEnabled(true);
        return;
    }
    afterItemEnded();
}

// Goes on to the next item if the list allows it. Otherwise the window leaves full screen and
// enables the buttons that reset switched off, so the last item can be replayed or left with
// previous and next.
void MediaPlayerWinCtrl::afterItemEnded()
{
    if (m_listDelegate && m_listDelegate->nextPlayItemEnabled()) {
        clickNext();
        return;
    }
    if (isFullScreen())
        clickFullscreen();
    m_preButton->setEnabled(true);
    m_playButton->setEnabled(true);
    m_nextButton->setEnabled(true);
    m_background->showStandByAnimation();
}

// Closes a seek or starts the one that waits. With a position in m_seek2, m_seeking stays true and
// nothing resumes yet; the next report comes back here. When nothing waits, playback resumes
// unless the user is still dragging or the file was paused before.
void MediaPlayerWinCtrl::mediaPlayDidFinishSeek(double position)
{
    IM_Logger::info(QStringLiteral("[[ mediaPlayDidFinishSeek:%1 ]]").arg(position));
    if (m_seek2 >= 0) {
        const double next = m_seek2;
        // Cleared before the seek starts, so a position that arrives from then on is a new request
        // and is not lost.
        m_seek2 = -1;
        m_engine->seek(next);
        return;
    }
    if (!m_dragingProgressBar && m_playStatusBeforeSeek != ZQUltraPlayer::StatusPaused) {
        m_engine->resume();
        m_playStatusBeforeSeek = 0;
    }
    m_seeking = false;
    // During a drag the knob belongs to the user, and the position reached is not shown.
    if (!m_dragingProgressBar) {
        m_progress->setDoubleValue(position);
        m_playedTimeLabel->setText(GetTimeString(position));
    }
}

void MediaPlayerWinCtrl::mediaInfoDidLoaded()
{
    m_durationLabel->setText(GetTimeString(m_engine->duration()));
    m_snapButton->setEnabled(m_engine->videoEnabled() && !m_playDevice);
    m_subtitleButton->setEnabled(m_engine->videoEnabled());
    m_fullscreenButton->setEnabled(true);
    m_progress->setMaxValue(m_engine->duration());
}

// Shows the error and, after m_errorAdvanceDelay, goes on to the next item of the list. The delay
// leaves time to read the message.
void MediaPlayerWinCtrl::mediaPlayDidError(const QString &error)
{
    IM_Logger::error(QStringLiteral("MediaPlayerWinCtrl: %1").arg(error));
    if (m_renderView)
        m_renderView->hide();
    m_background->showErrorAnimation(m_playDevice ? Localizer::string(QStringLiteral("Connection Error"))
                                                  : Localizer::string(QStringLiteral("The file is invalid!")));
    m_playError = error;
    // Each error gets its own number, so a second error makes the timer of the first one do
    // nothing. A list with several bad files therefore advances once per error and not twice.
    const quint64 serial = ++m_errorSerial;
    QPointer<MediaPlayerWinCtrl> self(this);
    QTimer::singleShot(m_errorAdvanceDelay, this, [self, serial] {
        // A reset or a new open in between cancels the move.
        if (!self || serial != self->m_errorSerial || !self->m_playError)
            return;
        // A window closed in the meantime must not start playing the next file unseen.
        if (self->m_listDelegate && self->m_listDelegate->nextPlayItemEnabled() && self->isVisible())
            self->clickNext();
    });
}

void MediaPlayerWinCtrl::clearCastControls()
{
    setPlayButtonStateON(true);
    m_progress->setMaxValue(1);
    m_progress->setDoubleValue(0);
    m_playedTimeLabel->setText(GetTimeString(0));
    m_durationLabel->setText(GetTimeString(0));
}

void MediaPlayerWinCtrl::mediaCastPlayDidStartConnecting()
{
    IM_Logger::info(QStringLiteral("[[ mediaCastPlayDidStartConnecting ]]"));
    m_bConnecting = true;
    m_background->showConnectAnimation(m_playDevice ? m_playDevice->deviceName : QString());
    m_subtitleButton->setEnabled(false);
    m_snapButton->setEnabled(false);
}

void MediaPlayerWinCtrl::mediaCastPlayDidConnected(const QVariant &)
{
    IM_Logger::info(QStringLiteral("[[ mediaCastPlayDidConnected ]]"));
    m_background->showStandByAnimation();
    m_bConnecting = false;
}

void MediaPlayerWinCtrl::mediaCastPlayDidDisConnected(int errorCode)
{
    IM_Logger::info(QStringLiteral("[[ mediaCastPlayDidDisConnected, errorCode:%1]]").arg(errorCode));
    m_background->showStandByAnimation();
    if (errorCode != 0)
        m_bConnecting = false;
}

void MediaPlayerWinCtrl::mediaCastPlayDidStartLoading()
{
    IM_Logger::info(QStringLiteral("[[ mediaCastPlayDidStartLoading ]]"));
    m_background->showLoadingAnimation();
    m_subtitleButton->setEnabled(false);
    m_progress->setEnabled(false);
}

void MediaPlayerWinCtrl::mediaCastPlayDidStartBuffering()
{
    IM_Logger::info(QStringLiteral("[[ mediaCastPlayDidStartBuffering ]]"));
    m_background->showLoadingAnimation();
}

void MediaPlayerWinCtrl::mediaCastPlayDidStoped()
{
    IM_Logger::info(QStringLiteral("[[ mediaCastPlayDidStoped ]]"));
    m_background->showStandByAnimation();
    clearCastControls();
}

// Confirms the pause asked for at the start of a drag. If the drag is over by now, its position is
// waiting in m_seek2, and the seek that could not be sent before is sent here.
void MediaPlayerWinCtrl::mediaCastPlayDidPaused()
{
    IM_Logger::info(QStringLiteral("[[ mediaCastPlayDidPaused ]]"));
    setPlayButtonStateON(true);
    m_pausing = false;
    if (m_seek2 > 0 && !m_dragingProgressBar) {
        m_seeking = true;
        m_engine->seek(m_seek2);
        m_seek2 = -1;
        // Playback resumes only if it was running before the drag, as noted by
        // progressIndicatorDidStartToDrag.
        if (m_playStatusBeforeSeek != ZQUltraPlayer::StatusPaused) {
            m_engine->resume();
            m_playStatusBeforeSeek = 0;
        }
    }
}

void MediaPlayerWinCtrl::mediaCastPlayDidEnded()
{
    IM_Logger::info(QStringLiteral("[[ mediaCastPlayDidEnded ]]"));
    clearCastControls();
    mediaPlayDidEnd();
}

void MediaPlayerWinCtrl::mediaCastPlayDidError(const QString &error)
{
    IM_Logger::info(QStringLiteral("[[ mediaCastPlayDidError:%1 ]]").arg(error));
    mediaPlayDidError(error);
}

// A progress report shows that the device is playing, so it ends a seek or pause still marked as
// open and enables the controls. During a drag the controls and both flags are left alone, so the
// knob stays under the mouse.
void MediaPlayerWinCtrl::mediaCastPlayDidProgress(double position, double duration, int)
{
    if (!m_dragingProgressBar) {
        m_seeking = false;
        m_pausing = false;
        setPlayButtonStateON(false);
        m_progress->setMaxValue(duration);
        m_progress->setEnabled(m_engine->seekabled());
        m_preButton->setEnabled(true);
        m_nextButton->setEnabled(true);
        m_playButton->setEnabled(true);
        m_snapButton->setEnabled(m_engine->videoEnabled() && !m_playDevice);
        m_subtitleButton->setEnabled(m_engine->videoEnabled());
        m_playedTimeLabel->setText(GetTimeString(position));
        m_durationLabel->setText(GetTimeString(duration));
        m_progress->setDoubleValue(position);
    }
    m_bstartCastPlay = false;
    m_background->showPlayingAnimation(m_playDevice ? m_playDevice->deviceName : QString());
}

// ---------------------------------------------------------------------------------------------------
// Menus

MediaPlayerListView *MediaPlayerWinCtrl::shownList() const
{
    return m_popupWindow->isVisible() ? m_shownList.data() : nullptr;
}

// Shows rows in the popup above the right end of the control bar and passes the clicked row to
// chosen. A selected value of -1 means that no row is marked, so that each row of a command menu
// can be clicked.
void MediaPlayerWinCtrl::showList(const QStringList &rows, int selected, std::function<void(int)> chosen)
{
    // The view from the last menu is removed here, when the next one opens, and not in its own
    // click handler, where it would be deleted while still sending a signal.
    if (m_shownList)
        delete m_shownList.data();
    auto *list = new MediaPlayerListView(m_popupWindow);
    list->reloadData(rows);
    list->setSelectedItemIndex(selected);
    list->move(0, 0);
    list->show();
    m_shownList = list;
    m_popupWindow->resize(list->size());
    const QPoint barTopRight = m_controlBar->mapToGlobal(QPoint(m_controlBar->width(), 0));
    // The popup's lower right corner meets the upper right corner of the bar. With that corner at
    // (960, 551), a list of 200 by 120 goes to (760, 431).
    m_popupWindow->move(barTopRight.x() - list->width(), barTopRight.y() - list->height());
    connect(list, &MediaPlayerListView::itemDidClicked, this, [this, selected, chosen](int row) {
        // The menu closes before the choice runs, so a dialog or a notice opened by the choice
        // does not appear under it.
        m_popupWindow->endFakeMenu();
        // A click on the row already chosen changes nothing.
        if (row != selected)
            chosen(row);
    });
    m_popupWindow->beginFakeMenu();
}

void MediaPlayerWinCtrl::clickSnapshot()
{
    showList({Localizer::string(QStringLiteral("Snapshot")), Localizer::string(QStringLiteral("Open Snapshot Folder")),
              Localizer::string(QStringLiteral("Set Snapshot Folder"))},
             -1, [this](int row) { snapshotMenuChose(row); });
}

// Row numbers follow the order in which clickSnapshot lists its three commands; the two have to
// change together.
void MediaPlayerWinCtrl::snapshotMenuChose(int row)
{
    if (row == 0) {
        // An empty path means that the capture was not even started. Later success or failure is
        // told by the snapshotWritten handler set in newEngine.
        if (snapShot().isEmpty())
            showNotice(Localizer::string(QStringLiteral("The snapshot could not be saved.")));
    } else if (row == 1) {
        CommonFunUI::showDirectoryInFinder(MediaPlayerSnapshot::resolvedFolder());
    } else if (row == 2) {
        const QString remembered = CommonFunUI::dirForPreferencesKey(MediaPlayerSnapshot::snapFolderKey());
        const QString fallback = MediaPlayerSnapshot::defaultFolder();
        // The default folder may not exist yet and is created so that the dialog can open in it. A
        // folder the user picked elsewhere is not created again.
        if (remembered.isEmpty() || remembered == fallback)
            QDir().mkpath(fallback);
        auto *dialog = new QFileDialog(this, Localizer::string(QStringLiteral("Set Snapshot Folder")),
                                       MediaPlayerSnapshot::resolvedFolder());
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QFileDialog::fileSelected, this, [](const QString &path) {
            if (!path.isEmpty())
                CommonFunUI::setDir(path, MediaPlayerSnapshot::snapFolderKey());
        });
        // open() returns at once, so the dialog deletes itself on closing and the chosen folder is
        // stored from its signal.
        dialog->open();
    }
}

// Returns the path of the picture, or an empty string when there is no engine, no path could be
// made or the engine refused the capture.
QString MediaPlayerWinCtrl::snapShot()
{
    if (!m_engine)
        return {};
    // Named after the file on screen (the play item, or the probed item of a list's file).
    QString video = m_playItem.filePath;
    if (m_isMPlayerMode && m_currentMediaItem)
        video = m_currentMediaItem->mediaPath();
    const QString path = MediaPlayerSnapshot::nextSnapshotPath(video);
    if (path.isEmpty())
        return {};
    return m_engine->captureImage2File(path) ? path : QString();
}

// Two forms of the same menu. For a media item the choice is stored in the item; for a path opened
// directly it is stored in m_playItem. Either way the stored choice marks the right row next time
// and is used again when the file is reopened.
void MediaPlayerWinCtrl::clickSubtitle()
{
    const QString noSubtitle = Localizer::string(QStringLiteral("No Subtitle"));
    if (m_isMPlayerMode && m_currentMediaItem) {
        const IM_MediaItem &item = *m_currentMediaItem;
        const int externals = int(item.externalSubtitlePathArray().size());
        const int descriptions = int(item.subtitleDescriptions().size());
        // The external index counts only while the item uses an external subtitle; -1 tells the
        // helper that none is chosen.
        const int selected = MediaPlayerTrackMenus::itemSubtitleSelectedRow(
            externals, descriptions, item.useExternalSubtitle() ? item.externalSubtitlePathIndexInArray() : -1,
            item.indexOfSelectedSubtitle());
        showList(MediaPlayerTrackMenus::itemSubtitleRows(item.externalSubtitlePathArray(), item.subtitleDescriptions(),
                                                         noSubtitle),
                 selected, [this, externals, descriptions](int row) {
                     // The menu stays open while events run, so the item or the engine may be gone
                     // by the time a row is clicked.
                     if (!m_currentMediaItem || !m_engine)
                         return;
                     IM_MediaItem &current = *m_currentMediaItem;
                     // The row is translated with the counts from when the menu was built, since
                     // those are the rows the user saw.
                     const auto choice = MediaPlayerTrackMenus::itemSubtitleChoice(externals, descriptions, row);
                     current.setExternalSubtitlePathIndexInArray(choice.externalIndex);
                     current.setUseExternalSubtitle(choice.externalIndex >= 0);
                     current.setIndexOfSelectedSubtitle(choice.subtitleIndex);
                     // The engine switches while playing: no reopen, no jump.
                     if (choice.externalIndex >= 0)
                         m_engine->setSubtitleStream(-1, current.externalSubtitlePathArray().at(choice.externalIndex));
                     else
                         m_engine->setSubtitleStream(choice.subtitleIndex, {});
                 });
        return;
    }
    if (!m_engine)
        return;
    const QStringList inner = m_engine->innerSubtitles();
    const int selected = MediaPlayerTrackMenus::fileSubtitleSelectedRow(m_playItem.externalSubtitles, int(inner.size()),
                                                                        m_playItem.selectedInnerSubtitleId,
                                                                        m_playItem.selectedExternalSubtitle);
    showList(MediaPlayerTrackMenus::fileSubtitleRows(m_playItem.externalSubtitles, inner, noSubtitle), selected,
             [this, count = int(inner.size())](int row) {
                 if (!m_engine)
                     return;
                 const auto choice
                     = MediaPlayerTrackMenus::fileSubtitleChoice(m_playItem.externalSubtitles, count, row);
                 m_playItem.selectedInnerSubtitleId = choice.innerId;
                 m_playItem.selectedExternalSubtitle = choice.externalFile;
                 m_engine->setSubtitleStream(choice.innerId, choice.externalFile);
             });
}

// The rows are the tracks followed by the row for no sound. With two tracks, rows 0 and 1 pick a
// track, and row 2 stores -1.
void MediaPlayerWinCtrl::clickAudio()
{
    if (!m_currentMediaItem)
        return;
    const IM_MediaItem &item = *m_currentMediaItem;
    const QStringList descriptions = item.audioTrackDescriptions();
    showList(MediaPlayerTrackMenus::audioRows(descriptions, Localizer::string(QStringLiteral("No Audio"))),
             MediaPlayerTrackMenus::audioSelectedRow(int(descriptions.size()), item.indexOfSelectedAudioStream()),
             [this, count = int(descriptions.size())](int row) {
                 if (!m_currentMediaItem || !m_engine)
                     return;
                 IM_MediaItem &current = *m_currentMediaItem;
                 if (row < count) {
                     current.setIndexOfSelectedAudioStream(row);
                 } else {
                     // An item without a picture keeps its sound: "No Audio" would leave nothing.
                     if (!current.hasVideo())
                         return;
                     current.setIndexOfSelectedAudioStream(-1);
                 }
                 m_engine->setAudioStreamID(current.indexOfSelectedAudioStream());
             });
}

// Asks for mode and projection in a modal dialog. The choice counts when runModal gives
// kAbortResponse; another answer leaves the video as it is. The item is checked again because
// events run while the dialog is open.
void MediaPlayerWinCtrl::clickVideoMode()
{
    if (!m_currentMediaItem)
        return;
    const int mode = Extended::getVRMode(*m_currentMediaItem);
    const int projection = m_currentMediaItem->vrProjectForPlayer();
    VideoModeSettingWndCtrl dialog(2, this);
    dialog.setVideoMode(mode);
    dialog.setProjection(projection);
    if (dialog.runModal(this) != VideoModeSettingWndCtrl::kAbortResponse || !m_currentMediaItem)
        return;
    applyVideoMode(dialog.videoMode(), dialog.projection());
}

void MediaPlayerWinCtrl::applyVideoMode(int mode, int projection)
{
    if (!m_currentMediaItem)
        return;
    // The old values are read before the item is changed, or the comparison below would find no
    // difference and the engine would not be told.
    const int oldMode = Extended::getVRMode(*m_currentMediaItem);
    const int oldProjection = m_currentMediaItem->vrProjectForPlayer();
    m_currentMediaItem->setVrProjectForPlayer(projection);
    // The same mode again keeps the item as it is (a 2D 180 video stays one).
    if (mode != oldMode)
        Extended::setVRMode(*m_currentMediaItem, mode);
    if (mode == oldMode && projection == oldProjection)
        return;
    // The view changes live: the v360 filter of the engine follows the new mode without a reopen.
    if (m_engine)
        m_engine->setVRShowMode(Extended::getVRMode(*m_currentMediaItem));
}

// ---------------------------------------------------------------------------------------------------
// Compression preview

void MediaPlayerWinCtrl::previewCompressItem(const IM_MediaItemPtr &item, const QVariantMap &comDic, QWidget *over,
                                             std::function<void()> closed)
{
    if (!item)
        return;
    m_isPreviewMode = true;
    m_previewClosed = std::move(closed);
    // The owner must be known before showInFront, which takes the window type and the modality
    // from it.
    m_previewOwner = over ? over->window() : nullptr;
    showInFront();
    // The pointer is cleared before the list it may point to is destroyed.
    m_listDelegate = nullptr;
    m_ownedList.reset();
    resetMPlayer();
    setWindowTitle(QFileInfo(item->dstName()).completeBaseName());
    if (m_convertTask) {
        // A preview still converting is given up first. The delegate is removed before the cancel,
        // so the old task does not report its end to the window while the new one is being set up.
        m_convertTask->removeDelegate(this);
        m_convertTask->syncCancel();
        m_convertTask.reset();
    }
    const QString folder = MediaPlayerCompressPreview::workingFolder();
    const IM_MediaItemPtr prepared = MediaPlayerCompressPreview::prepareItem(*item, comDic);
    IM_Logger::info(
        QStringLiteral("CompressionInfo : %1")
            .arg(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(comDic)).toJson(QJsonDocument::Compact))));
    const QString output = QDir(folder).filePath(QFileInfo(prepared->dstName()).fileName());
    // With no working folder there is no task, and the failure message below is shown just as when
    // the task could not be created.
    m_convertTask = folder.isEmpty() ? nullptr : QelTranscodeKit::createConvertTask(prepared, output, this, true);
    m_converterBox->show();
    if (!m_convertTask) {
        m_converterBox->setText(
            Localizer::string(QStringLiteral("Conversion failed, please reset the size and try again.")));
        return;
    }
    m_convertTask->setHttpMp4Repair(false);
    m_convertTask->setExportToiTunes(false);
    m_convertTask->start();
    // Shows the state right after the start, without waiting for a first report.
    flushTask();
}

void MediaPlayerWinCtrl::showInFront()
{
    QWidget *const owner = m_previewOwner;
    // A dialog is what the window manager keeps above the window it is transient for; a plain window
    // with a transient parent is not told as one.
    const Qt::WindowType type = owner ? Qt::Dialog : Qt::Window;
    const Qt::WindowModality modality = owner ? Qt::ApplicationModal : Qt::NonModal;
    if (windowType() != type || windowModality() != modality) {
        // Both take effect on the next show only.
        hide();
        setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | type);
        setWindowModality(modality);
    }
    // Asking for the window ID makes Qt create the native window, and without that there would be
    // no windowHandle to give an owner to.
    winId();
    if (QWindow *handle = windowHandle())
        handle->setTransientParent(owner ? owner->windowHandle() : nullptr);
    WidgetHelpers::showOverMainWindow(this);
}

bool MediaPlayerWinCtrl::event(QEvent *event)
{
    // The first video view (drawn with OpenGL) makes the window anew, and a new platform window knows
    // no owner: it is told again before it shows, or the window manager would stack it apart.
    if (event->type() == QEvent::WinIdChange && m_previewOwner && windowHandle())
        windowHandle()->setTransientParent(m_previewOwner->windowHandle());
    return QWidget::event(event);
}

QString MediaPlayerWinCtrl::converterText() const
{
    // The second check covers a box that is meant to show while the window itself is still hidden.
    return m_converterBox->isVisible() || m_converterBox->isVisibleTo(m_background) ? m_converterBox->text()
                                                                                    : QString();
}

// Brings the box in line with the state of the task and plays the output once it has succeeded.
// Other states leave the box unchanged.
void MediaPlayerWinCtrl::flushTask()
{
    if (!m_convertTask)
        return;
    const int state = m_convertTask->state();
    if (state == IM_ConvertTask::Preparing || state == IM_ConvertTask::Converting) {
        m_converterBox->setText(Localizer::string(QStringLiteral("Converting, please wait")) + QStringLiteral("..."));
        m_converterBox->setStyleSheet(QString());
        m_converterBox->show();
    } else if (state == IM_ConvertTask::Failed) {
        m_converterBox->setText(
            Localizer::string(QStringLiteral("Conversion failed, please reset the size and try again.")));
        m_converterBox->setStyleSheet(
            QStringLiteral("color: %1;").arg(ThemeColor::controlTextHighlightColor().resolvedThemeColor().name()));
        m_converterBox->show();
    } else if (state == IM_ConvertTask::Succeeded) {
        playItemWithDevice(MediaPlayerItem::playItemWithFilePath(m_convertTask->outputFile()));
        // Set again because playItemWithDevice has just cleared it. closeEvent and the replay of a
        // preview rely on it.
        m_isPreviewMode = true;
        m_converterBox->hide();
        m_converterBox->setText(Localizer::string(QStringLiteral("Converting, please wait")) + QStringLiteral("..."));
    }
}

void MediaPlayerWinCtrl::mediaConvertStartTask(IM_ConvertTask &)
{
    IM_Logger::info(QStringLiteral("Running in mediaConvertStartTask......"));
}

void MediaPlayerWinCtrl::mediaConvertEndTask(IM_ConvertTask &task)
{
    // A report from a task that has been replaced must not change the box for the current one.
    if (&task == m_convertTask.get())
        flushTask();
}

void MediaPlayerWinCtrl::mediaConvertCanceledTask(IM_ConvertTask &task)
{
    IM_Logger::info(QStringLiteral("Running in MediaPlayerWinCtrl,'mediaConvertCanceledTask'"));
    if (&task == m_convertTask.get())
        flushTask();
}

// Returns true when no conversion stands in the way any more, and false when the user chose to go
// on converting. closeEvent uses the answer to decide whether the window may close.
bool MediaPlayerWinCtrl::cancelConverter()
{
    if (!m_convertTask)
        return true;
    // Relies on the order of the states: up to Paused the task is unfinished and the user is
    // asked; later states need no question.
    if (m_convertTask->state() > IM_ConvertTask::Paused) {
        m_converterBox->hide();
        m_convertTask->removeDelegate(this);
        m_convertTask->syncCancel();
        m_convertTask.reset();
        return true;
    }
    const int answer = MGMessageBox::messageTitleDefaultButtonOtherButtonAdjustButtonSizeParentRect(
        Localizer::string(QStringLiteral("Are you sure you want to cancel converting?")), QString(),
        Localizer::string(QStringLiteral("Yes")), Localizer::string(QStringLiteral("No")), true, frameGeometry());
    // 1 is the answer for the first button, Yes. Any other answer keeps the task running.
    if (answer != 1)
        return false;
    m_convertTask->removeDelegate(this);
    m_convertTask->syncCancel();
    m_convertTask.reset();
    m_converterBox->hide();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Keys, mouse, full screen and closing

void MediaPlayerWinCtrl::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        // A disabled play button means that nothing can be played or paused now, and the key
        // follows it.
        if (m_playButton->isEnabled())
            m_playLook ? clickPlay() : clickPause();
        return;
    case Qt::Key_Up:
        // Steps of 5, stopped at the ends: from 98 the key gives 100, and Down from 3 gives 0.
        setVolumeValue(std::min(m_volume->maximum(), m_volume->value() + 5));
        return;
    case Qt::Key_Down:
        setVolumeValue(std::max(0, m_volume->value() - 5));
        return;
    case Qt::Key_Left:
        seekBy(-5);
        return;
    case Qt::Key_Right:
        seekBy(5);
        return;
    case Qt::Key_Escape:
        // Escape leaves full screen first; a preview closes on it as a dialog does.
        if (isFullScreen())
            clickFullscreen();
        else if (m_previewOwner)
            close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MediaPlayerWinCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The button is off until something has been opened, so an empty window does not go to full
    // screen.
    if (m_fullscreenButton->isEnabled())
        clickFullscreen();
    event->accept();
}

void MediaPlayerWinCtrl::mousePressEvent(QMouseEvent *event)
{
    // The start point for mouseMoveEvent, which turns the view by the distance from here.
    m_lastDragPoint = event->position().toPoint();
    setFocus();
    QWidget::mousePressEvent(event);
}

void MediaPlayerWinCtrl::mouseMoveEvent(QMouseEvent *event)
{
    // Each move starts the waiting time for hiding the bar again.
    m_lastMouseMove = QDateTime::currentMSecsSinceEpoch();
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (isFullScreen() && m_controlBar->property("autoHidden").toBool()) {
        m_controlBar->setProperty("autoHidden", false);
        layoutChildren();
    }
    // Dragging over the picture turns the view of a 360 video.
    if ((event->buttons() & Qt::LeftButton) && m_engine && m_isMPlayerMode && m_currentMediaItem
        && Extended::getVRMode(*m_currentMediaItem) > 0) {
        const QPoint point = event->position().toPoint();
        const auto rotation = MediaPlayerVRControl::dragRotation(float(point.x() - m_lastDragPoint.x()),
                                                                 float(point.y() - m_lastDragPoint.y()));
        // The point moves along with the mouse, so each event adds only the small step since the
        // last one and not the whole way from the press.
        m_lastDragPoint = point;
        m_engine->setVRRotateAngle(0, rotation.y, rotation.z);
    }
    QWidget::mouseMoveEvent(event);
}

// Zooms a VR video. angleDelta counts eighths of a degree, so a usual wheel notch of 120 becomes
// 15 degrees. When scaleAfterScroll gives no value, the scale stays as it is; without a VR video
// the event goes to the base class.
void MediaPlayerWinCtrl::wheelEvent(QWheelEvent *event)
{
    if (!m_engine || !m_isMPlayerMode || !m_currentMediaItem || Extended::getVRMode(*m_currentMediaItem) == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    if (const std::optional<float> scale
        = MediaPlayerVRControl::scaleAfterScroll(m_engine->getVRShowScale(), float(event->angleDelta().y()) / 8.0f))
        m_engine->setVRShowScale(*scale);
}

// Only asks for the change. The rest happens in changeEvent when the state has changed, so a
// switch made by the window manager takes the same path.
void MediaPlayerWinCtrl::clickFullscreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void MediaPlayerWinCtrl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        updateFullScreenState();
}

void MediaPlayerWinCtrl::updateFullScreenState()
{
    theme();
    m_controlBar->setProperty("autoHidden", false);
    if (isFullScreen()) {
        // Entering full screen counts as a mouse move, so the bar stays for the full waiting time
        // even if the mouse is still.
        m_lastMouseMove = QDateTime::currentMSecsSinceEpoch();
        m_autoHideTimer.start();
    } else {
        m_autoHideTimer.stop();
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    layoutChildren();
}

// Checked once a second: the bar goes away at the first tick after five seconds without a move, so
// between five and six seconds. An open modal dialog keeps the bar and the cursor.
void MediaPlayerWinCtrl::autoHideControllerTimer()
{
    // Override cursors are stacked by Qt. Leaving early when the bar is already hidden sets the
    // blank cursor once per hiding, so one restore brings the old cursor back.
    if (!isFullScreen() || m_controlBar->property("autoHidden").toBool())
        return;
    if (QDateTime::currentMSecsSinceEpoch() - m_lastMouseMove < 5000 || QApplication::activeModalWidget())
        return;
    m_controlBar->setProperty("autoHidden", true);
    QApplication::setOverrideCursor(Qt::BlankCursor);
    layoutChildren();
}

// Gives the user two chances to stay: while a preview is converting, and while a device is
// playing. An ignored event leaves the window open with its state unchanged; otherwise
// windowWillClose clears up.
void MediaPlayerWinCtrl::closeEvent(QCloseEvent *event)
{
    if (m_isPreviewMode && m_convertTask && m_convertTask->state() <= IM_ConvertTask::Paused && !cancelConverter()) {
        event->ignore();
        return;
    }
    m_converterBox->hide();
    if (!m_isMPlayerMode && m_playDevice && m_engine) {
        const int status = m_engine->playStatus();
        // In these states, or after an error, nothing is being streamed that the question could
        // protect.
        const bool quiet = status == ZQUltraPlayer::StatusIdle || status == ZQUltraPlayer::StatusStopped
            || status == ZQUltraPlayer::StatusClosed || m_playError;
        if (!quiet
            && MGMessageBox::messageTitleDefaultButtonOtherButtonAdjustButtonSizeParentRect(
                   Localizer::string(QStringLiteral("Are you sure want to cancel the streaming?")),
                   Localizer::string(QStringLiteral("Warning")), Localizer::string(QStringLiteral("YES")),
                   Localizer::string(QStringLiteral("NO")), true, frameGeometry())
                != 1) {
            event->ignore();
            return;
        }
    }
    event->accept();
    windowWillClose();
}

void MediaPlayerWinCtrl::windowWillClose()
{
    if (m_currentMediaItem)
        Extended::restoreVRState(*m_currentMediaItem, m_originVRMode);
    if (isFullScreen())
        showNormal();
    // stop drops a load still running and, outside media item mode, empties m_playItem; reset then
    // puts a fresh engine and empty controls in place for the next opening.
    stop();
    reset();
    // The modality stays as it is until the window has hidden: a window that stops being modal while
    // shown is never taken off the application's list of modal windows, and every other window would
    // stay blocked. The next opening shows the window as what it is then.
    m_previewOwner = nullptr;
    if (m_convertTask) {
        m_convertTask->removeDelegate(this);
        m_convertTask.reset();
    }
    m_isPreviewMode = false;
    // The callback is taken out before it is called, so it runs once even if it closes or reopens
    // this window. It comes last because by then the preview's state has been cleared.
    if (std::function<void()> closed = std::exchange(m_previewClosed, {}))
        closed();
}

QString MediaPlayerWinCtrl::playedTimeText() const
{
    return m_playedTimeLabel->text();
}

QString MediaPlayerWinCtrl::durationText() const
{
    return m_durationLabel->text();
}
