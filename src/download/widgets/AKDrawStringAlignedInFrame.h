#pragma once

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

// The outline of a text laid out on one line in a font, scaled to the largest size that fits the frame
// (the font's whole line height counts, so texts of one font share a baseline) and placed in it: at
// the left edge, at the right edge, or centred (any other alignment). An empty text gives an empty
// path.
QPainterPath AKStringPathAlignedInFrame(const QString &text, const QFont &font, Qt::Alignment alignment,
                                        const QRectF &frame);
// Fills that outline with the painter's pen colour.
void AKDrawStringAlignedInFrame(QPainter &painter, const QString &text, const QFont &font, Qt::Alignment alignment,
                                const QRectF &frame);
