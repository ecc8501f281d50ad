#pragma once

#include <QImage>
#include <QWidget>

// The draggable knob of a play slider: its image scaled into its bounds, or a filled dark green
// oval when it has none.
class SliderKnob : public QWidget
{
    Q_OBJECT
public:
    explicit SliderKnob(QWidget *parent = nullptr);

    QImage image() const { return image_; }
    // Repaints.
    void setImage(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage image_;
};
