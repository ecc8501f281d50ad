#pragma once

#include "ImageScroller.h"

// The image scroller of the media grids of the device and camcorder import pages.
class MyScroller : public ImageScroller
{
    Q_OBJECT
public:
    using ImageScroller::ImageScroller;
};
