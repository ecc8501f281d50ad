/*
 * Creates the About window lazily and shows the same instance thereafter.
 */
#include "AboutWindowHolder.h"

AboutWindowCtrl &AboutWindowHolder::show()
{
    if (!window_)
        window_ = std::make_unique<AboutWindowCtrl>();
    window_->showWindow();
    return *window_;
}
