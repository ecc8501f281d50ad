/*
 * Draws an image and sends clicked on a left release if the pointer was in the cell at some point
 * of the press. tracking_ marks a left press in progress, and mouseDown_ latches the first event
 * that falls inside.
 */
#include "TLImageCell.h"

#include "ImageButtonLook.h"

#include <QMouseEvent>
#include <QPainter>

TLImageCell::TLImageCell(QWidget *parent)
    : QWidget(parent)
{
}

void TLImageCell::setImage(const QImage &image)
{
    image_ = image;
    update();
}

void TLImageCell::setImageSize(const QSizeF &size)
{
    imageSize_ = size;
    update();
}

QRectF TLImageCell::imageDrawRect() const
{
    return ImageButtonLook::centredImageRect(rect(), imageSize_);
}

void TLImageCell::paintEvent(QPaintEvent *)
{
    if (image_.isNull() || imageSize_.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(imageDrawRect(), image_);
}

// Sets the flag but does not clear it when the pointer is outside, so dragging out of the cell
// keeps the click.
void TLImageCell::noteMouse(const QPointF &pos)
{
    // The whole cell is the image's rectangle; the mouse counts anywhere in it.
    if (rect().contains(pos.toPoint())) {
        mouseDown_ = true;
        update();
    }
}

void TLImageCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    tracking_ = true;
    noteMouse(event->position());
}

void TLImageCell::mouseMoveEvent(QMouseEvent *event)
{
    // Moves made while another button alone is held are left out.
    if (tracking_)
        noteMouse(event->position());
}

void TLImageCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !tracking_)
        return;
    tracking_ = false;
    if (mouseDown_) {
        // Both flags are cleared before the signal, so a slot that reads mouseDown() gets false.
        mouseDown_ = false;
        update();
        Q_EMIT clicked(this);
    }
}
