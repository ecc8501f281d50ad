/*
 * Paints an image scaled to fit the widget, with black left wherever the proportions differ;
 * setImage stores the picture and schedules the repaint.
 */
#include "ICThumbnailView.h"

#include "ImageDrawing.h"

#include <QPainter>

ICThumbnailView::ICThumbnailView(QWidget *parent)
    : QWidget(parent)
{
}

void ICThumbnailView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

QRectF ICThumbnailView::resolvedImageFrame() const
{
    // Without this test a null image would pass its zero size to the fitting.
    if (m_image.isNull())
        return {};
    // The same rectangle up or down: the fit is centred.
    return fittingSizeToBounds(QRectF(rect()), QSizeF(m_image.size()));
}

void ICThumbnailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(resolvedImageFrame(), m_image);
    }
}
