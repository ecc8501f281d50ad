#pragma once

#include <QColor>
#include <QWidget>

// The square beside a themed table's header, above the vertical scroll bar: filled like the header,
// with its top and bottom lines.
class CustomerCornerView : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerCornerView(QWidget *parent = nullptr);

    // An invalid colour draws the platform's control colour (background) or grid colour (lines).
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor &color);
    bool drawTopLine() const { return drawTopLine_; }
    void setDrawTopLine(bool draw);
    bool drawBottomLine() const { return drawBottomLine_; }
    void setDrawBottomLine(bool draw);
    QColor toplineColor() const { return toplineColor_; }
    void setToplineColor(const QColor &color);
    QColor bottomlineColor() const { return bottomlineColor_; }
    void setBottomlineColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor backgroundColor_;
    bool drawTopLine_ = false;
    bool drawBottomLine_ = false;
    QColor toplineColor_;
    QColor bottomlineColor_;
};
