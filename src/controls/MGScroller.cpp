/*
 * Paints a scroll bar of fixed thickness, with a flat rounded knob over either the standard track
 * and arrows or one plain colour. Scrolling itself stays with QScrollBar; only size and drawing
 * are replaced. Whether currentColor_ is set decides the background and is also passed to the
 * knob's geometry.
 */
#include "MGScroller.h"

#include "ScrollerGeometry.h"
#include "ScrollerParts.h"
#include "ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

MGScroller::MGScroller(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    if (orientation == Qt::Vertical)
        setFixedWidth(int(scrollerWidth()));
    else
        setFixedHeight(int(scrollerWidth()));
}

QColor MGScroller::knobColor()
{
    return ThemeColor::scrollerKnobColor();
}

void MGScroller::setCurrentColor(const ColorRef &color)
{
    currentColor_ = color;
    update();
}

QSize MGScroller::sizeHint() const
{
    const QSize s = QScrollBar::sizeHint();
    return orientation() == Qt::Vertical ? QSize(int(scrollerWidth()), s.height())
                                         : QSize(s.width(), int(scrollerWidth()));
}

QRectF MGScroller::knobDrawRect() const
{
    return ScrollerGeometry::flatKnob(ScrollerParts::of(*this).knob, currentColor_.isSet());
}

void MGScroller::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The standard drawing leaves the slider out of its list of parts, because the flat knob below
    // takes its place.
    if (currentColor_.isSet())
        p.fillRect(rect(), currentColor_.resolve());
    else
        ScrollerParts::drawStandard(*this, p,
                                    QStyle::SC_ScrollBarGroove | QStyle::SC_ScrollBarAddLine
                                        | QStyle::SC_ScrollBarSubLine | QStyle::SC_ScrollBarAddPage
                                        | QStyle::SC_ScrollBarSubPage);
    // With nothing to scroll, as for a range of 0 to 0, the background stays without a knob.
    if (maximum() <= minimum())
        return;
    const QRectF k = knobDrawRect();
    if (k.width() <= 0 || k.height() <= 0)
        return;
    QPainterPath knob;
    knob.addRoundedRect(k, 5, 5);
    p.fillPath(knob, knobColor());
}
