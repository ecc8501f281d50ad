#pragma once

#include <QSlider>

// What the two drawn sliders share: the knob follows the pointer with their own geometry (a press
// jumps the knob to the pointer, a drag moves it), and painting happens in a horizontal frame that a
// vertical slider turns by a quarter, so the minimum lies at the bottom.
class SkinSliderBase : public QSlider
{
    Q_OBJECT
public:
    explicit SkinSliderBase(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Between the press and the release of a drag of the knob.
    bool isPressed() const { return isSliderDown(); }

protected:
    // The slider's size in the horizontal frame: (length, thickness).
    QSizeF frameSize() const;
    // The value fraction for a position along the length in the horizontal frame.
    virtual qreal fractionAt(qreal along) const = 0;
    // Sets up painter so that painting in the horizontal frame lands right.
    void enterFrame(QPainter &painter) const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qreal alongFor(const QPointF &pos) const;
    int valueFor(const QPointF &pos) const;
};
