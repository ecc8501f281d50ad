#pragma once

#include "ControlOrigin.h"

#include <QAbstractButton>
#include <QImage>

// An image button with a hover image and a disabled image (the player window's transport buttons).
// The view draws at 80 % opacity. Only a button placed by a layout follows the mouse; one made in code
// never shows its hover image.
class ZQHoverButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ZQHoverButton(QWidget *parent = nullptr, ControlOrigin origin = ControlOrigin::InCode);

    void setImage(const QImage &image);
    QImage image() const { return image_; }
    // Shown while the button is pressed in the standard look; empty means the image darkened.
    void setAlternateImage(const QImage &image);
    QImage alternateImage() const { return alternateImage_; }
    void setHoverImage(const QImage &image);
    QImage hoverImage() const { return hoverImage_; }
    void setDisabledImage(const QImage &image);
    QImage disabledImage() const { return disabledImage_; }
    // Draw the title over the image.
    void setNeedDrawTitle(bool draw);
    bool needDrawTitle() const { return needDrawTitle_; }
    qreal alphaValue() const { return alpha_; }
    void setAlphaValue(qreal alpha);

    bool showsHoverImage() const { return shouldDrawHoverImage_; }
    bool isMouseDown() const { return isMouseDown_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void drawStandard(QPainter &p);

    bool tracksMouse_;
    QImage image_, alternateImage_, hoverImage_, disabledImage_;
    bool isMouseDown_ = false;
    bool shouldDrawHoverImage_ = false;
    bool needDrawTitle_ = false;
    qreal alpha_ = 1.0;
};
