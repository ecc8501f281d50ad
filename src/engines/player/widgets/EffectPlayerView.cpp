/*
 * Draws one picture of the effect player with QPainter from the player's current image. The view
 * reports its size on construction and on each resize, and the player's frameChanged schedules a
 * repaint. Painting then asks the player afresh for the image, the layout and the display region,
 * so the view stores no frame itself.
 */
#include "EffectPlayerView.h"

#include "Localizer.h"
#include "MpvEffectPlayer.h"

#include <QPainter>
#include <QResizeEvent>

EffectPlayerView::EffectPlayerView(MpvEffectPlayer *player, int picture, QWidget *parent)
    : QWidget(parent)
    , m_player(player)
    , m_picture(picture)
{
    // paintEvent fills the whole widget with black first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(picture == IM_EffectPlayer::SourcePicture ? Localizer::string(QStringLiteral("Original Preview"))
                                                                : Localizer::string(QStringLiteral("Output Preview")));
    if (player) {
        connect(player, &MpvEffectPlayer::frameChanged, this, qOverload<>(&QWidget::update));
        player->setViewSize(picture, size());
    }
}

void EffectPlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_player)
        m_player->setViewSize(m_picture, event->size());
}

void EffectPlayerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_player)
        return;
    const QImage frame = m_player->currentFrame();
    const MpvEffectPlayer::FrameLayout layout = m_player->frameLayout();
    const QRect part = m_picture == IM_EffectPlayer::SourcePicture ? layout.sourcePart : layout.outputPart;
    const tagRECT region = m_player->getImageDisplayRegion(m_picture);
    const QRect target(QPoint(region.left, region.top), QPoint(region.right - 1, region.bottom - 1));
    // The image and the layout are fetched separately; a part reaching outside the image is not
    // drawn, which leaves the view black.
    if (frame.isNull() || part.isEmpty() || target.isEmpty() || !frame.rect().contains(part))
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame, part);
}
