#pragma once

#include <QAbstractButton>
#include <QImage>

// A button that acts on the press itself: its image scaled into the bounds with a background picture
// centred over it, both at half opacity when disabled. No title is drawn.
class BackgroundButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit BackgroundButton(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return image_; }
    // Shown while the action runs.
    void setAlternateImage(const QImage &image) { alternateImage_ = image; }
    QImage alternateImage() const { return alternateImage_; }
    void setBackgroundImg(const QImage &image);
    QImage backgroundImg() const { return backgroundImg_; }
    // The image shown now.
    QImage shownImage() const { return tempImg_.isNull() ? image_ : tempImg_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QImage image_, alternateImage_, backgroundImg_;
    QImage tempImg_;
};
