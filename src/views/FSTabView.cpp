#include "FSTabView.h"

#include "FSTabIndicator.h"
#include "FSTabViewDelegate.h"
#include "TabStripGeometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

FSColorView::FSColorView(QWidget *parent)
    : QWidget(parent)
{
}

void FSColorView::setColor(const QColor &color)
{
    color_ = color;
    update();
}

void FSColorView::paintEvent(QPaintEvent *)
{
    if (color_.isValid())
        QPainter(this).fillRect(rect(), color_);
}

FSTabIndicator::FSTabIndicator(int optionsAmount, int selectedOptionIndex, QWidget *parent)
    : FSColorView(parent)
    , optionsAmount_(optionsAmount)
    , optionIndex_(selectedOptionIndex)
{
}

void FSTabIndicator::setIndicatorColor(const QColor &color)
{
    indicatorColor_ = color;
    if (bar_)
        bar_->setColor(color);
}

FSColorView *FSTabIndicator::indicatorView()
{
    if (bar_ || optionsAmount_ == 0)
        return bar_;
    bar_ = new FSColorView(this);
    bar_->setGeometry(QRectF(0, 0, width() / qreal(optionsAmount_), height()).toRect());
    bar_->setColor(indicatorColor_);
    bar_->show();
    return bar_;
}

void FSTabIndicator::moveToIndex(int index, bool animated)
{
    optionIndex_ = TabStripGeometry::clampedIndex(index, optionsAmount_);
    updateIndicatorViewWithAnimation(animated);
}

void FSTabIndicator::moveToPoint(const QRect &rect, bool animated)
{
    if (rect.isNull())
        return;
    if (!bar_) {
        bar_ = new FSColorView(this);
        bar_->setGeometry(0, 0, rect.width(), rect.height());
        bar_->setColor(indicatorColor_);
        bar_->show();
    }
    if (animated)
        animateView(bar_, rect);
    else
        bar_->setGeometry(rect);
}

bool FSTabIndicator::isSliding() const
{
    return animation_ != nullptr;
}

void FSTabIndicator::updateIndicatorViewWithAnimation(bool animated)
{
    const auto frame = TabStripGeometry::indicatorBarFrame(optionIndex_, optionsAmount_, QRectF(rect()));
    if (!frame)
        return;
    FSColorView *bar = indicatorView();
    if (!bar)
        return;
    if (animated)
        animateView(bar, frame->toRect());
    else
        bar->setGeometry(frame->toRect());
}

void FSTabIndicator::animateView(QWidget *view, const QRect &frame)
{
    if (animation_)
        static_cast<QPropertyAnimation *>(animation_.data())->stop();
    auto *animation = new QPropertyAnimation(view, "geometry", this);
    animation->setStartValue(view ? view->geometry() : QRect());
    animation->setEndValue(frame);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::InQuad);
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FSTabIndicator::resizeEvent(QResizeEvent *event)
{
    FSColorView::resizeEvent(event);
    if (optionsAmount_ != 0 && optionIndex_)
        moveToIndex(*optionIndex_, false);
}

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
            std::unique_ptr<FSTabViewItem> out = std::move(*it);
            items_.erase(it);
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
    indicator->setParent(this);
    placeIndicator();
    indicator->show();
    indicator->moveToIndex(0, true);
}

void FSTabView::placeIndicator()
{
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
    FSTabViewItem *hit = itemAt(TabStripGeometry::tabAt(rects, event->position()));
    if (hit == selected_)
        return;
    if (delegate_ && !delegate_->tabviewShouldSelectItem(this, hit))
        return;
    selectItem(hit, true);
}
