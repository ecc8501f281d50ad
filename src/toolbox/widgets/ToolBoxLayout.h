#pragma once

#include <QList>
#include <QRectF>

#include <optional>

// The tool page's tile arrangement: visible tiles move up into the frames of hidden ones (never
// between the first row, types 0 to 2, and the rest), then the visible tiles are centred in the body.
namespace ToolBoxLayout {

struct Tile
{
    QRectF frame;
    bool visible = true;
};

// tiles: indexed by type, nullopt where a type has no tile. Returns the new frames, same indexes.
QList<std::optional<QRectF>> layout(const QList<std::optional<Tile>> &tiles, const QRectF &bounds);

} // namespace ToolBoxLayout
