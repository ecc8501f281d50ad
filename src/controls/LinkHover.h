#pragma once

#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;

// The one hover look of text links (address labels, links in rich text): a soft rounded underlay in
// the link's own colour behind the text under the pointer, and a solid bar in that colour along the
// bottom of the text, which is what makes the hover plain to see. Drawn before the text; it keeps the
// text's colour, so the text stays as readable as at rest, and it needs no colour of its own in the theme.
namespace LinkHover {

void paintUnderlay(QPainter &painter, const QList<QRectF> &textRects, const QColor &linkColour);

} // namespace LinkHover
