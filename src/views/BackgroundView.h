#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A plain view that paints a fill (the theme's backgroundColor unless set) with optional rounded
// corners, sides squared off again by boundsToMask, an outline and a one-point bottom line; a
// marginHeight leaves a strip along the top unpainted. Masks: bit 1 squares the bottom corners, 2 the
// top, 4 the right, 8 the left; 15 and 3 keep every corner round and draw the outline.
class BackgroundView : public QWidget
{
    Q_OBJECT
public:
    explicit BackgroundView(QWidget *parent = nullptr);

    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color) { setBackgroundColorDisplay(color, true); }
    void setBackgroundColorDisplay(const QColor &color, bool display);
    QColor boundsLineColor() const { return boundsLineColor_; }
    void setBoundsLineColorDisplay(const QColor &color, bool display);
    QColor bottomLineColor() const { return bottomLineColor_; }
    void setBottomLineColorDisplay(const QColor &color, bool display);
    uint boundsToMask() const { return boundsToMask_; }
    void setBoundsToMask(uint mask) { boundsToMask_ = mask; }
    // A masked fill without a radius gets 4, and keeps it.
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius) { cornerRadius_ = radius; }
    qreal marginHeight() const { return marginHeight_; }
    void setMarginHeight(qreal height) { marginHeight_ = height; }

    // Drawn with the origin at the top (lines and margins mirrored), as the flipped variant does.
    virtual bool isFlipped() const { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // The background view's own drawing, for subclasses that add to it.
    void drawBackground(QPainter &painter);
    bool hasOwnBackgroundColor() const { return backgroundColor_.has_value(); }
    // A rectangle of the view's unflipped coordinates (y up) in widget coordinates.
    QRectF toView(const QRectF &yUp) const;

private:
    std::optional<QColor> backgroundColor_;
    QColor boundsLineColor_;
    QColor bottomLineColor_;
    uint boundsToMask_ = 0;
    qreal cornerRadius_ = 0;
    qreal marginHeight_ = 0;
};
