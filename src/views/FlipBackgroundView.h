#pragma once

#include "BackgroundView.h"

// The background view in flipped coordinates: its bottom line and squared sides are mirrored.
class FlipBackgroundView : public BackgroundView
{
    Q_OBJECT
public:
    using BackgroundView::BackgroundView;
    bool isFlipped() const override { return true; }
};
