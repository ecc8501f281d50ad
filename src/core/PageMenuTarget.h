#pragma once

#include <QString>

// What the object carrying a page's menu actions may answer when the menu asks whether one of those
// actions is enabled. The main window finds it on the page's menu target by a cast, so a target that
// has no opinion simply does not derive from it.
class PageMenuTarget
{
public:
    virtual ~PageMenuTarget() = default;
    // Sets *isCare when the target handles the action, and answers whether it is enabled.
    virtual bool validateMenuItem(const QString &action, bool *isCare) const = 0;
};
