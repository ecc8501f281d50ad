#pragma once

#include "TurningImageView.h"

// A background image with a second image turning over it counter-clockwise endlessly (one turn in
// 3 s, easing in and out) while animating; the turning image shows only while it turns. It swallows
// mouse and wheel events.
class CircleAnimationView : public TurningImageView
{
    Q_OBJECT
public:
    explicit CircleAnimationView(QWidget *parent = nullptr);

    QImage bgImage() const { return backgroundImage(); }
    void setBgImage(const QImage &image) { setBackgroundImage(image); }
    QImage circleImage() const { return turningImage(); }
    void setCircleImage(const QImage &image) { setTurningImage(image); }
    using TurningImageView::hidesWhenStopped;
    using TurningImageView::setHidesWhenStopped;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
