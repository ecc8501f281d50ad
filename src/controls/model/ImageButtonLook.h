#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Drawing and hit rules of the simple image buttons. Rectangles are in each button's own coordinates:
// y up for the unflipped ones (the background and crop buttons), y down for the others.
namespace ImageButtonLook {

// What the image hover button draws.
enum class HoverFace {
    DisabledImage, // the disabled image scaled into the bounds
    StandardDisabled, // the standard disabled button, and no title of its own
    HoverImage,
    StandardButton, // the standard look (the window is key)
    OwnImage, // the button's own image (the window is not key)
};
struct HoverDraw
{
    HoverFace face;
    bool drawsTitle;
};
HoverDraw hoverButtonDraw(bool enabled, bool hasDisabledImage, bool hasHoverImage, bool mouseOver, bool mouseDown,
                          bool windowIsKey, bool needDrawTitle, bool hasTitle);

// The part of the hand-cursor button that takes clicks: its last contentWidth + 8 points.
QRectF handCursorActiveRect(const QSizeF &bounds, qreal contentWidth);

// The image of a fixed-size image cell, centred in the cell's image rectangle; empty when the size is zero.
QRectF centredImageRect(const QRectF &imageRect, const QSizeF &imageSize);

// The background button's centred overlay (y up).
QRectF centredRect(const QSizeF &bounds, const QSizeF &size);

// The crop button's background cut into three (y up, in the image): left (0, 0, 8, h), middle
// (10, 0, w - 20, h), right (w - 8, 0, 8, h); the 2-point strips between them are never drawn.
struct ThreeCuts
{
    QRectF left, middle, right;
};
ThreeCuts cropButtonCuts(const QSizeF &background);

// Icon and caption of the crop button (y up). With right alignment icon and caption sit side by side
// with a 10-point gap, centred together; otherwise the caption runs over the lower part of the icon.
struct IconCaption
{
    QRectF icon; // drawn at its own size at the origin when sideBySide, else into this rectangle
    QRectF caption;
    bool sideBySide;
};
IconCaption cropButtonIconCaption(const QSizeF &bounds, const QSizeF &icon, const QSizeF &caption, bool rightAligned,
                                  int captionLength);

} // namespace ImageButtonLook
