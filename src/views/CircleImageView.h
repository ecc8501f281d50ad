#pragma once

#include "TurningImageView.h"

// An image turning clockwise endlessly (one turn a second) while animating; stopping hides it.
class CircleImageView : public TurningImageView
{
    Q_OBJECT
public:
    explicit CircleImageView(QWidget *parent = nullptr);

    QImage image() const { return turningImage(); }
    void setImage(const QImage &image) { setTurningImage(image); }
};
