#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// The rules of dragging rows inside the conversion list, without widgets.
namespace ConvertListDrag {

// Where a drop of rows lands. rows are the dragged row indexes, dropRow the gap the rows were dropped
// into (0 above the first row, rowCount below the last). The rows leave their places and go in as one
// block, in their former order, at dropRow less the number of dragged rows above it. Returns the new
// index of the block's first row, or nothing when the drop is refused: no rows, indexes outside the
// list or repeated, a gap outside 0..rowCount, or a contiguous block dropped onto itself or the gap
// just below it (which would change nothing).
std::optional<int> landingRow(QList<int> rows, int dropRow, int rowCount);

// The order after such a move: the old index of the row now at each place.
QList<int> orderAfterMove(QList<int> rows, int dropRow, int rowCount);

// The rows of a drag when they do not all fit on the screen: the dragged rows inside a window of
// screenRows rows that starts at the first visible row, or ends at the last dragged row when it would
// otherwise pass it. All dragged rows when their span fits.
QList<int> rowsToDraw(QList<int> rows, int firstVisibleRow, int screenRows);

// The data of a row drag: the dragged indexes and which list (source) in which process they come
// from, so that a drop only reorders the list the rows were taken from.
QByteArray encodeRows(const QList<int> &rows, quintptr source);
// The indexes when the data was made by encodeRows for this source in this process.
std::optional<QList<int>> decodeRows(const QByteArray &data, quintptr source);

} // namespace ConvertListDrag
