#pragma once

#include "ImageRef.h"

#include <QWidget>

// The conversion progress bar of a conversion row: a three-part track and fill, the fill running to
// value / maxValue of the width.
class CustomerProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerProgressView(QWidget *parent = nullptr);

    void setBgImage(const ImageRef &image);
    ImageRef bgImage() const { return bgImage_; }
    void setFillImage(const ImageRef &image);
    ImageRef fillImage() const { return fillImage_; }
    // Stores the value, recomputes the rate (value / maxValue) and repaints.
    void setValue(float value);
    float value() const { return value_; }
    // Does not recompute the rate until the next value.
    void setMaxValue(float maxValue) { maxValue_ = maxValue; }
    float maxValue() const { return maxValue_; }
    void setRedianLength(float length);
    float redianLength() const { return redianLength_; }
    float progressRate() const { return progressRate_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ImageRef bgImage_, fillImage_;
    float maxValue_ = 100, value_ = 0, redianLength_ = 0, progressRate_ = 0;
};
