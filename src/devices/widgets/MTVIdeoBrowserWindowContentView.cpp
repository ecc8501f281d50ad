/*
 * Paints the widget's background as a light grey rectangle with corners rounded by 5, leaving the
 * area outside the corners unpainted.
 */
#include "MTVIdeoBrowserWindowContentView.h"

#include <QPainter>
#include <QPainterPath>

MTVIdeoBrowserWindowContentView::MTVIdeoBrowserWindowContentView(QWidget *parent)
    : QWidget(parent)
{
}

void MTVIdeoBrowserWindowContentView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5, 5);
    const qreal grey = 213.0 / 255.0;
    p.fillPath(path, QColor::fromRgbF(grey, grey, grey, 1.0));
}
