#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

// Where the camcorder clip grid puts its section headers and items: four columns with equal gaps,
// each section a header followed by its rows, laid out from the top. Rectangles are in the grid's
// widget coordinates (y down).
namespace MTMediaBrowserLayout {

constexpr int Columns = 4;
constexpr double RowGap = 5.0;

struct Result
{
    double height = 0; // the grid's height: its content, or the visible height when that is taller
    QList<QRectF> headers; // one per section
    QList<QList<QRectF>> items; // per section, per item
};

// itemCounts: items per section; width: the grid's width; visibleHeight: the height of the area that
// shows the grid (a shorter grid is stretched to it and its sections start at the top).
Result layout(const QList<int> &itemCounts, double width, double visibleHeight, double headerHeight, QSizeF itemSize);

} // namespace MTMediaBrowserLayout
