#pragma once

#include "AboutWindowCtrl.h"

#include <memory>

// Keeps the one About window of the application: created on the first request, then the same window is
// brought back each time (the About menu item's owner holds one of these). Closing the window only
// hides it.
class AboutWindowHolder
{
public:
    // Shows the About window, creating it on first use.
    AboutWindowCtrl &show();
    AboutWindowCtrl *window() const { return window_.get(); }

private:
    std::unique_ptr<AboutWindowCtrl> window_;
};
