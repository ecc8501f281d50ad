#pragma once

#include "CustomBox.h"

// A box filled with one colour: its own, else the theme's bannerGroundColor.
class GradientBackgroundBox : public CustomBox
{
    Q_OBJECT
public:
    using CustomBox::CustomBox;

protected:
    void paintEvent(QPaintEvent *event) override;
};
