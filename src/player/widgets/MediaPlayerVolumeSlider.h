#pragma once

#include <QSlider>

// The player's volume slider (0 to 100), drawn from the skin: a track picture and a knob that shows
// pressed while held.
class MediaPlayerVolumeSlider : public QSlider
{
    Q_OBJECT
public:
    explicit MediaPlayerVolumeSlider(QWidget *parent = nullptr);

    // The knob's left edge for a value within a track width (the knob is 15 wide, starting 6 early).
    static double knobX(double value, double minimum, double maximum, double trackWidth);

protected:
    void paintEvent(QPaintEvent *event) override;
};
