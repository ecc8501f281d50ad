// Drawing and animation of the thin progress bar, the level bar and the turning images.

#include "BackgroundGeometry.h"
#include "CircleAnimationView.h"
#include "CircleImageView.h"
#include "IM_Logger.h"
#include "QualityLevelView.h"
#include "SliceAssistant.h"
#include "ThemeColor.h"
#include "ThinProgressView.h"
#include "ViewDrawing.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <numbers>

ThinProgressView::ThinProgressView(QWidget *parent)
    : QWidget(parent)
{
}

void ThinProgressView::setProgress(double progress)
{
    // The value is stored as thinProgressValue returns it, and painting multiplies the width by
    // that result.
    progress_ = BackgroundGeometry::thinProgressValue(progress);
    update();
}

void ThinProgressView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // The track is filled only where a repaint is due. The bar then goes on top from the left: a
    // stored 0.25 in a view 200 wide covers 50.
    p.fillRect(event->rect(), ThemeColor::progressColor().resolvedThemeColor());
    if (progress_ > 0)
        p.fillRect(QRectF(0, 0, width() * progress_, height()), ThemeColor::color_7B4DBC().resolvedThemeColor());
}

QualityLevelView::QualityLevelView(QWidget *parent)
    : QWidget(parent)
{
}

void QualityLevelView::setTotalMediaVolumePerTotalDiscVolume(double ratio)
{
    percent_ = ratio;
    update();
}

void QualityLevelView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF r = rect();
    // The track is painted before the bar is worked out, so it shows even when there is no bar.
    SliceAssistant::draw3PartImage(p, r, QStringLiteral("id2-288_"), QStringLiteral("MainSlice"),
                                   SliceAssistant::compositionModeFromAppKit(5), 1.0);
    const auto bar = BackgroundGeometry::qualityLevelBar(r, height(), percent_);
    if (!bar)
        return;
    // The bar is mapped to widget coordinates before use, and the gradient spans the mapped bar
    // rather than the whole track, so its last stop sits at the bar's right end.
    const QRectF target = BackgroundGeometry::toWidgetRect(*bar, height());
    QLinearGradient gradient(target.topLeft(), target.topRight());
    for (const auto &[position, color] : BackgroundGeometry::qualityLevelStops(percent_))
        gradient.setColorAt(position, color);
    p.fillRect(target, gradient);
}

CircleAnimationView::CircleAnimationView(QWidget *parent)
    : QWidget(parent)
{
}

CircleAnimationView::~CircleAnimationView()
{
    // The tick handler writes to this object, so the animation must not tick while the view is
    // being destroyed.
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
    // An existing animation is kept, so a second call neither restarts the turn nor adds another
    // animation writing the same angle.
    if (animation_)
        return;
    show();
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(2 * std::numbers::pi);
    animation->setDuration(3000);
    // Each turn starts and ends slowly. After 750 of the 3000 ms the eased progress is 2 * 0.25 *
    // 0.25 = 0.125, or 45 degrees; halfway through it is 180.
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
    // Hiding is optional here: a view that stays visible goes on showing its background picture.
    if (hidesWhenStopped_)
        hide();
    if (animation_) {
        animation_->stop();
        IM_Logger::info(QStringLiteral("animationDidStop"));
    }
    // The angle goes back to 0 so that it does not keep the value of the last tick.
    angle_ = 0;
    update();
}

void CircleAnimationView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!bgImage_.isNull())
        p.drawImage(QRectF(rect()), bgImage_);
    // The turning picture belongs to the animation: without one, just the background is drawn.
    if (!animation_ || circleImage_.isNull())
        return;
    // With the origin at the view's centre, the picture, stretched to the view's size, turns about
    // its own middle. In a view that is not square its ends are cut off as it turns.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(-angle_ * 180 / std::numbers::pi); // counter-clockwise, as a rotation about z with y up
    p.drawImage(QRectF(-width() / 2.0, -height() / 2.0, width(), height()), circleImage_);
}

void CircleAnimationView::mousePressEvent(QMouseEvent *event)
{
    // Accepting the event keeps it from travelling on to the parent widget; the other mouse and
    // wheel handlers below do the same.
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
    // The angle runs down from a full turn and is negated when painted, so this picture turns
    // clockwise, unlike the one in CircleAnimationView. With even speed, 250 ms gives 270 degrees,
    // painted as -270, which looks like 90 clockwise.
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
    // The view is hidden on every stop, even if no animation was running; startAnimating shows it
    // again.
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
