#pragma once

// The layout rules of one subview of a split view: minimum and maximum extents (0 none) and whether
// it may collapse.
struct AGNSSplitViewDelegateSubviewInfo
{
    double minSize = 0;
    double maxSize = 0;
    bool canCollapse = false;
    bool constrainSize() const { return minSize > 0 || maxSize > 0; }
};
