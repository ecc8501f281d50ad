/*
 * Paints the slider's track and, outside trim mode, the played part over it, using flat theme
 * colours where an image is missing.
 */
#include "MTPlaySliderBar.h"

#include "ThemeColor.h"

#include <QPainter>

#include <algorithm>

MTPlaySliderBar::MTPlaySliderBar(const QRect &frame, QWidget *parent)
    : PlaySliderBar(frame, parent)
{
}

void MTPlaySliderBar::drawTrack(QPainter &p)
{
    const QRectF track = trackRect();
    const qreal played = playedWidth();
    if (!sliderImage().isNull())
        p.drawImage(track, sliderImage());
    else
        p.fillRect(track, QColor(ThemeColor::slotColor()));
    if (trimMode() || played <= 0)
        return;
    const QRectF playedRect(track.x(), track.y(), played, track.height());
    const QImage &image = playedSectionImage();
    // Takes only as much of the image as was played: 50 played of a 200-wide image copies its left
    // 50, unstretched horizontally.
    if (!image.isNull())
        p.drawImage(playedRect, image, QRectF(0, 0, std::min<qreal>(played, image.width()), image.height()));
    else
        p.fillRect(playedRect, QColor(ThemeColor::accentColor()));
}
