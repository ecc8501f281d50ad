#pragma once

#include <QRectF>

#include <vector>

// Layout rules of the split view: how subviews share a change of the split view's length, in one of
// three styles, and how far a divider may be dragged.
//
// Extent is a subview's length along the split axis. Every loop here ends: besides the usual end (the
// change has been shared to within half a point, a tenth for priority), a pass that changes nothing
// (every subview at its limit, or a remainder too small to round to a whole point) ends it, leaving the
// rest unapplied.
namespace SplitViewResizing {

enum Style { Proportional = 0, Uniform = 1, Priority = 2 };

struct Subview
{
    double extent = 0;
    double minSize = 0; // 0: none
    double maxSize = 0; // 0: none
    bool collapsed = false;
    bool constrainsSize() const { return minSize > 0 || maxSize > 0; }
};

// Whether each subview may take a change of that sign: not one already at its limit in that
// direction (within half a point), nor a collapsed one.
std::vector<bool> resizableFlags(const std::vector<Subview> &subviews, double delta);

// The new extents after the split view's length along the axis became newLength. The change is the
// new length less the occupied one (the uncollapsed extents plus a divider after each but the last).
// priorityIndexes: the order in which the priority style hands out the change.
std::vector<double> resize(int style, const std::vector<Subview> &subviews, double newLength, double dividerThickness,
                           const std::vector<int> &priorityIndexes = {});

// The limits of divider i's coordinate between subview A (before it) and B (after it), each given by
// its origin and extent along the axis.
double minCoordinate(const Subview &a, double aOrigin, const Subview &b, double bOrigin, double proposed);
double maxCoordinate(const Subview &a, double aOrigin, const Subview &b, double bOrigin, double proposed);

// The one-point line a divider is drawn as, on an edge of its rectangle (0 min-x, 1 min-y, 2 max-x,
// 3 max-y, in the split view's flipped coordinates); any other edge keeps the whole rectangle.
QRectF dividerLineRect(const QRectF &divider, int edge);

} // namespace SplitViewResizing
