#pragma once

class MTMediaBrowserViewCell;

// What a clip cell reports to its grid.
class MTMediaBrowserViewCellDelegate
{
public:
    virtual ~MTMediaBrowserViewCellDelegate() = default;
    virtual void didChangedCheckboxState(MTMediaBrowserViewCell &cell, int state)
    {
        (void)cell;
        (void)state;
    }
    virtual void didClickedPlayButton(MTMediaBrowserViewCell &cell) { (void)cell; }
};
