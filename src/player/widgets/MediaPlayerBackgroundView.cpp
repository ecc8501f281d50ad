/*
 * Paints a state picture, a spinner and a line of text over a dark fill. The show methods end in
 * setState, which stores the state and text, may replace the picture, runs the timer just for the
 * two spinner states and asks for a repaint; paintEvent then draws from those fields. The connect,
 * loading and playing methods hand their work to the main thread, while the others touch the
 * widget directly and so must be called on that thread.
 */
#include "MediaPlayerBackgroundView.h"

#include "Localizer.h"
#include "MainThread.h"
#include "ThemeColor.h"
#include "UIManager.h"

#include <QPainter>
#include <QPointer>
#include <QtMath>

#include <algorithm>
#include <cmath>

MediaPlayerBackgroundView::MediaPlayerBackgroundView(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(Localizer::string(QStringLiteral("Player")));
    // Integer division gives 83 ms a tick, so a full cycle of twelve steps takes about a second.
    m_animation.setInterval(1000 / 12);
    connect(&m_animation, &QTimer::timeout, this, [this] {
        m_cycle = std::fmod(m_cycle + 1.0 / 12.0, 1.0);
        update();
    });
}

MediaPlayerBackgroundView::SpinnerGeometry MediaPlayerBackgroundView::spinnerGeometry(double side)
{
    SpinnerGeometry g;
    g.lineWidth = 0.08 * side;
    // Below 32 the strokes are longer in proportion. A side of 125 gives radii of 28.75 and 47.5
    // and a line width of 10.
    g.inner = side < 32 ? 0.27 * side : 0.23 * side;
    g.outer = side < 32 ? 0.48 * side : 0.38 * side;
    return g;
}

void MediaPlayerBackgroundView::setState(State state, const QString &tips, const QString &picture)
{
    m_state = state;
    m_tips = tips;
    // A null name keeps the picture already held; the None and Playing states can pass one because
    // painting skips the picture there.
    if (!picture.isNull())
        m_picture = UIManager::sliceNamedInIllustration(picture);
    const bool animate = state == State::Connect || state == State::Loading;
    if (animate && !m_animation.isActive())
        m_animation.start();
    else if (!animate)
        m_animation.stop();
    update();
}

void MediaPlayerBackgroundView::showNoneAnimation()
{
    setState(State::None, {}, {});
}

void MediaPlayerBackgroundView::showStandByAnimation()
{
    setState(State::StandBy, {}, QStringLiteral("illustration-32_"));
}

void MediaPlayerBackgroundView::showMusicAnimation()
{
    setState(State::Music, {}, QStringLiteral("illustration-175_"));
}

void MediaPlayerBackgroundView::showErrorAnimation(const QString &message)
{
    m_picture = UIManager::sliceNamedInIllustration(QStringLiteral("prompt_"));
    setState(State::Error, message, {});
}

void MediaPlayerBackgroundView::showConnectAnimation(const QString &deviceName)
{
    // The view may be destroyed before the work handed over runs; the QPointer is then null and
    // the work does nothing.
    QPointer<MediaPlayerBackgroundView> self(this);
    dispatchOnMainThread([self, deviceName] {
        if (self)
            self->setState(
                State::Connect,
                Localizer::string(QStringLiteral("Connecting to %@")).replace(QStringLiteral("%@"), deviceName),
                QStringLiteral("illustration-32_"));
    });
}

void MediaPlayerBackgroundView::showLoadingAnimation()
{
    QPointer<MediaPlayerBackgroundView> self(this);
    dispatchOnMainThread([self] {
        if (self)
            self->setState(State::Loading, {}, QStringLiteral("illustration-32_"));
    });
}

void MediaPlayerBackgroundView::showPlayingAnimation(const QString &deviceName)
{
    QPointer<MediaPlayerBackgroundView> self(this);
    dispatchOnMainThread([self, deviceName] {
        if (!self)
            return;
        // Without a name the text is hidden rather than showing "Play On " alone.
        const QString tips = deviceName.isEmpty()
            ? QString()
            : Localizer::string(QStringLiteral("Play On %@")).replace(QStringLiteral("%@"), deviceName);
        self->setState(State::Playing, tips, {});
    });
}

// At 1000 by 600 the stage starts at x 125, y 27. In a view narrower than 750, x goes negative and
// the stage overhangs both sides.
QRect MediaPlayerBackgroundView::stageRect() const
{
    // Centred, a little above the middle so it clears the control bar.
    return QRect((width() - 750) / 2, (height() - 410) / 2 - 68, 750, 410);
}

void MediaPlayerBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(50, 45, 46));
    if (m_state == State::None)
        return;
    const QRect stage = stageRect();
    QRect pictureRect;
    if (!m_picture.isNull() && m_state != State::Playing) {
        const QSize size = m_picture.size() / m_picture.devicePixelRatio();
        pictureRect = QRect(stage.x() + (stage.width() - size.width()) / 2,
                            stage.y() + (stage.height() - size.height()) / 2, size.width(), size.height());
        p.drawImage(pictureRect, m_picture);
    }
    if (m_state == State::Loading || m_state == State::Connect) {
        const double side = 125;
        // The spinner circles the picture when one was drawn, else the middle of the stage.
        const QPointF centre = pictureRect.isValid() ? QPointF(pictureRect.center()) : QPointF(stage.center());
        const SpinnerGeometry g = spinnerGeometry(side);
        // Rounding absorbs the drift of adding twelfths, and the modulo sends a cycle just under 1
        // back to step 0.
        const int step = qRound(m_cycle * 12.0) % 12;
        // Step 0 puts the brightest stroke at the bottom, as y grows downwards; each step moves it
        // 30 degrees anticlockwise, with the fading strokes trailing behind.
        double angle = -(30.0 * step + 270.0);
        p.setRenderHint(QPainter::Antialiasing);
        for (int k = 0; k < 12; ++k) {
            QColor white(Qt::white);
            // Opacity falls with the square root of k: 1.0, 0.8, then 0.6 at k = 4 and 0.4 at k =
            // 9.
            white.setAlphaF(std::max(0.0, 1.0 - 0.2 * std::sqrt(double(k))));
            p.setPen(QPen(white, g.lineWidth, Qt::SolidLine, Qt::RoundCap));
            const double rad = qDegreesToRadians(angle);
            p.drawLine(centre + QPointF(std::cos(rad) * g.inner, std::sin(rad) * g.inner),
                       centre + QPointF(std::cos(rad) * g.outer, std::sin(rad) * g.outer));
            angle += 30.0;
        }
    }
    if (!m_tips.isEmpty()) {
        QFont font = p.font();
        font.setPixelSize(20);
        p.setFont(font);
        p.setPen(ThemeColor::commonTextColor().resolvedThemeColor());
        p.drawText(QRect(stage.x(), stage.bottom() - 40, stage.width(), 40), Qt::AlignCenter, m_tips);
    }
}
