#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// Drawing and click rules of the custom pop-up buttons. The pop-up buttons with a bezel run top-down
// (flipped); the named-background pop-up runs bottom-up.
namespace CustomPopUpLook {

// The bezel is only as tall as the left cap.
QRectF bezelRect(const QRectF &frame, qreal leftCapHeight);
// The small image before the title: the title image at (5, 0); else the item image at x 10 and y 3 in
// a frame taller than 24 points, 2 otherwise.
QRectF titleImageRect(const QSizeF &titleImage);
QRectF itemImageRect(const QRectF &frame, const QSizeF &itemImage);
// The title rectangle from the standard one: moved down by 1, or, with a title image, placed after it
// (x + image width + 7, the standard y, 10 points narrower).
QRectF titleRect(const QRectF &bounds, const QRectF &standard, const std::optional<QSizeF> &titleImage);

// The icon pop-up's arrow part: the arrow size at the right edge, or the right third of the frame
// when the size is zero.
QRectF arrowRect(const QRectF &frame, const QSizeF &arrowSize);
// Its title: after the icon up to the arrow, or from the frame's x to 2 points before the arrow.
QRectF iconPopUpTitleRect(const QRectF &frame, qreal arrowWidth, const std::optional<QSizeF> &icon);

// The named-background pop-up: clicks outside the right 30 points go to its delegate.
QRectF delegateClickRect(const QSizeF &bounds);
// Its title's room: 8 points in from the left, clear of the right 30 points where the arrows sit.
QRectF namedTitleRect(const QSizeF &bounds);

} // namespace CustomPopUpLook
