#pragma once

#include "MTIndexPath.h"

#include <optional>

class MTMediaBrowserView;
class QWidget;

// What the clip grid tells and asks its controller. Every method is optional.
class MTMediaBrowserViewDelegate
{
public:
    virtual ~MTMediaBrowserViewDelegate() = default;
    // Header height; 30 when not answered.
    virtual std::optional<double> heightForSectionAtSection(MTMediaBrowserView &browser, int section)
    {
        (void)browser;
        (void)section;
        return std::nullopt;
    }
    // A header view of the delegate's own (the grid takes it over); null: the default header.
    virtual QWidget *viewForHeaderInSection(MTMediaBrowserView &browser, int section)
    {
        (void)browser;
        (void)section;
        return nullptr;
    }
    virtual void didSelectedRowAtIndexPath(MTMediaBrowserView &browser, const MTIndexPath &path)
    {
        (void)browser;
        (void)path;
    }
    virtual void didDiselectedRowAtIndexPath(MTMediaBrowserView &browser, const MTIndexPath &path)
    {
        (void)browser;
        (void)path;
    }
    virtual void didClickedRowAtIndexPath(MTMediaBrowserView &browser, const MTIndexPath &path)
    {
        (void)browser;
        (void)path;
    }
};
