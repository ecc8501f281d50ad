#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// Where the drawn scrollers put their pieces. Rectangles are in the scroller's own coordinates, y
// down; R_dec, R_inc, K and S are the decrement-arrow, increment-arrow, knob and knob-slot parts.
namespace ScrollerGeometry {

struct Piece
{
    QRectF source; // in the image's points; empty: the whole image
    QRectF target;
};

// --- Image scrollers (fixed bundle images) ---

// The arrow buttons sit side by side at one end.
bool arrowsTogether(bool horizontal, const QRectF &decrement, const QRectF &increment);

// The file name of an arrow's image: together or apart, decrement or increment, pressed or not.
QString arrowImageName(bool horizontal, bool together, bool decrement, bool pressed);
// The names of the 13 images of an orientation, in the order: increase, increase highlight, decrease,
// decrease highlight, knob middle, knob left, knob right, background, and the four apart arrows
// (increase, its highlight, decrease, its highlight), then the end cap.
QStringList imageNames(bool horizontal);

// An arrow image's destination; the end cap's (drawn before the decrement arrow when together).
QRectF arrowRect(bool horizontal, bool together, bool decrement, const QRectF &part, const QSizeF &image);
QRectF endCapRect(bool horizontal, const QRectF &decrement, const QSizeF &cap);

// The knob's three pieces; empty when the platform draws the knob (no left piece, or a horizontal knob
// narrower than a point). A vertical knob is narrowed along its length first.
QList<QRectF> imageKnobPieces(bool horizontal, bool together, const QRectF &knob, const QSizeF &left,
                              const QSizeF &middle, const QSizeF &right, bool hasLeftImage);

// --- Customizable scrollers (skin slices) ---

// The track slice over S: three pieces (caps of (image length - 1) / 2) starting at the scroller's own
// origin; a horizontal scroller with nothing to scroll stretches the middle column over S instead.
QList<Piece> slotPieces(bool horizontal, const QSizeF &slot, const QSizeF &image, bool hasKnob);
// The knob slice over K, centred across at the image's own thickness; nothing below 8 points.
QList<Piece> knobPieces(bool horizontal, const QRectF &knob, const QSizeF &image);
// The arrow pieces (drawn only when all four arrow images are set).
QRectF customizeArrowRect(bool horizontal, bool decrement, const QRectF &part, const QSizeF &image);

// The flat blue knob of the thin scroller.
QRectF flatKnob(const QRectF &knob, bool hasColour);
constexpr qreal kThinScrollerWidth = 12;

} // namespace ScrollerGeometry
