/*
 * Draws a button from images and emits clicked itself, from the left mouse press and from Space or
 * Return, bypassing the press and release handling of QAbstractButton. While it is set, tempImg_
 * takes the place of image_ in shownImage().
 */
#include "BackgroundButton.h"

#include "FocusMark.h"
#include "ImageButtonLook.h"
#include "YUp.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

BackgroundButton::BackgroundButton(QWidget *parent)
    : QAbstractButton(parent)
{
}

void BackgroundButton::setImage(const QImage &image)
{
    image_ = image;
    update();
}

void BackgroundButton::setBackgroundImg(const QImage &image)
{
    backgroundImg_ = image;
    update();
}

void BackgroundButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QImage shown = shownImage();
    if (!shown.isNull())
        p.drawImage(rect(), shown);
    if (!backgroundImg_.isNull()) {
        const QRectF r = ImageButtonLook::centredRect(size(), backgroundImg_.deviceIndependentSize());
        p.drawImage(YUp::toQt(r, height()), backgroundImg_);
    }
    FocusMark::paint(p, *this);
}

void BackgroundButton::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    // Set before the signal so that a repaint during the action, as in a modal loop, shows it. A
    // null alternate image falls back to image_.
    tempImg_ = alternateImage_;
    update();
    // The action runs on the press, without waiting for the release.
    Q_EMIT clicked(false);
    tempImg_ = image_;
}

void BackgroundButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    tempImg_ = image_;
    update();
}

void BackgroundButton::mouseMoveEvent(QMouseEvent *) { }

void BackgroundButton::keyPressEvent(QKeyEvent *event)
{
    // The base class would click on the release of Space, so it is skipped here to keep one key
    // press to one click.
    if (isEnabled() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        Q_EMIT clicked(false);
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
