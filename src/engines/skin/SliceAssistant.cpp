/*
 * Turns a slice name, a sheet name and a target rectangle into QPainter calls. The three- and
 * nine-part methods fetch pixels and caps from a SlicesManager, let SliceGeometry split source and
 * target into matching pieces and hand these to drawPieces; drawImage does the same with one piece
 * for the whole slice. drawThreeImages works on images the caller supplies and needs no manager.
 * Painter settings are saved before they are changed and restored after drawing.
 */
#include "SliceAssistant.h"

#include "SliceGeometry.h"
#include "SlicesManager.h"

namespace {

void drawPieces(QPainter &painter, const QImage &image, const QList<SliceGeometry::Piece> &pieces,
                QPainter::CompositionMode mode, qreal alpha)
{
    if (pieces.isEmpty())
        return;
    const qreal dpr = image.devicePixelRatio();
    painter.save();
    painter.setCompositionMode(mode);
    // Multiplied, not replaced: alpha 0.5 on a painter already at 0.5 draws at 0.25.
    painter.setOpacity(painter.opacity() * alpha);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Neighbouring pieces share their edges exactly; antialiased edges would leave a faint seam where
    // two half-covered pixels meet.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const auto &p : pieces) {
        // Pieces are in points but drawImage wants the source in pixels: at ratio 2, x 10 and
        // width 5 read 10 pixels from pixel 20.
        const QRectF src(p.source.x() * dpr, p.source.y() * dpr, p.source.width() * dpr, p.source.height() * dpr);
        painter.drawImage(p.target, image, src);
    }
    painter.restore();
}

} // namespace

void SliceAssistant::draw3PartImage(QPainter &painter, const QRectF &rect, const QString &sliceName,
                                    const QString &sheet, QPainter::CompositionMode mode, qreal alpha, bool)
{
    draw3PartImage(SlicesManager::defaultManager(), painter, rect, sliceName, sheet, mode, alpha);
}

void SliceAssistant::draw9PartImage(QPainter &painter, const QRectF &rect, const QString &sliceName,
                                    const QString &sheet, QPainter::CompositionMode mode, qreal alpha, bool)
{
    draw9PartImage(SlicesManager::defaultManager(), painter, rect, sliceName, sheet, mode, alpha);
}

void SliceAssistant::draw3PartImage(const SlicesManager &manager, QPainter &painter, const QRectF &rect,
                                    const QString &sliceName, const QString &sheet, QPainter::CompositionMode mode,
                                    qreal alpha)
{
    const QImage image = manager.sliceNamed(sliceName, sheet);
    const auto info = manager.sliceInfo(sliceName, sheet);
    // Pixels and description come from separate lookups and are checked separately: a slice can be
    // described while its atlas cannot be read.
    if (image.isNull() || !info || rect.isEmpty())
        return;
    const QSizeF size = info->rect.size();
    const SliceGeometry::Caps caps = info->hasCaps ? info->caps : SliceGeometry::defaultCaps(size);
    // Caps 0, 6, 0, 6 (left, top, right, bottom) run vertically; 4, 6, 4, 6 run horizontally and
    // ignore the 6s. Default caps do not count: a slice 1 x 21 gets 0, 10, 0, 10 and would
    // otherwise turn vertical.
    const bool vertical = info->hasCaps && caps.left == 0 && caps.right == 0 && (caps.top > 0 || caps.bottom > 0);
    const auto pieces = vertical ? SliceGeometry::threePartLayoutVertical(size, caps.top, caps.bottom, rect)
                                 : SliceGeometry::threePartLayout(size, caps.left, caps.right, rect);
    drawPieces(painter, image, pieces, mode, alpha);
}

void SliceAssistant::draw9PartImage(const SlicesManager &manager, QPainter &painter, const QRectF &rect,
                                    const QString &sliceName, const QString &sheet, QPainter::CompositionMode mode,
                                    qreal alpha)
{
    const QImage image = manager.sliceNamed(sliceName, sheet);
    const auto info = manager.sliceInfo(sliceName, sheet);
    if (image.isNull() || !info || rect.isEmpty())
        return;
    const QSizeF size = info->rect.size();
    // The caps are in points, like the slice's rectangle in the sheet, so no pixel ratio enters
    // the layout.
    const SliceGeometry::Caps caps = info->hasCaps ? info->caps : SliceGeometry::defaultCaps(size);
    drawPieces(painter, image, SliceGeometry::ninePartLayout(size, caps, rect), mode, alpha);
}

void SliceAssistant::drawImage(QPainter &painter, const QRectF &rect, const QString &sliceName, const QString &sheet,
                               QPainter::CompositionMode mode, qreal alpha)
{
    const QImage image = SlicesManager::defaultManager().sliceNamed(sliceName, sheet);
    if (image.isNull() || rect.isEmpty())
        return;
    // The size is taken in points because drawPieces multiplies by the pixel ratio: 40 pixels at
    // ratio 2 go in as 20 and are read as 40.
    drawPieces(painter, image, {{QRectF(QPointF(0, 0), image.deviceIndependentSize()), rect}}, mode, alpha);
}

void SliceAssistant::drawThreeImages(QPainter &painter, const QRectF &rect, const QImage &left, const QImage &middle,
                                     const QImage &right)
{
    // One missing image drops the whole face, not just its own part.
    if (left.isNull() || middle.isNull() || right.isNull() || rect.isEmpty())
        return;
    // The middle's own width is not asked for, since it is stretched over whatever the caps leave.
    const auto targets = SliceGeometry::threeImageTargets(left.deviceIndependentSize().width(),
                                                          right.deviceIndependentSize().width(), rect);
    const QImage *images[] = {&left, &middle, &right};
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Edges on whole points, drawn without edge antialiasing, tile without a seam.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 3; ++i)
        if (!targets[i].isEmpty())
            painter.drawImage(targets[i], *images[i]);
    painter.restore();
}

QPainter::CompositionMode SliceAssistant::compositionModeFromAppKit(int operation)
{
    // Operation 2, source-over, has no case because the default already yields it.
    switch (operation) {
    case 0:
        return QPainter::CompositionMode_Clear;
    case 1:
        return QPainter::CompositionMode_Source;
    case 3:
        return QPainter::CompositionMode_SourceIn;
    case 4:
        return QPainter::CompositionMode_SourceOut;
    case 5:
        return QPainter::CompositionMode_SourceAtop;
    case 6:
        return QPainter::CompositionMode_DestinationOver;
    case 7:
        return QPainter::CompositionMode_DestinationIn;
    case 8:
        return QPainter::CompositionMode_DestinationOut;
    case 9:
        return QPainter::CompositionMode_DestinationAtop;
    case 10:
        return QPainter::CompositionMode_Xor;
    case 11:
        // QPainter has no plus-darker; Darken stands in, taking the darker value per channel
        // instead of a sum.
        return QPainter::CompositionMode_Darken;
    case 13:
        return QPainter::CompositionMode_Plus;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}
