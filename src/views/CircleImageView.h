#pragma once

#include <QImage>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

// An image turning clockwise endlessly (one turn a second) while animating; stopping hides it.
class CircleImageView : public QWidget
{
    Q_OBJECT
public:
    explicit CircleImageView(QWidget *parent = nullptr);
    ~CircleImageView() override;

    QImage image() const { return image_; }
    void setImage(const QImage &image);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animation_ != nullptr; }
    qreal angle() const { return angle_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage image_;
    QPointer<QVariantAnimation> animation_;
    qreal angle_ = 0; // radians
};
