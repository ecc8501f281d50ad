#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// The look of a gradient push button: a rounded bezel filled from near-white at the top to light grey
// at the bottom (flipped while pressed) with a white drop line under it, and the title in dark grey
// scaled to the bezel's height.
class AFGradientCell
{
public:
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }

    // The whole button in frame: the bezel and the title inset by 4 on each side.
    void drawWithFrame(QPainter &painter, const QRectF &frame, const QString &title, const QFont &font,
                       bool highlighted) const;
    void drawBezelWithFrame(QPainter &painter, const QRectF &frame, bool highlighted) const;
    void drawInteriorWithFrame(QPainter &painter, const QRectF &frame, const QString &title, const QFont &font) const;

    // Where the title goes: the frame less a sixth of its height at the top and the bottom.
    static QRectF titleRect(const QRectF &frame);

private:
    double m_cornerRadius = 0;
};
