#pragma once

#include "ImageRef.h"
#include "SkinSliderBase.h"

// A slider drawn from four skin images: the track, its filled part up to the knob, the knob and the
// knob while pressed. Tick marks are white and always below the track; a slider with tick marks, or a
// disabled one, shows no filled part. A disabled knob is drawn at 60 % opacity.
class ZQCustomSlider : public SkinSliderBase
{
    Q_OBJECT
public:
    explicit ZQCustomSlider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    void setSliderTrackImage(const ImageRef &image);
    ImageRef sliderTrackImage() const { return track_; }
    void setKnobFocusImage(const ImageRef &image);
    ImageRef knobFocusImage() const { return knobFocus_; }
    void setKnobNormalImage(const ImageRef &image);
    ImageRef knobNormalImage() const { return knobNormal_; }
    void setSliderTrackPosImage(const ImageRef &image);
    ImageRef sliderTrackPosImage() const { return trackPos_; }

    // Tick marks, always drawn below the track (requests to move them elsewhere are ignored).
    void setNumberOfTickMarks(int count);
    int numberOfTickMarks() const { return tickMarks_; }

    // The knob rectangle in the slider's horizontal frame.
    QRectF knobRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    qreal fractionAt(qreal along) const override;

private:
    QSizeF knobSize() const;

    ImageRef track_, knobFocus_, knobNormal_, trackPos_;
    int tickMarks_ = 0;
};
