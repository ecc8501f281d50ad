/*
 * Draws a scroll bar from a set of images and leaves the scrolling itself to QScrollBar. A paint
 * first makes sure that a set is loaded, takes the rectangles of the parts from ScrollerParts, and
 * lets ScrollerGeometry place the pictures in them. Track, arrows and knob are drawn in that
 * order, so the knob lies on top. The mouse handlers record the held part, which selects the
 * highlighted arrow pictures, and then pass the event on.
 */
#include "ImageScroller.h"

#include "BundleImages.h"
#include "ScrollerGeometry.h"
#include "ScrollerParts.h"

#include <QMouseEvent>
#include <QPainter>

ImageScroller::ImageScroller(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
}

const ImageScroller::Images &ImageScroller::imageSet(bool horizontal)
{
    auto load = [](bool h) {
        // Name i fills the i-th member of Images, so the list must hold at least 13 names in the
        // order in which the struct declares its members, from increase to arrowOtherSideEndPart.
        // Reordering either side alone would swap pictures without any compile error.
        const QStringList n = ScrollerGeometry::imageNames(h);
        auto img = [&n](int i) { return BundleImages::imageNamed(n.at(i)); };
        return Images {img(0), img(1), img(2), img(3),  img(4),  img(5), img(6),
                       img(7), img(8), img(9), img(10), img(11), img(12)};
    };
    // Both sets are loaded at the first call, whichever orientation it asks for.
    static const Images vertical = load(false);
    static const Images horizontalSet = load(true);
    return horizontal ? horizontalSet : vertical;
}

void ImageScroller::initImage()
{
    // The increase picture alone marks a set as present: a set given without one is replaced as a
    // whole here.
    if (!images_.increase.isNull())
        return;
    images_ = imageSet(orientation() == Qt::Horizontal);
}

bool ImageScroller::isArrowTogether() const
{
    const ScrollerParts parts = ScrollerParts::of(*this);
    return ScrollerGeometry::arrowsTogether(orientation() == Qt::Horizontal, parts.decrement, parts.increment);
}

void ImageScroller::drawArrow(QPainter &p, bool decrement, bool together, const QRect &part, bool pressed)
{
    const bool horizontal = orientation() == Qt::Horizontal;
    const Images &i = images_;
    QImage img;
    // The members with the leading n are for arrows that are not together: a held decrement arrow
    // then shows ndecreaseHighlight, and decreaseHighlight otherwise.
    if (decrement)
        img = together ? (pressed ? i.decreaseHighlight : i.decrease) : (pressed ? i.ndecreaseHighlight : i.ndecrease);
    else
        img = together ? (pressed ? i.increaseHighlight : i.increase) : (pressed ? i.nincreaseHighlight : i.nincrease);
    if (img.isNull())
        return;
    // The end cap is tied to the decrement arrow so that it is drawn once per paint, and it comes
    // first so that the arrow lies over it.
    if (decrement && together && !i.arrowOtherSideEndPart.isNull())
        p.drawImage(ScrollerGeometry::endCapRect(horizontal, part, i.arrowOtherSideEndPart.deviceIndependentSize()),
                    i.arrowOtherSideEndPart);
    p.drawImage(ScrollerGeometry::arrowRect(horizontal, together, decrement, part, img.deviceIndependentSize()), img);
}

void ImageScroller::paintEvent(QPaintEvent *)
{
    initImage();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool horizontal = orientation() == Qt::Horizontal;
    const ScrollerParts parts = ScrollerParts::of(*this);
    const bool together = ScrollerGeometry::arrowsTogether(horizontal, parts.decrement, parts.increment);

    if (!images_.background.isNull())
        p.drawImage(parts.slot, images_.background);
    else
        ScrollerParts::drawStandard(*this, p, QStyle::SC_ScrollBarGroove);
    drawArrow(p, true, together, parts.decrement, pressed_.part() == QStyle::SC_ScrollBarSubLine);
    drawArrow(p, false, together, parts.increment, pressed_.part() == QStyle::SC_ScrollBarAddLine);

    // An empty list hands the knob to the platform. Any other list is read at 0, 1 and 2 as left,
    // middle and right, so it must hold three rectangles.
    const QList<QRectF> knob = ScrollerGeometry::imageKnobPieces(
        horizontal, together, parts.knob, images_.knobLeft.deviceIndependentSize(),
        images_.knobMid.deviceIndependentSize(), images_.knobRight.deviceIndependentSize(), !images_.knobLeft.isNull());
    if (knob.isEmpty()) {
        ScrollerParts::drawStandard(*this, p, QStyle::SC_ScrollBarSlider);
        return;
    }
    p.drawImage(knob[0], images_.knobLeft);
    if (!images_.knobMid.isNull() && knob[1].width() > 0 && knob[1].height() > 0)
        p.drawImage(knob[1], images_.knobMid);
    if (!images_.knobRight.isNull())
        p.drawImage(knob[2], images_.knobRight);
}

void ImageScroller::mousePressEvent(QMouseEvent *event)
{
    // Recorded before the base class acts, because a press on an arrow can change the value at
    // once, and slots on that change may ask for pressedPart().
    pressed_.press(*this, *event);
    QScrollBar::mousePressEvent(event);
    update();
}

void ImageScroller::mouseReleaseEvent(QMouseEvent *event)
{
    pressed_.release();
    QScrollBar::mouseReleaseEvent(event);
    update();
}
