/*
 * Fills all but the top 5 pixels; the translucent attribute lets what lies behind show through
 * that strip.
 */
#include "MediaPlayerControlBarView.h"

#include "ThemeColor.h"

#include <QPainter>

MediaPlayerControlBarView::MediaPlayerControlBarView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void MediaPlayerControlBarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect().adjusted(0, 5, 0, 0), ThemeColor::backgroundColor().resolvedThemeColor());
}
