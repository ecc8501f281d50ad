#pragma once

#include "HoverButton.h"

// An image choice of the VR video-mode picker: a hover button that is checkable, and that draws a
// rounded frame around its image while it is the chosen one (checked).
class VRIMageRadioButton : public HoverButton
{
    Q_OBJECT
public:
    explicit VRIMageRadioButton(QWidget *parent = nullptr);

    static QColor bezelColor() { return QColor(245, 119, 95); }
    // The chosen frame: a 1-point rounded rectangle (radii 5) just inside rect.
    static void drawBezelInRect(QPainter &painter, const QRectF &rect);
    // A plain 5-point border (kept for pickers that want a square mark).
    static void drawBorderInRect(QPainter &painter, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
};
