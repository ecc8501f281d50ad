/*
 * Draws a slider in theme colours and supplies the geometry its base class works with. The knob
 * rectangle is worked out afresh from the slider position on each call, so no copy can go stale.
 * Painting and the mapping from a point to a fraction both work in one horizontal frame, whatever
 * the orientation.
 */
#include "CustomSlider.h"

#include "SliderGeometry.h"
#include "ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

CustomSlider::CustomSlider(Qt::Orientation orientation, QWidget *parent)
    : SkinSliderBase(orientation, parent)
{
}

QRectF CustomSlider::knobRect() const
{
    return SliderGeometry::flatKnob(frameSize(), SliderGeometry::fraction(sliderPosition(), minimum(), maximum()));
}

qreal CustomSlider::fractionAt(qreal along) const
{
    return SliderGeometry::flatFractionAt(along, frameSize().width());
}

QSize CustomSlider::sizeHint() const
{
    // A vertical slider asks for 21 by 120.
    const QSize s(120, 21);
    return orientation() == Qt::Horizontal ? s : s.transposed();
}

void CustomSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    enterFrame(p);
    // Set before the first fill, so slot, filled part and knob all fade.
    if (!isEnabled())
        p.setOpacity(0.5);
    const QRectF bar(QPointF(0, 0), frameSize());
    const QRectF K = knobRect();
    QPainterPath slot;
    slot.addRoundedRect(SliderGeometry::flatSlot(bar), 2, 2);
    p.fillPath(slot, ThemeColor::slotColor().resolvedThemeColor());
    // The fill is derived from the knob's rectangle, so both follow the same position.
    const QRectF fillRect = SliderGeometry::flatFill(bar, K);
    if (fillRect.width() > 0) {
        QPainterPath fill;
        fill.addRoundedRect(fillRect, 2, 2);
        p.fillPath(fill, ThemeColor::orangeLineHighliteColor().resolvedThemeColor());
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeColor::knobColor().resolvedThemeColor());
    p.drawEllipse(K);
}
