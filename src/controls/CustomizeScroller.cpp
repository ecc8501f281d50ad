/*
 * Paints a scroll bar in layers: track, then arrows, then knob, each taken from skin images, a
 * plain colour or the platform style according to two flags and the images available. Scrolling
 * itself stays with QScrollBar; the mouse handlers only record which part is pressed and whether
 * the pointer is inside, and paintEvent picks its pictures from that state. The part rectangles
 * are fetched anew for each paint.
 */
#include "CustomizeScroller.h"

#include "ScrollerGeometry.h"
#include "ScrollerParts.h"
#include "ThemeColor.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A piece's source, in the image's points counted from its top like the piece's target, in pixels.
// (Flipping it would put each end cap's rounded side against the middle of the track or the knob.)
QRectF pixelRect(const QImage &image, const QRectF &points)
{
    // On an image with a pixel ratio of 2, the point rectangle at (0, 4) sized 10 by 6 becomes (0,
    // 8) sized 20 by 12.
    const qreal dpr = image.devicePixelRatio();
    return QRectF(points.topLeft() * dpr, points.size() * dpr);
}

} // namespace

CustomizeScroller::CustomizeScroller(Qt::Orientation orientation, QWidget *parent, ControlOrigin origin)
    : QScrollBar(orientation, parent)
{
    // With another origin both flags stay false, so track and knob come from the slices.
    if (origin == ControlOrigin::FromLayout) {
        drawSlot_ = true;
        drawSystemKnob_ = true;
        slotColor_ = ThemeColor::slotColor();
    }
    // The slices are assigned for either origin, so they are ready if a flag is switched off
    // later.
    initImage();
}

void CustomizeScroller::installOn(QAbstractScrollArea *area)
{
    installOn(area, ThemeColor::slotColor());
}

void CustomizeScroller::installOn(QAbstractScrollArea *area, const ColorRef &slot)
{
    if (!area)
        return;
    // The origin is left at its default, FromLayout, which turns on the filled slot and the
    // platform's knob; the colour given here then replaces the theme's. The area takes ownership
    // of the bar and deletes the one it had.
    auto *vertical = new CustomizeScroller(Qt::Vertical, area);
    vertical->setSlotColor(slot);
    area->setVerticalScrollBar(vertical);
    auto *horizontal = new CustomizeScroller(Qt::Horizontal, area);
    horizontal->setSlotColor(slot);
    area->setHorizontalScrollBar(horizontal);
}

void CustomizeScroller::initImage()
{
    const QString sheet = QStringLiteral("window");
    const bool horizontal = orientation() == Qt::Horizontal;
    track_ = ImageRef::slice(sheet, horizontal ? QStringLiteral("h_background_") : QStringLiteral("v_background_"));
    knob_ = ImageRef::slice(sheet, QStringLiteral("scroller_knob_"));
    knobHighlight_ = ImageRef::slice(sheet, QStringLiteral("scroller_knob_hightlight_"));
}

void CustomizeScroller::setSlotColor(const ColorRef &color)
{
    slotColor_ = color;
    update();
}

void CustomizeScroller::setDrawSlot(bool draw)
{
    drawSlot_ = draw;
    update();
}

void CustomizeScroller::setDrawSystemKnob(bool draw)
{
    drawSystemKnob_ = draw;
    update();
}

void CustomizeScroller::setArrowImages(const QImage &increase, const QImage &increaseHighlight, const QImage &decrease,
                                       const QImage &decreaseHighlight)
{
    increase_ = increase;
    increaseHighlight_ = increaseHighlight;
    decrease_ = decrease;
    decreaseHighlight_ = decreaseHighlight;
    update();
}

void CustomizeScroller::enterEvent(QEnterEvent *event)
{
    // Only the flag changes here; no repaint is requested.
    mouseInside_ = true;
    QScrollBar::enterEvent(event);
}

void CustomizeScroller::leaveEvent(QEvent *event)
{
    mouseInside_ = false;
    QScrollBar::leaveEvent(event);
}

void CustomizeScroller::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool horizontal = orientation() == Qt::Horizontal;
    const ScrollerParts parts = ScrollerParts::of(*this);
    const QRect S = parts.slot;

    // Track.
    if (drawSlot_) {
        p.fillRect(S, slotColor_.resolve());
    } else {
        const QImage img = track_.image();
        // Without a usable slice or slot the platform's groove is drawn, so the track is not left
        // blank.
        if (img.isNull() || S.isEmpty()) {
            ScrollerParts::drawStandard(*this, p, QStyle::SC_ScrollBarGroove);
        } else {
            // A vertical scroller always counts as having a knob; a horizontal one only when its
            // knob rectangle has a width.
            const bool hasKnob = !horizontal || parts.knob.width() > 0;
            // The pieces start at the scroller's own origin; only the slot's size counts.
            for (const auto &piece :
                 ScrollerGeometry::slotPieces(horizontal, S.size(), img.deviceIndependentSize(), hasKnob))
                if (!piece.target.isEmpty())
                    p.drawImage(piece.target, img, pixelRect(img, piece.source));
        }
    }

    // Arrows, only with all four images.
    if (!increase_.isNull() && !increaseHighlight_.isNull() && !decrease_.isNull() && !decreaseHighlight_.isNull()) {
        // The highlight follows the part recorded at the press, until the release handler clears
        // it.
        const QImage inc = pressed_.part() == QStyle::SC_ScrollBarAddLine ? increaseHighlight_ : increase_;
        const QImage dec = pressed_.part() == QStyle::SC_ScrollBarSubLine ? decreaseHighlight_ : decrease_;
        p.drawImage(
            ScrollerGeometry::customizeArrowRect(horizontal, false, parts.increment, inc.deviceIndependentSize()), inc);
        p.drawImage(
            ScrollerGeometry::customizeArrowRect(horizontal, true, parts.decrement, dec.deviceIndependentSize()), dec);
    }

    // Knob.
    if (drawSystemKnob_) {
        ScrollerParts::drawStandard(*this, p, QStyle::SC_ScrollBarSlider);
        return;
    }
    // There is no fallback between the two pictures: if the chosen one is missing, no knob is
    // drawn.
    const QImage img = mouseInside_ ? knobHighlight_.image() : knob_.image();
    if (img.isNull())
        return;
    for (const auto &piece : ScrollerGeometry::knobPieces(horizontal, parts.knob, img.deviceIndependentSize()))
        if (!piece.target.isEmpty())
            p.drawImage(piece.target, img, pixelRect(img, piece.source));
}

void CustomizeScroller::mousePressEvent(QMouseEvent *event)
{
    // Recorded before QScrollBar handles the press, because that can move the slider away from the
    // pointer. The update afterwards shows the pressed arrow.
    pressed_.press(*this, *event);
    QScrollBar::mousePressEvent(event);
    update();
}

void CustomizeScroller::mouseReleaseEvent(QMouseEvent *event)
{
    pressed_.release();
    QScrollBar::mouseReleaseEvent(event);
    update();
}
