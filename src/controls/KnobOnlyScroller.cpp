/*
 * Paints an optional background and a rounded knob instead of the style's scroll bar, while
 * QScrollBar still handles the mouse and the style still decides where the knob is.
 */
#include "KnobOnlyScroller.h"

#include "ThemeColor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

KnobOnlyScroller::KnobOnlyScroller(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
}

void KnobOnlyScroller::setBackgroundColor(const ColorRef &color)
{
    backgroundColor_ = color;
    update();
}

QRect KnobOnlyScroller::knobRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
}

void KnobOnlyScroller::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (backgroundColor_.isSet())
        p.fillRect(event->rect(), backgroundColor_.resolve());
    // With nothing to scroll, only the background is painted.
    if (maximum() <= minimum())
        return;
    // The inset and a radius of half the shorter side give a pill: a 12 by 60 slider becomes 8 by
    // 56 with radius 4.
    const QRectF k = QRectF(knobRect()).adjusted(2, 2, -2, -2);
    if (k.isEmpty())
        return;
    const qreal r = std::min(k.width(), k.height()) / 2;
    QPainterPath knob;
    knob.addRoundedRect(k, r, r);
    p.fillPath(knob, ThemeColor::scrollerKnobColor().colorWithAlphaComponent(isSliderDown() ? 0.86 : 0.67));
}
