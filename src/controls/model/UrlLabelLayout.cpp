/*
 * Derives a link label's text rectangle from a text width the caller has measured, and tidies text
 * that was shortened with an ellipsis.
 */
#include "UrlLabelLayout.h"

namespace UrlLabelLayout {

QRectF normalTextFrame(const QRectF &bounds, qreal textWidth, Qt::Alignment alignment)
{
    QRectF r = bounds;
    const qreal w = textWidth + 10;
    if (alignment.testFlag(Qt::AlignLeft)) {
        r.setWidth(std::min(w, bounds.width()));
    } else if (alignment.testFlag(Qt::AlignRight)) {
        if (w > bounds.width()) {
            r.setWidth(bounds.width());
        } else {
            // setX moves the left edge and leaves the right one in place: a label from 0 to 200
            // with text 50 wide gives 140 to 200.
            r.setX(bounds.x() + bounds.width() - w);
            r.setWidth(w);
        }
    }
    return r;
}

QRectF hoverTextFrame(const QRectF &bounds, qreal textWidth)
{
    QRectF r = bounds;
    r.setWidth(textWidth + 10);
    return r;
}

QString tidyElision(const QString &elided)
{
    const QChar ellipsis(0x2026);
    const qsizetype at = elided.indexOf(ellipsis);
    if (at < 0)
        return elided;
    auto loose = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
    // Only the first ellipsis is treated. head and tail move outwards over dots and spaces and
    // stop at the ends of the text. In "example….org" head stays at 7 and tail goes from 8 to 9,
    // which drops the dot.
    qsizetype head = at, tail = at + 1;
    while (head > 0 && loose(elided.at(head - 1)))
        --head;
    while (tail < elided.size() && loose(elided.at(tail)))
        ++tail;
    return elided.left(head) + ellipsis + elided.mid(tail);
}

} // namespace UrlLabelLayout
