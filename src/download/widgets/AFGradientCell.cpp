/*
 * Draws a button in layers: a white shape shifted down, the gradient bezel that covers all but its
 * lower rim, then the title as a filled outline. Each drawing step saves and restores the painter,
 * so the pen, brush and hints it sets do not leak into the next.
 */
#include "AFGradientCell.h"

#include "AKDrawStringAlignedInFrame.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

void AFGradientCell::drawWithFrame(QPainter &painter, const QRectF &frame, const QString &title, const QFont &font,
                                   bool highlighted) const
{
    painter.save();
    // The margin leaves room for the white line: in a frame 30 high the bezel spans y 4 to 26 and
    // the line shows down to 28.
    const QRectF inner = frame.adjusted(4, 4, -4, -4);
    // A white line two points under the bezel (the shadow falls down).
    QPainterPath shape;
    shape.addRoundedRect(inner.translated(0, 2), m_cornerRadius, m_cornerRadius);
    painter.fillPath(shape, Qt::white);
    drawBezelWithFrame(painter, inner, highlighted);
    drawInteriorWithFrame(painter, inner, title, font);
    painter.restore();
}

void AFGradientCell::drawBezelWithFrame(QPainter &painter, const QRectF &frame, bool highlighted) const
{
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    const QColor light = QColor::fromRgbF(252 / 255.0, 252 / 255.0, 252 / 255.0);
    const QColor dark = QColor::fromRgbF(214 / 255.0, 214 / 255.0, 214 / 255.0);
    fill.setColorAt(0, highlighted ? dark : light);
    fill.setColorAt(1, highlighted ? light : dark);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawRoundedRect(frame, m_cornerRadius, m_cornerRadius);
    painter.restore();
}

QRectF AFGradientCell::titleRect(const QRectF &frame)
{
    // A frame 24 high loses 4 at each end and leaves 16 for the title.
    return frame.adjusted(0, frame.height() / 6, 0, -frame.height() / 6);
}

void AFGradientCell::drawInteriorWithFrame(QPainter &painter, const QRectF &frame, const QString &title,
                                           const QFont &font) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The text helper fills the glyphs with the pen's colour, so the title's colour is set here
    // and not on a brush.
    painter.setPen(QColor::fromRgbF(0.2, 0.2, 0.2));
    AKDrawStringAlignedInFrame(painter, title, font, Qt::AlignCenter, titleRect(frame));
    painter.restore();
}
