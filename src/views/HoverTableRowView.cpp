/*
 * Paints one table row from a selected flag, the stored pointer state and two colours that come
 * from the theme at paint time unless set. At most one background is filled, and the separator
 * goes on last so that the fill cannot cover it.
 */
#include "HoverTableRowView.h"

#include "ThemeColor.h"

#include <QPainter>

QColor HoverTableRowView::hoverColor() const
{
    return hoverColor_ ? *hoverColor_ : ThemeColor::rowHoverColor().resolvedThemeColor();
}

QColor HoverTableRowView::selectedColor() const
{
    return selectedColor_ ? *selectedColor_ : ThemeColor::rowSelectedColor().resolvedThemeColor();
}

QRectF HoverTableRowView::separatorRect(const QRectF &b)
{
    // A row at y 40, 20 high, gets its line at y 59.
    return QRectF(b.x(), b.y() + b.height() - 1, b.width(), 1);
}

void HoverTableRowView::paint(QPainter &p, const QRectF &bounds, bool selected, bool selectionHighlightNone) const
{
    // A selected row keeps the selection's look under the pointer.
    if (selected && !selectionHighlightNone) {
        p.fillRect(bounds, selectedColor());
    } else if (mouseInside_) {
        const QColor hover = hoverColor();
        // Setting an invalid colour overrides the theme's and so turns the hover fill off.
        if (hover.isValid())
            p.fillRect(bounds, hover);
    }
    if (drawSeperator_)
        DrawSeparatorInRect(p, separatorRect(bounds));
}

void DrawSeparatorInRect(QPainter &p, const QRectF &rect)
{
    p.fillRect(rect, ThemeColor::gradientColorLow().resolvedThemeColor());
}
