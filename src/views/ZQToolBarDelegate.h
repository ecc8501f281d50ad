#pragma once

class ZQToolBar;
class ZQToolBarItem;

// Asked before a click selects an item of a toolbar. Not owned by the bar.
class ZQToolBarDelegate
{
public:
    virtual ~ZQToolBarDelegate() = default;
    // false vetoes the selection (and the item's action).
    virtual bool toolBarShouldSelectItem(ZQToolBar *toolBar, ZQToolBarItem *item)
    {
        (void)toolBar;
        (void)item;
        return true;
    }
};
