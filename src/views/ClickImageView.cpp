/*
 * Shows an image centred and opens the stored address when the mouse is released over it.
 */
#include "ClickImageView.h"

#include "ViewDrawing.h"
#include "ZQTextFieldURL.h"

#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

ClickImageView::ClickImageView(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickImageView::setImage(const QImage &image)
{
    image_ = image;
    update();
}

void ClickImageView::paintEvent(QPaintEvent *)
{
    if (image_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF s = ViewDrawing::pointSize(image_);
    // Too large in one direction is enough to shrink both: 60 by 30 in a 30 by 30 view becomes 30
    // by 15.
    if (s.width() > width() || s.height() > height())
        s.scale(size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s), image_);
}

void ClickImageView::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the view opens nothing.
    if (!url_.isEmpty() && rect().contains(event->position().toPoint()))
        ZQTextFieldURL::openUrl(QUrl::fromUserInput(url_));
    QWidget::mouseReleaseEvent(event);
}
