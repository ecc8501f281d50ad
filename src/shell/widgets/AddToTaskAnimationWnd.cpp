/*
 * Draws pictures flying along their curves on a transparent widget. animateImage() adds a layer
 * with an animation of its own; each value change recomputes that layer's frame and schedules a
 * repaint, and paintEvent() draws the layers from their stored frames. When an animation finishes,
 * animationDidStop() removes its layer and hides the widget once none is left.
 */
#include "AddToTaskAnimationWnd.h"

#include "AddToTaskAnimationDelegate.h"
#include "ThemeColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

AddToTaskAnimationWnd::AddToTaskAnimationWnd(const QRect &contentRect, QWidget *parent)
    : QWidget(parent,
              parent ? Qt::Widget
                     : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                      | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(contentRect);
}

AddToTaskAnimationWnd::~AddToTaskAnimationWnd()
{
    // The animations are children; stop them reporting into a half-destroyed window.
    for (Layer &layer : layers_)
        if (layer.animation)
            layer.animation->disconnect(this);
}

QImage AddToTaskAnimationWnd::orangeDot()
{
    const int side = int(AddToTaskFlight::kStartSide);
    QImage dot(side, side, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(ThemeColor::orangeTextColor()));
    // A corner radius of half the side turns the square into a circle: side 40 gives radius 20.
    p.drawRoundedRect(QRectF(0, 0, side, side), side / 2.0, side / 2.0);
    return dot;
}

void AddToTaskAnimationWnd::animateImage(const QImage &picture, const QRectF &from, const QRectF &to)
{
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(AddToTaskFlight::kDurationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);

    Layer layer {picture.isNull() ? orangeDot() : picture, AddToTaskFlight(from, to), animation, {}};
    // Gives the layer its starting frame, so a paint before the first tick already finds the right
    // place.
    layer.frame = layer.flight.frameAt(0);
    // The handler below captures this reference. A std::list keeps its elements in place while
    // others are added or removed; in a vector the reference would dangle as soon as the storage
    // moved.
    Layer &added = layers_.emplace_back(std::move(layer));

    connect(animation, &QVariantAnimation::valueChanged, this, [this, &added](const QVariant &value) {
        added.frame = added.flight.frameAt(value.toReal());
        update();
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] { animationDidStop(animation); });
    animation->start();

    // Inside a window it covers the window, whatever its size is now.
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    raise();
}

void AddToTaskAnimationWnd::animationDidStop(QVariantAnimation *animation)
{
    // The delegate is called while the finished layer is still listed; the signal follows after
    // its removal.
    if (delegate_)
        delegate_->animationWindowDidStop();
    layers_.remove_if([animation](const Layer &layer) { return layer.animation == animation; });
    // This runs inside the animation's own finished signal, so deleting it must wait for the event
    // loop.
    animation->deleteLater();
    update();
    if (layers_.empty())
        hide();
    Q_EMIT animationStopped();
}

void AddToTaskAnimationWnd::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Layer &layer : layers_) {
        const AddToTaskFlight::Frame &f = layer.frame;
        p.setOpacity(f.opacity);
        // The frame holds a centre, drawImage() wants a corner: centre (100, 50) with side 40
        // gives a rectangle starting at (80, 30).
        p.drawImage(QRectF(f.centre.x() - f.side / 2, f.centre.y() - f.side / 2, f.side, f.side), layer.contents);
    }
}
