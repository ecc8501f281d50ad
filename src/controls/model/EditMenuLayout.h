#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The drop menu's layout and looks without widgets. Rows of an image menu are placed in the window's
// content, y up; the rows of a box menu in a flipped box, y down.
namespace EditMenuLayout {

constexpr qreal kRowHeight = 30;
constexpr qreal kSeparatorHeight = 1;

// "#f5f8fa", "F5F8FA", "0x#f5f8fa"... as a colour; transparent for anything that is not six hex digits
// after the prefixes. A pair that is not hexadecimal reads as 0.
QColor colorWithHexString(const QString &text);

// A row of an image menu: x k + 1, y = H - s - h with s = margin + the heights of the rows above, the
// width of the window less k + 2.
QRectF imageRowFrame(const QSizeF &window, qreal knobWidth, qreal margin, qreal heightsAbove, qreal rowHeight);
// The background after a row: from the window's top to 4 points below the row.
QRectF backgroundAfterRow(const QRectF &background, qreal windowHeight, qreal margin, qreal heightsAbove,
                          qreal rowHeight);

// Box menus: the box height for n rows, and the flipped frames of the rows (each 30 high, separators too).
qreal boxHeight(int rows);
QList<QRectF> arrangeRows(int rows, qreal boxWidth, qreal knobWidth);

// Where a menu's top-left corner goes for a pop-up at point p (y down), the anchor measured from the
// menu's top-left corner.
QPointF popUpTopLeft(const QPointF &p, const QPointF &anchor);

// A new title row: frame (0, 0, measured + 17, 30), title rectangle (8.5, -1, measured, 25).
QRectF newRowFrame(qreal measuredTitleWidth);
QRectF newRowTitleRect(qreal measuredTitleWidth);
// The title rectangle's width after the row grows to a new width.
qreal titleWidthAfterResize(qreal currentRowWidth, qreal newWidth, qreal titleWidth);
// Where the title starts: after the check image's width, whether or not the image is drawn.
qreal titleX(qreal checkImageWidth);

struct RowColors
{
    QColor background;
    QColor title;
};
// The theme's menu colours; normalTitle is the row's own title colour (invalid: the menu text colour).
RowColors rowColors(bool enabled, bool hovered, bool separator, const QColor &normalTitle);

} // namespace EditMenuLayout
