#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <optional>

// Placement rules of small windows and panels.
namespace WindowPlacement {

// The origin of a window of frame `window` placed with its centre at fractions (fx from the left,
// fy from the bottom) of the parent's frame, or of the screen without a parent, where it is then kept
// inside the screen. Coordinates y up.
QPointF locateOrigin(const QRectF &window, const std::optional<QRectF> &parent, const QRectF &screen, qreal fx,
                     qreal fy);

// The warning box's width for its widest text: never narrower than its laid-out width.
qreal warningBoxWidth(qreal widestText, qreal defaultTextWidth, qreal defaultWindowWidth);

// The cover panel of an audio-only item (y down): the cover, its reflection below it, and two text
// lines beside it in a column of at most 300 points.
struct CoverLayout
{
    qreal textColumn = 0;
    QRectF cover, reflection, line1, line2, region;
};
CoverLayout coverLayout(const QRectF &bounds, const QSizeF &cover, qreal reflectionHeight, const QSizeF &line1,
                        const QSizeF &line2);

// A button frame grown to fit a title of that width plus gap points on each side (a gap of 0 counts
// as 3); orientation 0 keeps the left edge, 1 the centre, 2 the right edge, others the frame.
QRectF fitTitleFrame(const QRectF &frame, qreal titleWidth, int orientation, int gap);

// The pop-up animation's transform for scale k of a layer of height h (y down): scaled about the
// centre, moved so that its top edge stays in place.
QTransform popupScaleTransform(qreal k, const QSizeF &layer);

} // namespace WindowPlacement
