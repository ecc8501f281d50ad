#pragma once

#include "PlaySliderBar.h"

// The preview player's position slider: the track and the played part drawn whole, without caps.
// Without track images (a skin that has none) it draws them in the theme's colours, so the position
// stays visible.
class MTPlaySliderBar : public PlaySliderBar
{
    Q_OBJECT
public:
    explicit MTPlaySliderBar(const QRect &frame = QRect(0, 0, 200, 20), QWidget *parent = nullptr);

protected:
    void drawTrack(QPainter &painter) override;
};
