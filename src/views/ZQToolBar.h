#pragma once

#include "CTGradient.h"
#include "ZQToolBarItem.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>

class ZQToolBarDelegate;

// A self-drawn strip of tab-like items, in a column (direction 0) or a row (1). Items are drawn from
// their state (normal, hovered, selected, disabled); at most one is selected. A click on an enabled,
// unselected item asks the delegate, selects the item and emits its triggered() signal; on a bar of
// type 1 items are never selected and clicks only trigger them.
//
// Items are laid out when the bar paints, and hit testing, tips and getItemFrame() use the rectangles
// of the last painting: a bar that has not painted yet hits nothing. Only the first showItemCount
// items are laid out, drawn and hit; the count is lowered to the number of items at painting.
//
// An ordinary bar given a focus policy answers the keyboard as a tab bar does: the arrow keys (Home
// and End) select the next (first, last) item as a click would, and the selected item shows the focus
// mark while the bar has the keyboard focus.
class ZQToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit ZQToolBar(QWidget *parent = nullptr);
    ~ZQToolBar() override;

    // Appends an item (null is ignored); the bar takes it as a child unless it has a parent.
    void addItem(ZQToolBarItem *item);
    ZQToolBarItem *toolBarItemWithIdentifier(const QString &identifier) const;
    ZQToolBarItem *toolBarItemWithTag(int tag) const;
    QList<ZQToolBarItem *> allBarItem() const;
    // The first item that is selected.
    ZQToolBarItem *selectedItem() const;
    // Forgets every item (deleting those the bar owns) and shows up to 100 items again.
    void removeAllBarItem();
    void setShowCount(int count) { showItemCount_ = count; }
    int showCount() const { return showItemCount_; }
    // The item's rectangle as last drawn (widget coordinates); empty when it is not in the bar or was
    // not drawn.
    QRectF getItemFrame(ZQToolBarItem *item) const;
    // A rectangle from the content sizes alone, in bar coordinates (y up, see ToolBarLayout).
    QRectF itemFrameAtIndex(int index) const;

    // Programmatic selection: neither asks the delegate nor triggers the item.
    void selectItemWithItemIdentifier(const QString &identifier);
    void selectItemWithTag(int tag);
    // Selects and triggers the step-th shown, enabled item after (step > 0) or before the selected one,
    // as a click on it would (asking the delegate first); with wrap it goes round the ends. Nothing
    // happens on a bar whose items are never selected. True when an item was triggered.
    bool activateAdjacentItem(int step, bool wrap);
    void resetUnselect();
    void resetUnMouseOver();
    // Recomputes maxWitdh and maxHeight and repaints.
    void layoutToolBar();

    // Measuring.
    QFont labelFontForItem(const ZQToolBarItem *item) const;
    QColor labelColorForItem(const ZQToolBarItem *item) const;
    QSizeF labelSizeForItem(const ZQToolBarItem *item) const;
    static qreal heightForStringDrawing(const QString &text, const QFont &font, qreal width);
    QSizeF itemSizeForToolBarItem(const ZQToolBarItem *item) const;

    // Plain properties: setting one does not repaint.
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor &color) { backgroundColor_ = color; }
    // Colour of the selection stripe; the theme's toolbarSelectedColor when none is set.
    QColor selectedColor() const { return selectedColor_; }
    void setSelectedColor(const QColor &color) { selectedColor_ = color; }
    bool isShowTip() const { return isShowTip_; }
    void setIsShowTip(bool show) { isShowTip_ = show; }
    bool isDisableMouseMove() const { return isDisableMouseMove_; }
    void setIsDisableMouseMove(bool disable) { isDisableMouseMove_ = disable; }
    QSizeF itemSize() const { return itemSize_; }
    void setItemSize(const QSizeF &size) { itemSize_ = size; }
    int itemSpace() const { return itemSpace_; }
    void setItemSpace(int space) { itemSpace_ = space; }
    qint64 itemSizeMode() const { return itemSizeMode_; }
    void setItemSizeMode(qint64 mode) { itemSizeMode_ = mode; }
    // Kept for owners that read it back; the bar does not draw it.
    CTGradient backgroundGradient() const { return backgroundGradient_; }
    void setBackgroundGradient(const CTGradient &gradient) { backgroundGradient_ = gradient; }
    bool shouldDrawSeparate() const { return drawSeparateLine_; }
    void setDrawSeparateLine(bool draw) { drawSeparateLine_ = draw; }
    ZQToolBarDelegate *delegate() const { return delegate_; }
    void setDelegate(ZQToolBarDelegate *delegate) { delegate_ = delegate; }
    // 0 vertical, 1 horizontal.
    qint64 directionMode() const { return directionMode_; }
    void setDirectionMode(qint64 mode) { directionMode_ = mode; }
    // 0 ordinary, 1 items are never selected.
    qint64 barType() const { return barType_; }
    void setBarType(qint64 type) { barType_ = type; }
    int maxWitdh() const { return maxWitdh_; }
    int maxHeight() const { return maxHeight_; }
    int itemMoveUpPix() const { return itemMoveUpPix_; }
    void setItemMoveUpPix(int pixels) { itemMoveUpPix_ = pixels; }
    std::optional<int> hoverIndex() const { return hoverIndex_; }
    int mouseDownIndex() const { return mouseDownIndex_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool isHorizontal() const { return directionMode_ == 1; }
    int indexAtPoint(const QPointF &widgetPoint);
    void drawItem(QPainter &painter, ZQToolBarItem *item, const QRectF &rectYUp);
    QList<ZQToolBarItem *> items() const;
    void closeTip();
    // The click's path: asks the delegate, selects the item and emits its triggered().
    bool activateItem(ZQToolBarItem *item);
    // The shown items that a click could select, in order.
    QList<ZQToolBarItem *> selectableItems() const;

    QList<QPointer<ZQToolBarItem>> items_;
    QList<QRectF> frames_; // as last drawn, bar coordinates (y up)
    qreal framesHeight_ = 0; // the bar's height when they were drawn
    QPointer<ZQToolBarItem> selected_;
    ZQToolBarDelegate *delegate_ = nullptr;
    int showItemCount_ = 100;
    qint64 directionMode_ = 0;
    qint64 barType_ = 0;
    qint64 itemSizeMode_ = 0;
    bool drawSeparateLine_ = true;
    QColor backgroundColor_;
    QColor selectedColor_;
    CTGradient backgroundGradient_;
    QPointF mouseDownPoint_;
    int mouseDownIndex_ = 0;
    std::optional<int> hoverIndex_;
    bool isShowTip_ = false;
    QSizeF itemSize_;
    int maxWitdh_ = 0;
    int maxHeight_ = 0;
    int itemSpace_ = 2;
    int itemMoveUpPix_ = 0;
    bool isDisableMouseMove_ = false;
};
