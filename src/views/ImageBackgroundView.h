#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A view that paints an optional colour, then either three part images across it (three-part mode)
// or one image, stretched over it (source-over mode, the default) or centred at its own size.
class ImageBackgroundView : public QWidget
{
    Q_OBJECT
public:
    explicit ImageBackgroundView(QWidget *parent = nullptr);

    QImage backgroundImage() const { return backgroundImage_; }
    // Repaints.
    void setBackgroundImage(const QImage &image);
    bool isThreePartMode() const { return threePart_; }
    // Repaints.
    void setIsThreePartMode(bool threePart);
    bool isSourceOverMode() const { return sourceOver_; }
    void setIsSourceOverMode(bool stretch) { sourceOver_ = stretch; }
    QImage leftPartImg() const { return left_; }
    void setLeftPartImg(const QImage &image) { left_ = image; }
    QImage middlePartImg() const { return middle_; }
    void setMiddlePartImg(const QImage &image) { middle_ = image; }
    QImage rightPartImg() const { return right_; }
    void setRightPartImg(const QImage &image) { right_ = image; }
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor &color) { backgroundColor_ = color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage backgroundImage_;
    bool threePart_ = false;
    bool sourceOver_ = true;
    QImage left_, middle_, right_;
    QColor backgroundColor_;
};
