#pragma once

#include <QComboBox>
#include <QImage>

// A pop-up button whose bezel is drawn from three images (its own, else the application's "select_l",
// "select_m" and "select_r"), with an optional image before the title. While its list is open the
// item titles are black, otherwise white.
class MTPopUpButtonCell : public QComboBox
{
    Q_OBJECT
public:
    explicit MTPopUpButtonCell(QWidget *parent = nullptr);

    QImage leftImage() const { return left_; }
    void setLeftImage(const QImage &image) { left_ = image; }
    QImage middleImage() const { return middle_; }
    void setMiddleImage(const QImage &image) { middle_ = image; }
    QImage rightImage() const { return right_; }
    void setRightImage(const QImage &image) { right_ = image; }
    QImage titleImage() const { return title_; }
    void setTitleImage(const QImage &image) { title_ = image; }
    // The title's rectangle within the bounds: moved right past the title image when there is one.
    QRect titleRectForBounds(const QRect &bounds) const;

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setItemTitleColor(const QColor &color);

    QImage left_, middle_, right_, title_;
};
