#pragma once

#include <QEasingCurve>
#include <QImage>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

// An image turning about the view's centre endlessly while animating, scaled to the view, over an
// optional background image scaled to the view. The busy indicators are this view with their own turn
// (period, direction, easing) and their own rules for what stopping does.
class TurningImageView : public QWidget
{
    Q_OBJECT
public:
    struct Turn
    {
        int periodMs = 1000;
        bool clockwise = true;
        QEasingCurve::Type easing = QEasingCurve::Linear;
    };

    ~TurningImageView() override;

    // Shows the view and starts turning (nothing when already turning).
    void startAnimating();
    // Stops turning; hides the view and puts the image back upright when the view says so.
    void stopAnimating();
    bool isAnimating() const { return animation_ != nullptr; }
    // Radians, counter-clockwise on screen.
    qreal angle() const { return angle_; }

protected:
    TurningImageView(const Turn &turn, QWidget *parent);

    void setTurningImage(const QImage &image);
    const QImage &turningImage() const { return turning_; }
    void setBackgroundImage(const QImage &image);
    const QImage &backgroundImage() const { return background_; }
    void setHidesWhenStopped(bool hides) { hidesWhenStopped_ = hides; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    // Whether a stopped view still draws its turning image, and whether stopping turns it back upright.
    void setDrawsImageWhenStopped(bool draws) { drawsWhenStopped_ = draws; }
    void setUprightWhenStopped(bool upright) { uprightWhenStopped_ = upright; }

    void paintEvent(QPaintEvent *event) override;

private:
    Turn turn_;
    QImage turning_, background_;
    bool hidesWhenStopped_ = false;
    bool drawsWhenStopped_ = true;
    bool uprightWhenStopped_ = false;
    QPointer<QVariantAnimation> animation_;
    qreal angle_ = 0;
};
