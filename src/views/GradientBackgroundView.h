#pragma once

#include "BackgroundView.h"

// A fill (the theme's bannerGroundColor unless set) with five two-point bands at its lower edge, each
// 2/255 darker per channel than the one below it, starting from the theme's backgroundColor.
class GradientBackgroundView : public BackgroundView
{
    Q_OBJECT
public:
    using BackgroundView::BackgroundView;

protected:
    void paintEvent(QPaintEvent *event) override;
};
