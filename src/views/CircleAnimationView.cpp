#include "CircleAnimationView.h"

#include "IM_Logger.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <numbers>

CircleAnimationView::CircleAnimationView(QWidget *parent)
    : QWidget(parent)
{
}

CircleAnimationView::~CircleAnimationView()
{
    if (animation_)
        animation_->stop();
}

void CircleAnimationView::setBgImage(const QImage &image)
{
    bgImage_ = image;
    update();
}

void CircleAnimationView::setCircleImage(const QImage &image)
{
    circleImage_ = image;
    update();
}

void CircleAnimationView::startAnimating()
{
    if (animation_)
        return;
    show();
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(2 * std::numbers::pi);
    animation->setDuration(3000);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setLoopCount(-1);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        angle_ = v.toReal();
        update();
    });
    animation_ = animation;
    IM_Logger::info(QStringLiteral("animationDidStart"));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CircleAnimationView::stopAnimating()
{
    if (hidesWhenStopped_)
        hide();
    if (animation_) {
        animation_->stop();
        IM_Logger::info(QStringLiteral("animationDidStop"));
    }
    angle_ = 0;
    update();
}

void CircleAnimationView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!bgImage_.isNull())
        p.drawImage(QRectF(rect()), bgImage_);
    if (!animation_ || circleImage_.isNull())
        return;
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(-angle_ * 180 / std::numbers::pi); // counter-clockwise, as a rotation about z with y up
    p.drawImage(QRectF(-width() / 2.0, -height() / 2.0, width(), height()), circleImage_);
}

void CircleAnimationView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void CircleAnimationView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void CircleAnimationView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void CircleAnimationView::wheelEvent(QWheelEvent *event)
{
    event->accept();
}
