/*
 * Owns a row of tabs, lays them out, draws their titles and turns clicks into selections. Adding,
 * inserting and resizing recompute the tab rectangles, which both painting and hit testing then
 * read from the items. A click asks the delegate first and then goes through selectItem, which
 * notifies the delegate and moves the indicator; selection by tag enters selectItem directly.
 */
#include "FSTabView.h"

#include "FSTabIndicator.h"
#include "FSTabViewDelegate.h"
#include "TabStripGeometry.h"

#include <QMouseEvent>
#include <QPainter>

FSTabView::FSTabView(QWidget *parent)
    : QWidget(parent)
{
}

FSTabView::~FSTabView() = default;

FSTabViewItem *FSTabView::itemAt(int index) const
{
    return index >= 0 && index < itemCount() ? items_[std::size_t(index)].get() : nullptr;
}

void FSTabView::addTabViewItem(std::unique_ptr<FSTabViewItem> item)
{
    if (!item)
        return;
    items_.push_back(std::move(item));
    catcheTabFrame();
}

void FSTabView::insertTabViewItem(std::unique_ptr<FSTabViewItem> item, int index)
{
    if (item && index >= 0 && index < itemCount())
        items_.insert(items_.begin() + index, std::move(item));
    catcheTabFrame();
}

std::unique_ptr<FSTabViewItem> FSTabView::removeTabViewItem(FSTabViewItem *item)
{
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->get() == item) {
            // Ownership leaves the vector before the erase, which would otherwise destroy the tab.
            std::unique_ptr<FSTabViewItem> out = std::move(*it);
            items_.erase(it);
            // selected_ is a plain pointer, so it must not outlast the tab's stay in the strip.
            if (selected_ == item)
                selected_ = nullptr;
            return out;
        }
    }
    return nullptr;
}

bool FSTabView::selectItemWithTag(int tag)
{
    for (const auto &item : items_) {
        if (item->identifier() == qint64(tag)) {
            selectItem(item.get(), false);
            return true;
        }
    }
    return false;
}

void FSTabView::selectItem(FSTabViewItem *item, bool animation)
{
    if (!item)
        return;
    int index = -1;
    for (int i = 0; i < itemCount(); ++i) {
        if (items_[std::size_t(i)].get() == item)
            index = i;
    }
    Q_ASSERT_X(index >= 0, "FSTabView::selectItem", "The hitted index is missing????????");
    if (index < 0)
        return;
    // During the first notification selectedItem still returns the old tab; by the second, the
    // indicator has been told to move and the new tab is stored.
    if (delegate_)
        delegate_->tabviewWillSelectItem(this, item);
    if (indicator_)
        indicator_->moveToIndex(index, animation);
    selected_ = item;
    if (delegate_)
        delegate_->tabviewDidSelectItem(this, item);
    update();
}

void FSTabView::setTabIndicator(FSTabIndicator *indicator)
{
    if (indicator_ == indicator)
        return;
    delete indicator_;
    indicator_ = indicator;
    if (!indicator)
        return;
    // The band gets its geometry before the bar is moved, because the bar's frame is computed from
    // the band's size.
    indicator->setParent(this);
    placeIndicator();
    indicator->show();
    indicator->moveToIndex(0, true);
}

void FSTabView::placeIndicator()
{
    // Called on installation and on resize, which is when a changed indicatorHeight_ takes effect.
    if (indicator_)
        indicator_->setGeometry(TabStripGeometry::indicatorBand(QRectF(rect()), indicatorHeight_).toRect());
}

void FSTabView::catcheTabFrame()
{
    const QList<QRectF> rects = TabStripGeometry::tabRects(itemCount(), size());
    for (int i = 0; i < rects.size(); ++i)
        items_[std::size_t(i)]->setTabRect(rects.at(i));
    update();
}

void FSTabView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    catcheTabFrame();
    placeIndicator();
}

void FSTabView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (backgroundColor_.isValid())
        p.fillRect(rect(), backgroundColor_);
    p.setFont(font());
    for (const auto &item : items_) {
        p.setPen(item.get() == selected_ ? titleAlternateColor_ : titleColor_);
        p.drawText(item->tabRect(), Qt::AlignCenter | Qt::TextSingleLine, item->lable());
    }
}

void FSTabView::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    QList<QRectF> rects;
    for (const auto &item : items_)
        rects << item->tabRect();
    // itemAt turns an index outside the tabs into null. With nothing selected, such a click equals
    // selected_ and ends here; otherwise the delegate is asked, and selectItem ignores the null.
    FSTabViewItem *hit = itemAt(TabStripGeometry::tabAt(rects, event->position()));
    if (hit == selected_)
        return;
    if (delegate_ && !delegate_->tabviewShouldSelectItem(this, hit))
        return;
    selectItem(hit, true);
}
