/*
 * Paints the colour first, then the image content above it. Three-part mode ignores the single
 * image altogether, and a null single image leaves just the colour.
 */
#include "ImageBackgroundView.h"

#include "ViewDrawing.h"

#include <QPainter>

ImageBackgroundView::ImageBackgroundView(QWidget *parent)
    : QWidget(parent)
{
}

void ImageBackgroundView::setBackgroundImage(const QImage &image)
{
    backgroundImage_ = image;
    update();
}

void ImageBackgroundView::setIsThreePartMode(bool threePart)
{
    threePart_ = threePart;
    update();
}

void ImageBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF b = rect();
    if (backgroundColor_.isValid())
        p.fillRect(b, backgroundColor_);
    if (threePart_) {
        ViewDrawing::drawThreePartImage(p, b, left_, middle_, right_);
        return;
    }
    if (backgroundImage_.isNull())
        return;
    if (sourceOver_) {
        // Stretches to the view's rectangle without keeping the aspect ratio.
        p.drawImage(b, backgroundImage_);
    } else {
        const QSizeF s = ViewDrawing::pointSize(backgroundImage_);
        // A 40-wide image in a 100-wide view starts at x 30; a larger image gets a negative offset
        // and overhangs equally on both sides.
        ViewDrawing::drawImageAt(p, QPointF((b.width() - s.width()) / 2, (b.height() - s.height()) / 2),
                                 backgroundImage_);
    }
}
