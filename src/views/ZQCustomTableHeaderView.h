#pragma once

#include <QColor>
#include <QHeaderView>

// A table header that draws its own background, top and bottom lines, column dividers and column
// titles (the sections' own drawing is never used). Titles come from the model's header data with the
// header's font and the sections' alignment.
class ZQCustomTableHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit ZQCustomTableHeaderView(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    bool drawDivider() const { return drawDivider_; }
    void setDrawDivider(bool draw);
    QColor dividerColor() const { return dividerColor_; }
    void setDividerColor(const QColor &color);
    bool drawTopLine() const { return drawTopLine_; }
    void setDrawTopLine(bool draw);
    QColor topLineColor() const { return topLineColor_; }
    void setTopLineColor(const QColor &color);
    bool drawBottomLine() const { return drawBottomLine_; }
    void setDrawBottomLine(bool draw);
    QColor bottomLineColor() const { return bottomLineColor_; }
    void setBottomLineColor(const QColor &color);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor &color);
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor &color);
    // Points between a column's left edge and its title.
    uint leftMargin() const { return leftMargin_; }
    void setLeftMargin(uint margin);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool drawDivider_ = true;
    QColor dividerColor_;
    bool drawTopLine_ = true;
    QColor topLineColor_;
    bool drawBottomLine_ = true;
    QColor bottomLineColor_;
    QColor textColor_;
    QColor backgroundColor_;
    uint leftMargin_ = 4;
    // The clickable section under the pointer and the one held down (logical indexes, -1 for none).
    int hoverSection_ = -1;
    int pressedSection_ = -1;
};
