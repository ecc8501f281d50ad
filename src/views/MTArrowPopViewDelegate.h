#pragma once

#include <QtGlobal>

class MTArrowPopView;

// Told which row of an arrow pop view was clicked. Not owned.
class MTArrowPopViewDelegate
{
public:
    virtual ~MTArrowPopViewDelegate() = default;
    // row: counted in the order the rows were added; type: the view's tag.
    virtual void popViewDidClickAtRowWithType(MTArrowPopView *view, int row, qint64 type) = 0;
};
