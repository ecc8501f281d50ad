#pragma once

#include <QImage>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

// A background image with a second image turning over it endlessly (one turn in 3 s, easing in and
// out) while animating. It swallows mouse and wheel events.
class CircleAnimationView : public QWidget
{
    Q_OBJECT
public:
    explicit CircleAnimationView(QWidget *parent = nullptr);
    ~CircleAnimationView() override;

    QImage bgImage() const { return bgImage_; }
    void setBgImage(const QImage &image);
    QImage circleImage() const { return circleImage_; }
    void setCircleImage(const QImage &image);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides) { hidesWhenStopped_ = hides; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animation_ != nullptr; }
    qreal angle() const { return angle_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QImage bgImage_, circleImage_;
    bool hidesWhenStopped_ = false;
    QPointer<QVariantAnimation> animation_;
    qreal angle_ = 0; // radians
};
