#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

// A borderless bubble with a triangular arrow whose tip touches a point, holding one content view
// inside a margin. The arrow sits in the middle of the bubble's top edge (the bubble opens below the
// point) or of its bottom edge (above the point).
class TipBubbleWindow : public QWidget
{
    Q_OBJECT
public:
    enum Side { Below = 1, Above = 8 };

    TipBubbleWindow();

    void setContentView(QWidget *view);
    QWidget *contentView() const { return content_; }
    void setBorderWidth(int width)
    {
        border_ = width;
        relayout();
    }
    void setCornerRadius(int radius)
    {
        radius_ = radius;
        update();
    }
    void setArrowBaseWidth(int width)
    {
        arrowBase_ = width;
        relayout();
    }
    void setArrowHeight(int height)
    {
        arrowHeight_ = height;
        relayout();
    }
    void setBackgroundColor(const QColor &color)
    {
        background_ = color;
        update();
    }
    int borderWidth() const { return border_; }
    int cornerRadius() const { return radius_; }
    // Places the bubble so that its arrow tip touches the point (global coordinates).
    void setPoint(const QPoint &globalPoint, Side side);
    QPoint point() const { return point_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    QPointer<QWidget> content_;
    QColor background_;
    int border_ = 10;
    int radius_ = 10;
    int arrowBase_ = 16;
    int arrowHeight_ = 6;
    Side side_ = Below;
    QPoint point_;
};
