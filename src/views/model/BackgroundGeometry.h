#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPair>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Geometry and colours of the background, panel and level views. Rectangles are in the view's
// unflipped coordinates (origin at the bottom left, y up) unless said otherwise; a view converts once.
namespace BackgroundGeometry {

// The radius a masked background uses: 4 when none (zero or less) is set.
qreal effectiveCornerRadius(qreal cornerRadius);

// The bounds less a strip of marginHeight along the top edge.
QRectF marginedBounds(const QRectF &bounds, qreal marginHeight);

// boundsToMask bits: which sides of a rounded fill are squared off again. Bit 1 squares the bottom
// corners, 2 the top ones, 4 the right ones, 8 the left ones; two crossing bits square one corner.
// The rectangle filled over the rounded one to do so, or none for the masks that keep every corner
// round: 15 and 3 for the background view (outlineOnlyMasks), 15 only for the box.
std::optional<QRectF> squaringRect(const QRectF &bounds, unsigned mask, qreal radius, bool isBox);

// The five two-point bands at the lower edge of the gradient background: the colour itself at the
// bottom, each band above it 2/255 darker per channel.
QList<QColor> gradientBands(const QColor &base);

// One image piece of a three-image background: the part of the image (its own points, y up, from its
// left) drawn into a target rectangle.
struct Piece
{
    int image; // 0 left cap, 1 right cap, 2 middle
    QRectF source;
    QRectF target;
    bool operator==(const Piece &) const = default;
};
// Left and right caps stretched to the view's height and the middle repeated between them, its last
// copy cut to fit. A middle image without width is not repeated.
QList<Piece> threeImagePieces(const QRectF &bounds, const QSizeF &left, const QSizeF &right, const QSizeF &middle);

// The level bar's colour stops for a ratio (positions 0..1); the bar itself for a redraw rectangle R
// in a view of that height. Nothing (none) at or below 1 percent.
QList<QPair<qreal, QColor>> qualityLevelStops(double percent);
std::optional<QRectF> qualityLevelBar(const QRectF &redraw, qreal boundsHeight, double percent);

// The stored progress of the thin bar: 1 or more is kept just below 1.
double thinProgressValue(double requested);

// The HUD's dark bezel (zero when the view is narrower than 256 points), its indicator and caption.
QRectF hudBezelRect(const QSizeF &bounds);
QRectF hudIndicatorRect(const QSizeF &bounds, qreal side);
QRectF hudCaptionRect(const QSizeF &bounds, qreal indicatorSide);

// The panel with a notch at its bottom centre.
QPainterPath notchedPanelPath(const QRectF &bounds);

// A rectangle of y-up view coordinates in a view of that height, as y-down widget coordinates.
QRectF toWidgetRect(const QRectF &yUp, qreal viewHeight);

} // namespace BackgroundGeometry
