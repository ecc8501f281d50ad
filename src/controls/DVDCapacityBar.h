#pragma once

#include "ColorRef.h"

#include <QWidget>

// A capacity gauge: the used size against a limit, the part over the limit in its own colour, and the
// two sizes written at the bottom right ("1.20 GB / 4.38 GB", or megabytes for limits up to 1 GiB).
class DVDCapacityBar : public QWidget
{
    Q_OBJECT
public:
    explicit DVDCapacityBar(QWidget *parent = nullptr);

    void setValue(float bytes);
    float value() const { return value_; }
    void setOverValue(float bytes);
    float overValue() const { return overValue_; }
    void setCapacityColor(const ColorRef &color) { capacityColor_ = color; }
    ColorRef getCapacityColor() const { return capacityColor_; }
    void setOverColor(const ColorRef &color) { overColor_ = color; }
    ColorRef getOverColor() const { return overColor_; }
    void setBGColor(const ColorRef &color) { bgColor_ = color; }
    ColorRef getBGColor() const { return bgColor_; }

    QString capacityText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float value_ = 0, overValue_ = 100;
    // The accent for the used part, the error colour past the limit, the slot colour behind.
    ColorRef capacityColor_, overColor_, bgColor_;
};
