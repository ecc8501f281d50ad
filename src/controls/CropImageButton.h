#pragma once

#include <QAbstractButton>
#include <QImage>

// A button drawn from a background image, whole or in three parts, with an icon and a white caption
// (its title). It acts on the press; the alternate image shows as its icon while the mouse is down.
class CropImageButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CropImageButton(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return image_; }
    void setAlternateImage(const QImage &image) { alternateImage_ = image; }
    QImage alternateImage() const { return alternateImage_; }
    // The icon shown now; set by the mouse, or by the owner.
    void setEditCropBgImage(const QImage &image);
    QImage editCropBgImage() const { return icon_; }

    void setBackgroundImg(const QImage &image);
    QImage backgroundImg() const { return backgroundImg_; }
    void setAlternateBackgroundImg(const QImage &image) { alternateBackgroundImg_ = image; }
    QImage alternateBackgroundImg() const { return alternateBackgroundImg_; }
    // Shows the alternate background (true) or the normal one.
    void switchBackgroundImage(bool alternate);

    void setIsThreePartMode(bool threePart);
    bool isThreePartMode() const { return threePart_; }
    // The parts last cut from the background in three-part mode.
    QImage leftPartImg() const { return left_; }
    QImage middlePartImg() const { return middle_; }
    QImage rightPartImg() const { return right_; }

    // Right alignment puts icon and caption side by side, centred together.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return alignment_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QImage image_, alternateImage_, icon_;
    QImage backgroundImg_, alternateBackgroundImg_, shownBackground_;
    bool threePart_ = false;
    QImage left_, middle_, right_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};
