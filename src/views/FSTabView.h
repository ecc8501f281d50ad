#pragma once

#include "FSTabViewItem.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class FSTabIndicator;
class FSTabViewDelegate;

// A self-drawn strip of equal tabs with centred titles and a sliding indicator along its bottom edge.
// A click selects a tab unless the delegate vetoes; selection by identifier does not ask.
class FSTabView : public QWidget
{
    Q_OBJECT
public:
    explicit FSTabView(QWidget *parent = nullptr);
    ~FSTabView() override;

    // Appends (null is ignored) and lays the tabs out again.
    void addTabViewItem(std::unique_ptr<FSTabViewItem> item);
    // Inserts only before an existing tab (index below the count); otherwise the item is dropped.
    void insertTabViewItem(std::unique_ptr<FSTabViewItem> item, int index);
    // Takes a tab out (the selection is forgotten when it was that tab); the rest keep their places
    // until the next layout.
    std::unique_ptr<FSTabViewItem> removeTabViewItem(FSTabViewItem *item);
    int itemCount() const { return int(items_.size()); }
    FSTabViewItem *itemAt(int index) const;

    // Selects, without animation, the first tab with that identifier; false when none has it.
    bool selectItemWithTag(int tag);
    void selectItem(FSTabViewItem *item, bool animation);
    FSTabViewItem *selectedItem() const { return selected_; }

    FSTabIndicator *tabIndicator() const { return indicator_; }
    // Installs the indicator (owned by the strip) as a band along the bottom edge and moves it to 0.
    void setTabIndicator(FSTabIndicator *indicator);
    qreal indicatorHeight() const { return indicatorHeight_; }
    void setIndicatorHeight(qreal height) { indicatorHeight_ = height; }

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor &color) { backgroundColor_ = color; }
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor &color) { titleColor_ = color; }
    QColor titleAlternateColor() const { return titleAlternateColor_; }
    void setTitleAlternateColor(const QColor &color) { titleAlternateColor_ = color; }
    FSTabViewDelegate *delegate() const { return delegate_; }
    void setDelegate(FSTabViewDelegate *delegate) { delegate_ = delegate; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void catcheTabFrame();
    void placeIndicator();

    std::vector<std::unique_ptr<FSTabViewItem>> items_;
    FSTabViewItem *selected_ = nullptr;
    QPointer<FSTabIndicator> indicator_;
    qreal indicatorHeight_ = 2;
    QColor backgroundColor_, titleColor_, titleAlternateColor_;
    FSTabViewDelegate *delegate_ = nullptr;
};
