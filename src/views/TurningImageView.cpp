/*
 * Runs an endless animation that feeds an angle into angle_, and paints the image rotated by that
 * angle about the centre. animation_ doubles as the running flag: it guards against a second
 * start, decides with drawsWhenStopped_ whether the image is drawn, and is cleared on stop.
 */
#include "TurningImageView.h"

#include "IM_Logger.h"

#include <QPainter>
#include <numbers>

TurningImageView::TurningImageView(const Turn &turn, QWidget *parent)
    : QWidget(parent)
    , turn_(turn)
{
}

TurningImageView::~TurningImageView()
{
    if (animation_)
        animation_->stop();
}

void TurningImageView::setTurningImage(const QImage &image)
{
    turning_ = image;
    update();
}

void TurningImageView::setBackgroundImage(const QImage &image)
{
    background_ = image;
    update();
}

void TurningImageView::startAnimating()
{
    if (animation_)
        return;
    show();
    auto *animation = new QVariantAnimation(this);
    // The angle counts counter-clockwise: a clockwise turn runs it down.
    const qreal turn = 2 * std::numbers::pi;
    animation->setStartValue(turn_.clockwise ? turn : 0.0);
    animation->setEndValue(turn_.clockwise ? 0.0 : turn);
    animation->setDuration(turn_.periodMs);
    animation->setEasingCurve(turn_.easing);
    // A loop count of -1 repeats until stopped, so stopAnimating or the destructor has to end it.
    animation->setLoopCount(-1);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        angle_ = v.toReal();
        update();
    });
    animation_ = animation;
    IM_Logger::info(QStringLiteral("animationDidStart"));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TurningImageView::stopAnimating()
{
    if (hidesWhenStopped_)
        hide();
    if (animation_) {
        animation_->stop(); // deletes itself later
        // The object lives on until its deferred deletion, so the pointer is cleared here to let
        // isAnimating answer false and a new start work at once.
        animation_ = nullptr;
        IM_Logger::info(QStringLiteral("animationDidStop"));
    }
    if (uprightWhenStopped_)
        angle_ = 0;
    update();
}

void TurningImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!background_.isNull())
        p.drawImage(QRectF(rect()), background_);
    if (turning_.isNull() || (!animation_ && !drawsWhenStopped_))
        return;
    p.translate(width() / 2.0, height() / 2.0);
    // QPainter turns clockwise for positive degrees, hence the minus: an angle of pi / 2 becomes
    // -90.
    p.rotate(-angle_ * 180 / std::numbers::pi); // counter-clockwise on screen, as a turn about z with y up
    p.drawImage(QRectF(-width() / 2.0, -height() / 2.0, width(), height()), turning_);
}
