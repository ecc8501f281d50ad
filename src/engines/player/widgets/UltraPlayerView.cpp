/*
 * Keeps the last image the ultra player rendered and paints it. Rendering happens in renderNow, on
 * the player's frameReady, and not in paintEvent, so repaints for other reasons reuse the stored
 * image.
 */
#include "UltraPlayerView.h"

#include "EffectPlayerHost.h"
#include "Localizer.h"
#include "MpvUltraPlayer.h"
#include "UltraPlayerGLView.h"

#include <QPainter>

UltraPlayerView::UltraPlayerView(MpvUltraPlayer *player, QWidget *parent)
    : QWidget(parent)
    , m_player(player)
{
    setAccessibleName(Localizer::string(QStringLiteral("Video")));
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (player) {
        player->addView();
        connect(player, &MpvUltraPlayer::frameReady, this, &UltraPlayerView::renderNow);
    }
}

UltraPlayerView::~UltraPlayerView()
{
    if (m_player)
        m_player->removeView();
}

QWidget *UltraPlayerView::create(MpvUltraPlayer *player, QWidget *parent)
{
    if (EffectPlayerHost::openGLAvailable())
        return new UltraPlayerGLView(player, parent);
    return new UltraPlayerView(player, parent);
}

void UltraPlayerView::renderNow()
{
    if (!m_player)
        return;
    const QImage frame = m_player->renderFrame(size() * devicePixelRatioF());
    // A null image leaves the previous frame on screen.
    if (frame.isNull())
        return;
    m_frame = frame;
    // The image was rendered in device pixels; with its ratio set, it covers the widget exactly
    // when drawn at the origin without scaling.
    m_frame.setDevicePixelRatio(devicePixelRatioF());
    update();
}

void UltraPlayerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isNull())
        painter.drawImage(QPoint(0, 0), m_frame);
}
