/*
 * Turns the source image and the item's current settings into the picture that paintEvent() draws.
 * Neither setImage() nor setItemCtrl() changes what is shown; update() has to follow them, and it
 * starts again from the stored copy, so edits do not pile up.
 */
#include "ImageEffectView.h"

#include "IM_Logger.h"
#include "ImageDrawing.h"

#include <QPainter>

ImageEffectView::ImageEffectView(QWidget *parent)
    : QWidget(parent)
{
}

void ImageEffectView::setImage(const QImage &image)
{
    m_image = image.width() > kPreviewSide || image.height() > kPreviewSide
        ? image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : image;
    m_ratio = image.width() > 0 ? double(m_image.width()) / image.width() : 1;
    m_filter.setCGImageRef(m_image);
}

void ImageEffectView::update()
{
    if (!m_item)
        return;
    if (m_image.isNull()) {
        IM_Logger::error(QStringLiteral("gen cgImage failed...."));
        return;
    }
    const QRectF crop = m_item->cropRect();
    QImage image = m_image;
    // The crop is in source pixels: a 2400 pixel wide source gives a ratio of 0.5, so x 600 and
    // width 1200 become 300 and 600.
    if (!crop.isEmpty() && crop != m_item->orignalRect())
        image = cropImage(
            m_image, QRectF(crop.x() * m_ratio, crop.y() * m_ratio, crop.width() * m_ratio, crop.height() * m_ratio));
    m_filter.setCGImageRef(CGRotatedAndFlipedImage(image, m_item->imageOrientation()));
    m_filter.setSaturation(m_item->saturation());
    m_filter.setBrightness(m_item->brightness());
    m_filter.setContrast(m_item->contrast());
    m_shown = m_filter.createOutputImage();
    // Qualified because this class hides the name; a plain update() would recurse.
    QWidget::update();
}

void ImageEffectView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_shown.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fittingSizeToBounds(QRectF(rect()), QSizeF(m_shown.size())), m_shown);
}
