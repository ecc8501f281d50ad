#pragma once

#include <QColor>
#include <QSplitter>

#include <functional>

class AGNSSplitViewDelegate;

// A splitter whose divider is drawn as a one-point line on one edge in a chosen colour (keeping the
// style's grip), filled in the thin style, or drawn by the owner's handler. An AGNSSplitViewDelegate,
// when set, lays the subviews out on resize and answers double clicks on a divider.
class AGNSSplitView : public QSplitter
{
    Q_OBJECT
public:
    enum DividerStyle { Thick = 1, Thin = 2, PaneSplitter = 3 };
    using DividerDrawingHandler = std::function<void(AGNSSplitView *, QPainter &, const QRect &)>;

    explicit AGNSSplitView(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    bool drawsDivider() const { return drawsDivider_; }
    void setDrawsDivider(bool draws);
    // The colour of the line (white 0.6 until set).
    QColor dividerColor() const { return dividerColor_; }
    void setDividerColor(const QColor &color) { dividerColor_ = color; }
    // The divider's thickness: the style's until set.
    int dividerThickness() const { return handleWidth(); }
    void setDividerThickness(int thickness);
    // 0 min-x, 1 min-y (top), 2 max-x, 3 max-y (bottom, the default).
    int dividerLineEdge() const { return dividerLineEdge_; }
    void setDividerLineEdge(int edge);
    bool drawsDividerHandle() const { return drawsDividerHandle_; }
    void setDrawsDividerHandle(bool draws);
    DividerStyle dividerStyle() const { return dividerStyle_; }
    void setDividerStyle(DividerStyle style);
    DividerDrawingHandler dividerDrawingHandler() const { return dividerDrawingHandler_; }
    void setDividerDrawingHandler(DividerDrawingHandler handler);

    AGNSSplitViewDelegate *layoutDelegate() const { return layoutDelegate_; }
    void setLayoutDelegate(AGNSSplitViewDelegate *delegate) { layoutDelegate_ = delegate; }

    // Draws divider `index` into rect of the painter.
    void drawDividerInRect(QPainter &painter, const QRect &rect, QWidget *handle);
    // Double click on a divider: collapses the subview the layout delegate names.
    void dividerDoubleClicked(int index);

protected:
    QSplitterHandle *createHandle() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateDividerVisibility();

    bool drawsDivider_ = true;
    QColor dividerColor_;
    int dividerLineEdge_ = 3;
    bool drawsDividerHandle_ = true;
    DividerStyle dividerStyle_ = Thick;
    DividerDrawingHandler dividerDrawingHandler_;
    AGNSSplitViewDelegate *layoutDelegate_ = nullptr;
};
