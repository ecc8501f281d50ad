/*
 * Stores a progress value limited by thinProgressValue and paints it as a bar over a track.
 */
#include "ThinProgressView.h"

#include "BackgroundGeometry.h"
#include "ThemeColor.h"

#include <QPaintEvent>
#include <QPainter>

ThinProgressView::ThinProgressView(QWidget *parent)
    : QWidget(parent)
{
}

void ThinProgressView::setProgress(double progress)
{
    progress_ = BackgroundGeometry::thinProgressValue(progress);
    update();
}

void ThinProgressView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(event->rect(), ThemeColor::progressColor().resolvedThemeColor());
    // Drawn after the track so that it covers it: at 0.25 a view 200 wide gets a bar of 50.
    if (progress_ > 0)
        p.fillRect(QRectF(0, 0, width() * progress_, height()), ThemeColor::color_7B4DBC().resolvedThemeColor());
}
