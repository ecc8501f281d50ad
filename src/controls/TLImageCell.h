#pragma once

#include <QImage>
#include <QSizeF>
#include <QWidget>

// An image drawn at a fixed size, centred, that reports a click when the mouse was over the image at
// any moment of a press, wherever it is released. With a zero image size nothing is drawn.
class TLImageCell : public QWidget
{
    Q_OBJECT
public:
    explicit TLImageCell(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return image_; }
    void setImageSize(const QSizeF &size);
    QSizeF imageSize() const { return imageSize_; }
    // Set between a press and its release once the mouse has been over the image.
    bool mouseDown() const { return mouseDown_; }

    // Where the image is drawn.
    QRectF imageDrawRect() const;

Q_SIGNALS:
    // The click action, sent on release.
    void clicked(TLImageCell *cell);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void noteMouse(const QPointF &pos);

    QImage image_;
    QSizeF imageSize_;
    bool mouseDown_ = false;
    bool tracking_ = false;
};
