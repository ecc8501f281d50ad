/*
 * Turns a text into a glyph outline at the origin, then fits it to a frame with one scale for both
 * axes and a shift. Drawing fills that outline as a shape, so the painter's own font plays no
 * part.
 */
#include "AKDrawStringAlignedInFrame.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

QPainterPath AKStringPathAlignedInFrame(const QString &text, const QFont &font, Qt::Alignment alignment,
                                        const QRectF &frame)
{
    QPainterPath outline;
    outline.addText(0, 0, font, text);
    const QRectF glyphs = outline.boundingRect();
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.ascent() + metrics.descent();
    // Text without visible glyphs, such as spaces, also ends here, which keeps zero out of the
    // divisions below.
    if (outline.isEmpty() || glyphs.width() <= 0 || lineHeight <= 0 || frame.isEmpty())
        return {};
    // The tighter side decides: glyphs 50 wide with a line height of 20 in a frame of 200 by 40
    // give min(4, 2) = 2.
    const double scale = std::min(frame.width() / glyphs.width(), frame.height() / lineHeight);
    // The box of the line (the baseline is at y 0, the ascent above it) scaled and centred on the frame.
    const QRectF line(glyphs.x() * scale, -metrics.ascent() * scale, glyphs.width() * scale, lineHeight * scale);
    double dx = frame.center().x() - line.center().x();
    const double dy = frame.center().y() - line.center().y();
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal == Qt::AlignLeft)
        dx = frame.left() - line.left();
    else if (horizontal == Qt::AlignRight)
        dx = frame.right() - line.right();
    QTransform transform;
    // QTransform applies the call made last first, so points are scaled and then moved. The shifts
    // were worked out in scaled units and need this order: x 10 at scale 2 with dx 5 lands at 25.
    transform.translate(dx, dy);
    transform.scale(scale, scale);
    return transform.map(outline);
}

void AKDrawStringAlignedInFrame(QPainter &painter, const QString &text, const QFont &font, Qt::Alignment alignment,
                                const QRectF &frame)
{
    const QPainterPath path = AKStringPathAlignedInFrame(text, font, alignment, frame);
    if (!path.isEmpty())
        painter.fillPath(path, painter.pen().color());
}
