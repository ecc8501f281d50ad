/*
 * Draws a media symbol over the hover button's own painting, from triangles, bars and lines scaled
 * to the button. paintEvent picks the colour from the button's state and the shape from symbol_,
 * which setSymbol can change at any time.
 */
#include "MTTransportButton.h"

#include "ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A triangle pointing right (or left) inside the box.
QPainterPath transportTriangle(const QRectF &box, bool right)
{
    QPainterPath path;
    if (right) {
        path.moveTo(box.left(), box.top());
        path.lineTo(box.right(), box.center().y());
        path.lineTo(box.left(), box.bottom());
    } else {
        path.moveTo(box.right(), box.top());
        path.lineTo(box.left(), box.center().y());
        path.lineTo(box.right(), box.bottom());
    }
    path.closeSubpath();
    return path;
}

} // namespace

MTTransportButton::MTTransportButton(Symbol symbol, QWidget *parent)
    : MGHoverButton(parent)
    , symbol_(symbol)
{
}

void MTTransportButton::setSymbol(Symbol symbol)
{
    // An unchanged symbol causes no repaint, so callers may set it on every refresh.
    if (symbol_ == symbol)
        return;
    symbol_ = symbol;
    update();
}

void MTTransportButton::paintEvent(QPaintEvent *event)
{
    MGHoverButton::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor colour = QColor(ThemeColor::commonTextColor());
    if (isDown())
        colour = QColor(ThemeColor::accentColor());
    // Applied after the colour is chosen, so a disabled button fades whichever colour it has.
    if (!isEnabled())
        colour.setAlphaF(0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The symbol's square is half the shorter side, centred: a 36 by 36 button gets a square of 18
    // at (9, 9), with bars 18 / 6 = 3 wide. Bars never get thinner than 2.
    const qreal side = std::min(width(), height()) * 0.5;
    const QRectF box(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    const qreal half = side / 2;
    const qreal bar = std::max<qreal>(2, side / 6);
    switch (symbol_) {
    case Symbol::Play:
        // Cutting a tenth off the left shifts the triangle's weight, which lies at its flat side,
        // towards the middle.
        p.drawPath(transportTriangle(box.adjusted(side * 0.1, 0, 0, 0), true));
        break;
    case Symbol::Pause:
        // With a side of 20 the bars cover 2 to 8 and 12 to 18, leaving a gap of 4.
        p.drawRect(QRectF(box.left() + side * 0.1, box.top(), side * 0.3, side));
        p.drawRect(QRectF(box.right() - side * 0.4, box.top(), side * 0.3, side));
        break;
    case Symbol::ForwardStep:
        p.drawPath(transportTriangle(QRectF(box.left(), box.top(), half, side), true));
        p.drawPath(transportTriangle(QRectF(box.left() + half, box.top(), half, side), true));
        break;
    case Symbol::BackStep:
        p.drawPath(transportTriangle(QRectF(box.left(), box.top(), half, side), false));
        p.drawPath(transportTriangle(QRectF(box.left() + half, box.top(), half, side), false));
        break;
    case Symbol::Next:
        p.drawPath(transportTriangle(QRectF(box.left(), box.top(), side - bar, side), true));
        p.drawRect(QRectF(box.right() - bar, box.top(), bar, side));
        break;
    case Symbol::Previous:
        p.drawRect(QRectF(box.left(), box.top(), bar, side));
        p.drawPath(transportTriangle(QRectF(box.left() + bar, box.top(), side - bar, side), false));
        break;
    case Symbol::Close: {
        // Lines need a pen, which was switched off above for the filled shapes.
        QPen pen(colour, bar);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
        break;
    }
    }
}
