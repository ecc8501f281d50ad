#pragma once

#include <QImage>
#include <QWidget>

// A horizontally stretchable background of three images: the left and right caps and a middle piece
// repeated between them, all stretched to the view's height. Nothing is drawn until all three are set.
class BackGroundFrameView : public QWidget
{
    Q_OBJECT
public:
    explicit BackGroundFrameView(QWidget *parent = nullptr);

    void setLeftImage(const QImage &image);
    void setRightImage(const QImage &image);
    void setMiddleImage(const QImage &image);
    QImage leftImage() const { return left_; }
    QImage rightImage() const { return right_; }
    QImage middleImage() const { return middle_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage left_, right_, middle_;
};
