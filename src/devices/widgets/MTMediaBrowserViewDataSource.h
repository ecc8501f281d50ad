#pragma once

#include "MTIndexPath.h"

#include <QSizeF>
#include <QString>

#include <optional>

class MTMediaBrowserView;
class MTMediaBrowserViewCell;

// What the clip grid asks of its data. The counts and the item size are required; the cell and the
// header title are optional (an empty answer: the grid places nothing, or a default title).
class MTMediaBrowserViewDataSource
{
public:
    virtual ~MTMediaBrowserViewDataSource() = default;
    virtual int numberOfSectionsInMediaBrowser(MTMediaBrowserView &browser) = 0;
    virtual int numberOfRowsInSection(MTMediaBrowserView &browser, int section) = 0;
    virtual QSizeF sizeForRowItemInMediaBrowser(MTMediaBrowserView &browser) = 0;
    // The grid takes the cell over (it becomes the grid's child).
    virtual MTMediaBrowserViewCell *cellForRowAtIndexPath(MTMediaBrowserView &browser, const MTIndexPath &path)
    {
        (void)browser;
        (void)path;
        return nullptr;
    }
    virtual std::optional<QString> titleForHeaderInSection(MTMediaBrowserView &browser, int section)
    {
        (void)browser;
        (void)section;
        return std::nullopt;
    }
};
