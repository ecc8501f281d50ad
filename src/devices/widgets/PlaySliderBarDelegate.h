#pragma once

class PlaySliderBar;

// Listens to a play slider. Every method is optional (an empty default body).
class PlaySliderBarDelegate
{
public:
    virtual ~PlaySliderBarDelegate() = default;

    virtual void playSliderBarDidMouseDown(PlaySliderBar &slider) { (void)slider; }
    virtual void playSliderBarDidStartDragging(PlaySliderBar &slider) { (void)slider; }
    virtual void playSliderBarDidStopDragging(PlaySliderBar &slider) { (void)slider; }
    virtual void playSliderBarDidChangeValue(PlaySliderBar &slider, float value)
    {
        (void)slider;
        (void)value;
    }
};
