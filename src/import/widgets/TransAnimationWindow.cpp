/*
 * Draws pictures moving across a transparent, click-through window that stays on top. Each request
 * becomes a flight object whose time is driven by its own animation; every change repaints the
 * window, and paintEvent asks each flight for its current position, size and opacity. Flights
 * belong to the window and animations to their flights, so deleting the window ends them all. The
 * first animation to finish closes it.
 */
#include "TransAnimationWindow.h"

#include "FlyingThumbnail.h"

#include <QPainter>
#include <QPropertyAnimation>

namespace {

QRectF rectOf(const QVariant &value)
{
    // Accepts an integer QRect as well, since QVariant converts it. A missing key or another type
    // gives an empty rectangle.
    if (value.canConvert<QRectF>())
        return value.toRectF();
    return QRectF();
}

} // namespace

TransAnimationWindow::TransAnimationWindow(const QRect &screenArea)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The window deletes itself on closing, so it has to be created with new, and its creator must
    // not use a plain pointer to it after the flights end.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(false);
    setGeometry(screenArea);
}

void TransAnimationWindow::animateImages(const QList<QVariantMap> &requests)
{
    for (const QVariantMap &request : requests) {
        // A missing thumbnail gives a null image: paintEvent skips it, but its animation still
        // runs and can be the one that closes the window.
        animateImage(request.value(QStringLiteral("thumbnail")).value<QImage>(),
                     rectOf(request.value(QStringLiteral("fromRect"))),
                     rectOf(request.value(QStringLiteral("toRect"))));
    }
}

void TransAnimationWindow::animateImage(const QImage &image, const QRectF &from, const QRectF &to)
{
    auto *flight = new FlyingThumbnail(image, from, to, this);
    m_flights << flight;
    connect(flight, &FlyingThumbnail::changed, this, qOverload<>(&QWidget::update));
    auto *animation = new QPropertyAnimation(flight, "time", flight);
    animation->setStartValue(0.0);
    animation->setEndValue(TransAnimationFlight::kDuration);
    // QPropertyAnimation counts in milliseconds while the time property runs in seconds, so a
    // kDuration of 0.5 would play for 500 ms.
    animation->setDuration(int(TransAnimationFlight::kDuration * 1000));
    connect(animation, &QAbstractAnimation::finished, this, &TransAnimationWindow::animationDidStop);
    animation->start();
    show();
    raise();
}

void TransAnimationWindow::animationDidStop()
{
    // The first flight to end closes the window and those still flying with it.
    if (m_closing)
        return;
    m_closing = true;
    hide();
    close();
}

void TransAnimationWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source mode overwrites the pixels including their alpha. Filling with transparent in the
    // normal blend mode would change nothing and could leave the previous frame visible.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const FlyingThumbnail *flight : std::as_const(m_flights)) {
        const TransAnimationFlight::Frame f = flight->frame();
        if (f.size.isEmpty() || f.opacity <= 0 || flight->picture().isNull())
            continue;
        // Set for each flight, because the painter would otherwise keep the opacity of the one
        // drawn before.
        painter.setOpacity(f.opacity);
        // The frame's position is the picture's centre: a size of 40 x 20 at (100, 100) is drawn
        // from (80, 90).
        const QRectF target(f.position - QPointF(f.size.width() / 2, f.size.height() / 2), f.size);
        painter.drawImage(target, flight->picture());
    }
}
