#pragma once

#include <QImage>
#include <QWidget>

class MTImageViewDelegate;

// The thumbnail of a list row: the picture framed in a white rounded frame of 126 x 70, a badge for
// child rows, and hover reports to a delegate.
class MTImageView : public QWidget
{
    Q_OBJECT
public:
    explicit MTImageView(QWidget *parent = nullptr);

    QImage image() const { return image_; }
    // Frames the picture and repaints.
    void setImage(const QImage &image);
    MTImageViewDelegate *delegate() const { return delegate_; }
    void setDelegate(MTImageViewDelegate *delegate) { delegate_ = delegate; }
    bool isChildrenNode() const { return childrenNode_; }
    void setIsChildrenNode(bool child)
    {
        childrenNode_ = child;
        update();
    }
    bool isTurboMode() const { return turboMode_; }
    void setIsTurboMode(bool turbo) { turboMode_ = turbo; }

    static constexpr int kFrameBorder = 2;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QImage image_;
    MTImageViewDelegate *delegate_ = nullptr;
    bool childrenNode_ = false;
    bool turboMode_ = false;
};
