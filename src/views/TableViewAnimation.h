#pragma once

class QTableView;

// Scrolling a table to a row, optionally animated.
namespace TableViewAnimation {

// Without animation the table's own scrollTo; with it, a smooth scroll that centres the row
// vertically (never above the top).
void scrollRowToVisible(QTableView *table, int row, bool animation);

} // namespace TableViewAnimation
