#pragma once

#include <QSlider>

// The rating control of a song: five stars, clicked or moved with the arrow keys. A slider underneath,
// so screen readers see a slider with its value; valueChanged is sent only for a real change.
class CustomLevelIndicator : public QSlider
{
    Q_OBJECT
public:
    static constexpr int kStars = 5;
    static constexpr int kStarSize = 16;

    explicit CustomLevelIndicator(QWidget *parent = nullptr);

    void setIntValue(int value) { setValue(value); }
    int intValue() const { return value(); }
    // The value a click at x gives: the star under it (1 to 5); left of the first star, 0.
    static int valueAt(qreal x);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};
