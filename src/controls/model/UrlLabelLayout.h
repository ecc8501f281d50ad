#pragma once

#include <QRectF>
#include <QString>

#include <Qt>

// The clickable area of a link label: the styled text plus 10 points. Coordinates are the label's own.
namespace UrlLabelLayout {

// The normal look: left-aligned text from the left (no wider than the label), right-aligned text up to
// the right edge (the whole label when wider), any other alignment the whole label.
QRectF normalTextFrame(const QRectF &bounds, qreal textWidth, Qt::Alignment alignment);
// The mouse-over look: from the left, text width + 10, uncapped.
QRectF hoverTextFrame(const QRectF &bounds, qreal textWidth);

// An address shortened by the font's elision, without the dots and spaces the cut leaves against the
// ellipsis ("example….org" reads as an ellipsis and a full stop): "example…org". Text without an
// ellipsis is returned as it is.
QString tidyElision(const QString &elided);

} // namespace UrlLabelLayout
