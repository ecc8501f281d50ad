#pragma once

#include <QAbstractButton>
#include <QImage>

// A borderless button that shows another image while the mouse is over it.
class HoverButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit HoverButton(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return image_; }
    void setHoverImage(const QImage &image) { hoverImage_ = image; }
    QImage hoverImage() const { return hoverImage_; }
    void setOriginImage(const QImage &image) { originImage_ = image; }
    QImage originImage() const { return originImage_; }
    bool mouseInside() const { return mouseInside_; }
    // Entering shows the hover image (keeping the current one to restore); leaving restores it.
    // Setting the same value again does nothing.
    void setMouseInside(bool inside);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QImage image_, hoverImage_, originImage_;
    bool mouseInside_ = false;
};
