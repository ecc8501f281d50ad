#pragma once

#include <QRectF>
#include <QSizeF>

// The split pop-up button's look and click routing without widgets. Coordinates are the button's own,
// y up (the button is an unflipped view).
namespace PopupButtonLook {

// The first of the three background parts of the current state in the list of nine: 0 disabled or
// normal, 3 highlighted, 6 pressed; -1 when the list holds fewer than three images.
int backgroundIndex(int imageCount, bool enabled, bool highlighted, bool pressed);

// Cap widths cutting a background slice into three: left 2, centre 1, and the right cap 0 (the rest of
// the width) with the arrow shown, 4 without.
struct Caps
{
    uint left, centre, right;
};
Caps backgroundCaps(bool showArrow);

struct Layout
{
    QRectF left, middle, right; // the three background parts
    QRectF icon; // empty (x 0, width 0) without an icon
    QRectF title;
};
// partSizes: the left, middle and right parts' sizes; iconSize: empty without an icon.
Layout layout(const QSizeF &bounds, const QSizeF &leftPart, const QSizeF &middlePart, const QSizeF &rightPart,
              const QSizeF &iconSize, const QSizeF &titleSize);

// The pop-up part: the right 30 points.
QRectF popupRect(const QSizeF &bounds);

enum class Release { Nothing, Ordinary, Popup };
// What a release at point p sends: nothing outside the bounds, the pop-up action on the pop-up part when
// the button has one, else the ordinary action.
Release route(const QSizeF &bounds, const QPointF &p, bool hasPopupAction);

} // namespace PopupButtonLook
