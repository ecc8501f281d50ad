#include "CircleImageView.h"

#include "IM_Logger.h"

#include <QPainter>
#include <numbers>

CircleImageView::CircleImageView(QWidget *parent)
    : QWidget(parent)
{
}

CircleImageView::~CircleImageView()
{
    if (animation_)
        animation_->stop();
}

void CircleImageView::setImage(const QImage &image)
{
    image_ = image;
    update();
}

void CircleImageView::startAnimating()
{
    if (animation_)
        return;
    show();
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(2 * std::numbers::pi);
    animation->setEndValue(0.0);
    animation->setDuration(1000);
    animation->setLoopCount(-1);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        angle_ = v.toReal();
        update();
    });
    animation_ = animation;
    IM_Logger::info(QStringLiteral("animationDidStart"));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CircleImageView::stopAnimating()
{
    hide();
    if (animation_) {
        animation_->stop();
        IM_Logger::info(QStringLiteral("animationDidStop"));
    }
}

void CircleImageView::paintEvent(QPaintEvent *)
{
    if (image_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(-angle_ * 180 / std::numbers::pi);
    p.drawImage(QRectF(-width() / 2.0, -height() / 2.0, width(), height()), image_);
}
