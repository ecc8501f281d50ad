#pragma once

class FSTabView;
class FSTabViewItem;

// Asked and told about tab selection. Not owned.
class FSTabViewDelegate
{
public:
    virtual ~FSTabViewDelegate() = default;
    // item is null for a click beside every tab; false vetoes.
    virtual bool tabviewShouldSelectItem(FSTabView *tabView, FSTabViewItem *item)
    {
        (void)tabView;
        (void)item;
        return true;
    }
    virtual void tabviewWillSelectItem(FSTabView *tabView, FSTabViewItem *item)
    {
        (void)tabView;
        (void)item;
    }
    virtual void tabviewDidSelectItem(FSTabView *tabView, FSTabViewItem *item)
    {
        (void)tabView;
        (void)item;
    }
};
