#pragma once

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

// How a hover table's row draws itself: the selected colour for a selected row (also under the pointer),
// the hover colour over an unselected row while the pointer is on it, and an optional separator along
// its bottom edge. Colours are the theme's rowSelectedColor and rowHoverColor unless set.
class HoverTableRowView
{
public:
    QColor hoverColor() const;
    void setHoverColor(const QColor &color) { hoverColor_ = color; }
    QColor selectedColor() const;
    void setSelectedColor(const QColor &color) { selectedColor_ = color; }
    bool drawSeperator() const { return drawSeperator_; }
    void setDrawSeperator(bool draw) { drawSeperator_ = draw; }
    bool mouseInside() const { return mouseInside_; }
    void setMouseInside(bool inside) { mouseInside_ = inside; }

    // The row's bottom point row.
    static QRectF separatorRect(const QRectF &bounds);
    // Paints one row: background or hover, selection, separator.
    void paint(QPainter &painter, const QRectF &bounds, bool selected, bool selectionHighlightNone) const;

private:
    std::optional<QColor> hoverColor_;
    std::optional<QColor> selectedColor_;
    bool drawSeperator_ = false;
    bool mouseInside_ = false;
};

// Fills a rectangle with the theme's separator colour (gradientColorLow).
void DrawSeparatorInRect(QPainter &painter, const QRectF &rect);
