/*
 * Closes the gaps that hidden tiles leave, then shifts all frames by one offset so that the
 * visible ones are centred in the bounds.
 */
#include "ToolBoxLayout.h"

#include <limits>

namespace ToolBoxLayout {

QList<std::optional<QRectF>> layout(const QList<std::optional<Tile>> &tiles, const QRectF &bounds)
{
    QList<std::optional<QRectF>> frames;
    QList<QRectF> free;
    double minX = std::numeric_limits<double>::max(), maxX = std::numeric_limits<double>::lowest();
    double minY = minX, maxY = maxX;
    bool anyVisible = false;
    for (int type = 0; type < tiles.size(); ++type) {
        if (!tiles[type]) {
            frames << std::nullopt;
        } else {
            QRectF frame = tiles[type]->frame;
            if (!tiles[type]->visible) {
                free << frame;
            } else {
                // Frames are reused first in, first out, which keeps the tiles in type order: with
                // type 3 hidden, 4 takes the frame of 3 and 5 that of 4.
                if (!free.isEmpty()) {
                    const QRectF old = frame;
                    frame = free.takeFirst();
                    free << old;
                }
                minX = std::min(minX, frame.left());
                maxX = std::max(maxX, frame.right());
                minY = std::min(minY, frame.top());
                maxY = std::max(maxY, frame.bottom());
                anyVisible = true;
            }
            frames << frame;
        }
        // This runs even when type 2 has no tile, so the groups stay apart.
        if (type == 2)
            free.clear();
    }
    if (!anyVisible)
        return frames;
    const QPointF offset(bounds.center().x() - (minX + maxX) / 2, bounds.center().y() - (minY + maxY) / 2);
    // Hidden tiles move along, though they don't count in the extent.
    for (std::optional<QRectF> &frame : frames) {
        if (frame)
            frame->translate(offset);
    }
    return frames;
}

} // namespace ToolBoxLayout
