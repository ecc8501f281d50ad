#pragma once

#include "ImageScroller.h"

class QAbstractScrollArea;

// The image scroller of the media grids of the device and camcorder import pages.
class MyScroller : public ImageScroller
{
    Q_OBJECT
public:
    using ImageScroller::ImageScroller;

    // Gives a scroll area these scrollers in both directions, owned by the area. Call it before
    // connecting to the area's scroll bars: they are replaced.
    static void installOn(QAbstractScrollArea *area);
};
