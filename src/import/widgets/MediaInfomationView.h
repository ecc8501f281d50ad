#pragma once

#include "FlipBackgroundView.h"

// The scrolled content of the media-information window: the general block at the top, the stream
// panels below it, laid out from the top down.
class MediaInfomationView : public FlipBackgroundView
{
    Q_OBJECT
public:
    using FlipBackgroundView::FlipBackgroundView;
};
