/*
 * Computes the grid's rectangles in two passes, the first summing the height and the second
 * placing headers and items. Both must use the same row formula.
 */
#include "MTMediaBrowserLayout.h"

#include <algorithm>

namespace MTMediaBrowserLayout {

Result layout(const QList<int> &itemCounts, double width, double visibleHeight, double headerHeight, QSizeF itemSize)
{
    Result r;
    const double w = itemSize.width();
    const double h = itemSize.height();
    // Columns + 1 gaps share what the items leave: width 500 and items of 100 give (500 - 400) / 5
    // = 20.
    const double gap = (width - Columns * w) / (Columns + 1);
    double content = 0;
    for (int count : itemCounts) {
        // Rounds up: 5 items give (5 + 3) / 4 = 2 rows.
        const int rows = (std::max(count, 0) + Columns - 1) / Columns;
        content += headerHeight + rows * h + rows * RowGap;
    }
    r.height = std::max(content, visibleHeight);
    // Walk down from the top edge.
    double y = 0;
    for (int count : itemCounts) {
        r.headers << QRectF(gap, y, width - 2 * gap, headerHeight);
        y += headerHeight;
        QList<QRectF> items;
        const int rows = (std::max(count, 0) + Columns - 1) / Columns;
        for (int row = 0; row < rows; ++row) {
            y += RowGap;
            for (int k = 0; k < Columns && row * Columns + k < count; ++k)
                items << QRectF(k * w + (k + 1) * gap, y, w, h);
            y += h;
        }
        r.items << items;
    }
    return r;
}

} // namespace MTMediaBrowserLayout
