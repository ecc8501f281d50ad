/*
 * Shows a framed thumbnail and passes hover changes to an optional delegate. The frame is applied
 * once, when the picture is set, so painting only places the finished image and, for child rows,
 * the badge.
 */
#include "MTImageView.h"

#include "MTImageViewDelegate.h"
#include "NSImageFrameDrawer.h"
#include "UIManager.h"
#include "ViewDrawing.h"

#include <QMouseEvent>
#include <QPainter>

MTImageView::MTImageView(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
}

void MTImageView::setImage(const QImage &image)
{
    // image() therefore returns the framed picture, not the one passed in; a null image clears the
    // view.
    image_ = image.isNull() ? QImage() : FrameDrawer::imageWithRoundRectSize(image, QSize(126, 70), kFrameBorder);
    update();
}

void MTImageView::paintEvent(QPaintEvent *)
{
    // Without a picture the badge is not drawn either.
    if (image_.isNull())
        return;
    QPainter p(this);
    const QSizeF s = ViewDrawing::pointSize(image_);
    // The picture sits at the view's bottom left, the child badge at its bottom right.
    ViewDrawing::drawImageAt(p, QPointF(0, height() - s.height()), image_);
    if (childrenNode_) {
        const QImage badge = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-840_"));
        const QSizeF b = ViewDrawing::pointSize(badge);
        ViewDrawing::drawImageAt(p, QPointF(width() - b.width() - 2, height() - b.height()), badge);
    }
}

void MTImageView::enterEvent(QEnterEvent *event)
{
    if (delegate_)
        delegate_->mtImageViewMouseEntered();
    QWidget::enterEvent(event);
}

void MTImageView::leaveEvent(QEvent *event)
{
    if (delegate_)
        delegate_->mtImageViewMouseExited();
    QWidget::leaveEvent(event);
}

void MTImageView::mouseMoveEvent(QMouseEvent *event)
{
    // While a button is held Qt keeps sending moves here even from outside the widget, hence the
    // bounds test. The delegate hears "entered" on each move inside, so it must accept repeats.
    if (delegate_) {
        if (rect().contains(event->position().toPoint()))
            delegate_->mtImageViewMouseEntered();
        else
            delegate_->mtImageViewMouseExited();
    }
    QWidget::mouseMoveEvent(event);
}
