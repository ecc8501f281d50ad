#pragma once

#include "SkinSliderBase.h"

// A flat slider in theme colours: a 2-point rounded slot, the filled part in the highlight colour up
// to the knob, and a round 10-point knob.
class CustomSlider : public SkinSliderBase
{
    Q_OBJECT
public:
    explicit CustomSlider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    // The knob rectangle in the slider's horizontal frame.
    QRectF knobRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    qreal fractionAt(qreal along) const override;
};
