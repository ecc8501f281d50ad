/*
 * Paints the stored cover at the largest size that fits the view in its own proportions, centred;
 * a null cover paints nothing.
 */
#include "MediaBrowserPlayerCoverView.h"

#include <QPainter>

MediaBrowserPlayerCoverView::MediaBrowserPlayerCoverView(QWidget *parent)
    : QWidget(parent)
{
}

void MediaBrowserPlayerCoverView::setCover(const QImage &cover)
{
    m_cover = cover;
    update();
}

void MediaBrowserPlayerCoverView::paintEvent(QPaintEvent *)
{
    if (m_cover.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Keep the picture's shape inside the view.
    const QSizeF fitted = QSizeF(m_cover.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    // A 100 x 100 cover in a 240 x 135 view is drawn at 135 x 135, with 52.5 free on the left and
    // right.
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, m_cover);
}
