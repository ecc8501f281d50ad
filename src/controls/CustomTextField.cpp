/*
 * Stretches the picture over the whole label, then lets QLabel draw its content on top.
 */
#include "CustomTextField.h"

#include <QPainter>

CustomTextField::CustomTextField(QWidget *parent)
    : QLabel(parent)
{
}

void CustomTextField::setBackgroundImg(const QImage &image)
{
    background_ = image;
    update();
}

void CustomTextField::paintEvent(QPaintEvent *event)
{
    if (!background_.isNull()) {
        // Its scope ends this painter before QLabel starts painting.
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), background_);
    }
    QLabel::paintEvent(event);
}
