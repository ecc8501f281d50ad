/*
 * Plays one file at a time in an engine that is made for the first file and then reused.
 * setPlayFile() stops the old file, stores the new path and opens it; the open callback sets the
 * volume and starts playing. The engine then reports back through the delegate methods, which show
 * the picture or hide it again. m_path is the shared key: while it is empty nothing is chosen, and
 * a callback carrying another path is out of date.
 */
#include "MBProxyPlayer.h"

#include "IM_Logger.h"
#include "MpvUltraPlayer.h"
#include "UltraPlayerView.h"
#include "UserDefaults.h"
#include "ZQUltraPlayer.h"

#include <QEvent>

#include <algorithm>

namespace {

// Keeps the picture and the cover as large as the view they sit in.
class FillParent : public QObject
{
public:
    FillParent(QWidget *parent, std::function<void()> relayout)
        : QObject(parent)
        , m_relayout(std::move(relayout))
    {
        parent->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The event is only watched; returning false lets the view handle its own resize as usual.
        if (event->type() == QEvent::Resize)
            m_relayout();
        return false;
    }

private:
    std::function<void()> m_relayout;
};

} // namespace

MBProxyPlayer::MBProxyPlayer(QWidget *superView, EngineFactory engines, ViewFactory views)
    : m_superView(superView)
    , m_engines(std::move(engines))
    , m_views(std::move(views))
{
    if (!m_engines)
        m_engines = [] { return std::make_unique<MpvUltraPlayer>(); };
    if (!m_views)
        m_views = [](ZQUltraPlayer &engine, QWidget *parent) -> QWidget * {
            // The default view can draw only an mpv engine; any other gets null and plays without
            // a picture.
            auto *mpv = qobject_cast<MpvUltraPlayer *>(&engine);
            return mpv ? UltraPlayerView::create(mpv, parent) : nullptr;
        };
    if (m_superView)
        new FillParent(m_superView, [this] {
            if (m_view)
                m_view->setGeometry(m_superView->rect());
        });
    m_silentObserver = UserDefaults::standard().observe(
        QStringLiteral("GeneralSilentPlayMode"),
        [this](const QVariant &value) {
            m_silent = value.toBool();
            applyVolume();
        },
        true);
}

MBProxyPlayer::~MBProxyPlayer()
{
    // The delegate is taken away before closing, so the engine cannot call back into an object
    // that is being destroyed.
    if (m_engine) {
        m_engine->setDelegate(nullptr);
        m_engine->close();
    }
    delete m_view.data();
}

void MBProxyPlayer::setPlayFile(const QString &path)
{
    if (path.isEmpty()) {
        stop();
        return;
    }
    // stop() clears m_path, so it has to run before the new path is stored.
    stop();
    m_path = path;
    if (!m_engine) {
        m_engine = m_engines();
        if (!m_engine)
            return;
        m_engine->setDelegate(this);
        if (m_superView && m_views) {
            m_view = m_views(*m_engine, m_superView);
            if (m_view) {
                m_view->setGeometry(m_superView->rect());
                m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
                m_view->hide();
            }
        }
    }
    // The engine opens in the background; the caller gets control back at once.
    QPointer<MBProxyPlayer> self(this);
    m_engine->open(path, -1, ZQUltraPlayer::PlayLocal, 1, [self, path] {
        // Choose A, then B before A has opened: A's callback finds B in m_path and does nothing.
        // After stop() it finds an empty path.
        if (!self || self->m_path != path || !self->m_engine)
            return;
        // A volume set while no file was chosen was only stored, so it is handed to the engine
        // here, before playing starts.
        self->applyVolume();
        self->m_engine->play();
    });
}

bool MBProxyPlayer::play()
{
    if (!m_engine || m_path.isEmpty())
        return false;
    m_engine->play();
    return true;
}

void MBProxyPlayer::pause()
{
    if (m_engine)
        m_engine->pause();
}

void MBProxyPlayer::resume()
{
    if (m_engine)
        m_engine->resume();
}

void MBProxyPlayer::stop()
{
    m_path.clear();
    // A seek cut off by the stop must not make seekDidEnd() resume whatever plays next.
    m_seekPaused = false;
    if (m_engine) {
        m_engine->stop();
        m_engine->close();
    }
    showPicture(false);
}

bool MBProxyPlayer::isPlay() const
{
    return m_engine && m_engine->playStatus() == ZQUltraPlayer::StatusPlaying;
}

void MBProxyPlayer::setVolume(int volume)
{
    // The wanted volume is kept apart from the muting, so it comes back when silent mode ends. A
    // request of 150 is stored as 100.
    m_volume = std::clamp(volume, 0, 100);
    applyVolume();
}

void MBProxyPlayer::applyVolume()
{
    if (m_engine && !m_path.isEmpty())
        m_engine->setVolume(m_silent ? 0 : m_volume);
}

void MBProxyPlayer::seekRealPlayTime(double seconds)
{
    if (m_engine)
        m_engine->seek(seconds);
}

void MBProxyPlayer::seekDidStart()
{
    // Only a file that was playing is paused and remembered; one already paused stays paused when
    // the seek ends.
    if (isPlay()) {
        m_engine->pause();
        m_seekPaused = true;
    }
}

void MBProxyPlayer::seekDidEnd()
{
    // The status is asked again because the file may have left the paused state during the seek.
    if (m_engine && m_seekPaused && m_engine->playStatus() == ZQUltraPlayer::StatusPaused)
        m_engine->resume();
    m_seekPaused = false;
}

double MBProxyPlayer::realProgressTime() const
{
    return m_engine ? m_engine->position() : 0;
}

double MBProxyPlayer::length() const
{
    return m_engine ? m_engine->duration() : 0;
}

void MBProxyPlayer::showPicture(bool picture)
{
    if (!m_view)
        return;
    m_view->setVisible(picture);
    if (picture)
        m_view->raise();
}

void MBProxyPlayer::mediaPlayDidStarted()
{
    // A file without video leaves the engine's view hidden, so the cover beneath stays visible.
    showPicture(m_engine && m_engine->videoEnabled());
}

void MBProxyPlayer::mediaPlayDidEnd()
{
    // A preview shows its file once; the last picture stays.
}

void MBProxyPlayer::mediaPlayDidError(const QString &error)
{
    IM_Logger::error(QStringLiteral("Media browser preview of %1 failed: %2").arg(m_path, error));
    showPicture(false);
}
