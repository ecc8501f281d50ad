#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>

class SlicesManager;

// Draws a slice of the current skin stretched over a rectangle.
//
// Three-part drawing keeps both end caps at their own size and stretches the middle; it runs
// horizontally unless the slice states only top and bottom caps, which makes it vertical. Nine-part
// drawing keeps the four corners, stretches the edges along their length and the centre both ways.
// Caps come from the sheet; a slice without caps uses half its size less one point on each side.
//
// The flip argument exists because callers drawing into flipped and unflipped views pass either; a
// QPainter always draws slices upright, so it changes nothing here. A missing slice draws nothing.
class SliceAssistant
{
public:
    static void draw3PartImage(QPainter &painter, const QRectF &rect, const QString &sliceName, const QString &sheet,
                               QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver, qreal alpha = 1.0,
                               bool flip = false);
    static void draw9PartImage(QPainter &painter, const QRectF &rect, const QString &sliceName, const QString &sheet,
                               QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver, qreal alpha = 1.0,
                               bool flip = false);
    // The whole slice scaled into rect.
    static void drawImage(QPainter &painter, const QRectF &rect, const QString &sliceName, const QString &sheet,
                          QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver, qreal alpha = 1.0);

    // Three separate images of one horizontal face (left cap, middle, right cap) over rect: the caps at
    // their own widths, the middle stretched between them (SliceGeometry::threeImageTargets).
    static void drawThreeImages(QPainter &painter, const QRectF &rect, const QImage &left, const QImage &middle,
                                const QImage &right);

    // The same, from an explicit manager instead of the process-wide one.
    static void draw3PartImage(const SlicesManager &manager, QPainter &painter, const QRectF &rect,
                               const QString &sliceName, const QString &sheet, QPainter::CompositionMode mode,
                               qreal alpha);
    static void draw9PartImage(const SlicesManager &manager, QPainter &painter, const QRectF &rect,
                               const QString &sliceName, const QString &sheet, QPainter::CompositionMode mode,
                               qreal alpha);

    // An AppKit compositing operation number (0 clear, 1 copy, 2 source-over, 3 source-in, 4 source-out,
    // 5 source-atop, 6 destination-over, 7 destination-in, 8 destination-out, 9 destination-atop,
    // 10 xor, 11 plus-darker, 13 plus-lighter) as a QPainter mode; anything else is source-over.
    static QPainter::CompositionMode compositionModeFromAppKit(int operation);
};
