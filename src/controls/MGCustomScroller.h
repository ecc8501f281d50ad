#pragma once

#include "ImageScroller.h"

// The image scroller's twin for the list of downloaded files. The two differed only in how their
// platform kept images upright; painting here is the same.
class MGCustomScroller : public ImageScroller
{
    Q_OBJECT
public:
    using ImageScroller::ImageScroller;
};
