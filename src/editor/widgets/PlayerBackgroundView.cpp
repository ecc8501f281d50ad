/*
 * Shows the player's picture and moves this very widget, children included, between its host and a
 * frameless top-level window. Entering remembers the host, builds the window and its control strip
 * the first time, and reparents the view; exiting reverses that and keeps both parts hidden for
 * reuse. m_bInFullScreenMode decides how keys, mouse moves and double clicks are handled, and the
 * controller is told of each change. A single-shot timer takes the floating strip away again.
 */
#include "PlayerBackgroundView.h"

#include "IM_Logger.h"
#include "PlayerControlStrip.h"
#include "PlayerViewController.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int kFullControlsHeight = 40;
constexpr int kFullControlsBottom = 50;
} // namespace

PlayerBackgroundView::PlayerBackgroundView(PlayerViewController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and the floating strip would not
    // appear on a plain move.
    setMouseTracking(true);
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(kControlsHideMs);
    connect(m_hideTimer, &QTimer::timeout, this, &PlayerBackgroundView::hideFullScreenControllerView);
}

PlayerBackgroundView::~PlayerBackgroundView() = default;

void PlayerBackgroundView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void PlayerBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color.isValid() ? m_color : QColor::fromRgbF(0.196f, 0.196f, 0.196f));
}

void PlayerBackgroundView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitChildren();
    placeControls();
}

void PlayerBackgroundView::fitChildren()
{
    // The player's picture and the cover always fill the view, in its window or on the whole screen.
    for (QObject *child : children()) {
        auto *view = qobject_cast<QWidget *>(child);
        // The strip has its own place, set by placeControls(), and child windows such as dialogs
        // keep their own geometry.
        if (view && view != m_fullControls && !view->isWindow())
            view->setGeometry(rect());
    }
}

void PlayerBackgroundView::placeControls()
{
    if (!m_fullControls)
        return;
    // On a 1920 by 1080 view the strip is 640 wide at (640, 990); on one 600 wide it shrinks to
    // 560, leaving 20 on each side.
    const int w = std::min(width() - 40, 640);
    m_fullControls->setGeometry((width() - w) / 2, height() - kFullControlsBottom - kFullControlsHeight, w,
                                kFullControlsHeight);
}

void PlayerBackgroundView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_needFullScreenMode) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (m_bInFullScreenMode)
        playerExitFullScreenMode();
    else
        playerEnterFullScreenMode();
}

void PlayerBackgroundView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bInFullScreenMode)
        showFullScreenControllerView();
    QWidget::mouseMoveEvent(event);
}

void PlayerBackgroundView::keyPressEvent(QKeyEvent *event)
{
    // Outside full screen the edit window's keys apply (frame steps, Cancel).
    if (!m_bInFullScreenMode || !m_controller) {
        // The base class ignores keys it does not use, which lets them travel on to the parent
        // widget.
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        m_controller->playOrPause();
        break;
    case Qt::Key_Left:
        m_controller->back();
        break;
    case Qt::Key_Right:
        m_controller->next();
        break;
    case Qt::Key_Escape:
        playerExitFullScreenMode();
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

void PlayerBackgroundView::playerEnterFullScreenMode()
{
    if (m_bInFullScreenMode)
        return;
    IM_Logger::info(QStringLiteral("%1 Enter").arg(QLatin1String(Q_FUNC_INFO)));
    // Must be read before the setParent() below, since afterwards the parent is the full-screen
    // window and the way back would be lost.
    m_host = parentWidget();
    if (!m_fullScreenWindow) {
        // Parented to the host's window, which therefore owns it and deletes it.
        m_fullScreenWindow = new QWidget(m_host ? m_host->window() : nullptr, Qt::Window | Qt::FramelessWindowHint);
        m_fullScreenWindow->setAccessibleName(QStringLiteral("Output Preview"));
        m_fullScreenWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        m_fullControls
            = new PlayerControlStrip(m_controller, kFullControlsHeight, nullptr, PlayerControlStrip::FullScreen);
        connect(m_fullControls, &PlayerControlStrip::fullScreenClicked, this,
                &PlayerBackgroundView::playerExitFullScreenMode);
        m_fullControls->hide();
    }
    // Set before the strip is requested at the end, because showFullScreenControllerView() does
    // nothing while this is false.
    m_bInFullScreenMode = true;
    if (m_controller)
        m_controller->setFullScreen(true);
    const QScreen *screen = m_host ? m_host->screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1280, 720);
    m_fullScreenWindow->setGeometry(screenRect);
    // Reparenting hides a widget, hence the explicit show() once the geometry is set.
    setParent(m_fullScreenWindow);
    // As a child of the view the strip floats over the picture and shares the view's coordinates.
    m_fullControls->setParent(this);
    m_fullControls->hide();
    setGeometry(QRect(QPoint(), screenRect.size()));
    show();
    m_fullScreenWindow->showFullScreen();
    m_fullScreenWindow->raise();
    m_fullScreenWindow->activateWindow();
    setFocus(Qt::OtherFocusReason);
    Q_EMIT fullScreenChanged(true);
    showFullScreenControllerView();
}

void PlayerBackgroundView::playerExitFullScreenMode()
{
    if (!m_bInFullScreenMode)
        return;
    IM_Logger::info(QStringLiteral("%1 Enter").arg(QLatin1String(Q_FUNC_INFO)));
    // Asked before the view is moved; the answer is kept so that playback resumes at the end only
    // if this call paused it.
    const bool paused = m_controller && m_controller->backgroundViewWillExitFullScreenToPausePlayer();
    hideFullScreenControllerView();
    m_bInFullScreenMode = false;
    setParent(m_host);
    // The host is a guarded pointer and may have been destroyed meanwhile; there is then no size
    // to take over.
    if (m_host)
        setGeometry(QRect(QPoint(), m_host->size()));
    show();
    if (m_fullScreenWindow)
        m_fullScreenWindow->hide();
    if (m_controller)
        m_controller->setFullScreen(false);
    Q_EMIT fullScreenChanged(false);
    // Comes last, when the view is back in place and the listeners of fullScreenChanged have run.
    if (paused && m_controller)
        m_controller->backgroundViewToResumePlayerAfterExitFullScreenMode();
}

void PlayerBackgroundView::showFullScreenControllerView()
{
    if (!m_bInFullScreenMode || !m_fullControls)
        return;
    // Moves while the strip is visible do not restart the timer: with one at 0 s and another at 3
    // s, it still hides at 5 s.
    if (m_fullControls->isVisible())
        return;
    // Shown for five seconds; a mouse move after that brings them back.
    m_hideTimer->start();
    placeControls();
    m_fullControls->show();
    m_fullControls->raise();
}

void PlayerBackgroundView::hideFullScreenControllerView()
{
    // Leaving full screen also comes through here, so no pending timeout is left over to cut short
    // the strip's next appearance.
    m_hideTimer->stop();
    if (m_fullControls)
        m_fullControls->hide();
}

bool PlayerBackgroundView::isFullScreenControllerShown() const
{
    return m_fullControls && m_fullControls->isVisible();
}
