#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A box that paints a fill (the theme's backgroundColor unless set) with optional rounded corners,
// sides squared off by boundsToMask (as the background view; only 15 keeps every corner round) and a
// one-point line along its top, instead of a frame and title.
class CustomBox : public QWidget
{
    Q_OBJECT
public:
    explicit CustomBox(QWidget *parent = nullptr);

    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color) { backgroundColor_ = color; }
    QColor topLineColor() const { return topLineColor_; }
    void setTopLineColor(const QColor &color) { topLineColor_ = color; }
    uint boundsToMask() const { return boundsToMask_; }
    void setBoundsToMask(uint mask) { boundsToMask_ = mask; }
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius) { cornerRadius_ = radius; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hasOwnBackgroundColor() const { return backgroundColor_.has_value(); }

private:
    std::optional<QColor> backgroundColor_;
    QColor topLineColor_;
    uint boundsToMask_ = 0;
    qreal cornerRadius_ = 0;
};
