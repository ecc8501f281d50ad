#pragma once

#include <QImage>
#include <QLabel>

// A label with a picture scaled into its frame behind the text; without a picture it is a plain label.
class CustomTextField : public QLabel
{
    Q_OBJECT
public:
    explicit CustomTextField(QWidget *parent = nullptr);

    void setBackgroundImg(const QImage &image);
    QImage backgroundImg() const { return background_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage background_;
};
