/*
 * Lays out, paints and runs a horizontal or vertical row of items. paintEvent computes the item
 * rectangles and stores them with the height they were made for; hit testing, tips and
 * getItemFrame read that stored result, so they follow the last painting. The rectangles are kept
 * with y up and flipped by toWidgetRect. Mouse clicks and keys both end in activateItem, which
 * asks the delegate, selects the item and emits its signal. The selection is held both in
 * selected_ and in the item's own flag, and the two have to change together.
 */
#include "ZQToolBar.h"

#include "FocusMark.h"
#include "ShowTipMessage.h"
#include "SliceAssistant.h"
#include "ThemeColor.h"
#include "ToolBarLayout.h"
#include "ViewDrawing.h"
#include "ZQToolBarDelegate.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

using namespace ToolBarLayout;

ZQToolBar::ZQToolBar(QWidget *parent)
    : QWidget(parent)
    , backgroundGradient_(CTGradient::gradientWithBeginningColor(ThemeColor::toolbarGradientStartColor(),
                                                                 ThemeColor::toolbarGradientEndColor()))
{
    setMouseTracking(true);
}

ZQToolBar::~ZQToolBar() = default;

// Skips null entries, so an item deleted elsewhere drops out and those after it move down one
// index. Indexes in this class refer to this filtered list, not to items_.
QList<ZQToolBarItem *> ZQToolBar::items() const
{
    QList<ZQToolBarItem *> out;
    for (const auto &item : items_) {
        if (item)
            out << item.data();
    }
    return out;
}

// An item without a parent becomes the bar's child, and so the bar's to delete; one that has a
// parent stays with it. Nothing is laid out or repainted here.
void ZQToolBar::addItem(ZQToolBarItem *item)
{
    if (!item)
        return;
    if (!item->parent())
        item->setParent(this);
    items_ << item;
}

ZQToolBarItem *ZQToolBar::toolBarItemWithIdentifier(const QString &identifier) const
{
    for (ZQToolBarItem *item : items()) {
        if (item->itemIdentifier() == identifier)
            return item;
    }
    return nullptr;
}

ZQToolBarItem *ZQToolBar::toolBarItemWithTag(int tag) const
{
    for (ZQToolBarItem *item : items()) {
        if (item->tag() == tag)
            return item;
    }
    return nullptr;
}

QList<ZQToolBarItem *> ZQToolBar::allBarItem() const
{
    return items();
}

ZQToolBarItem *ZQToolBar::selectedItem() const
{
    for (ZQToolBarItem *item : items()) {
        if (item->isSelected())
            return item;
    }
    return nullptr;
}

// The pointers are copied before items_ is cleared, and selection, hover index and frames are
// emptied before anything is deleted, so none of them refers to a deleted item. Only children of
// the bar are deleted; items owned elsewhere are just dropped.
void ZQToolBar::removeAllBarItem()
{
    selected_ = nullptr;
    const QList<ZQToolBarItem *> old = items();
    items_.clear();
    frames_.clear();
    showItemCount_ = 100;
    hoverIndex_.reset();
    for (ZQToolBarItem *item : old) {
        if (item->parent() == this)
            delete item;
    }
}

// Empty for an item that is not in the bar or had no rectangle in the last painting, so also
// before the first one. The stored height belongs to the stored frames: after a resize, flipping
// them with the new height() would misplace them until the next painting.
QRectF ZQToolBar::getItemFrame(ZQToolBarItem *item) const
{
    const int index = items().indexOf(item);
    if (index < 0 || index >= frames_.size())
        return {};
    return toWidgetRect(frames_.at(index), framesHeight_);
}

QRectF ZQToolBar::itemFrameAtIndex(int index) const
{
    QList<QSizeF> sizes;
    for (ZQToolBarItem *item : items())
        sizes << itemSizeForToolBarItem(item);
    return ToolBarLayout::itemFrameAtIndex(sizes, index, isHorizontal());
}

void ZQToolBar::selectItemWithItemIdentifier(const QString &identifier)
{
    if (barType_ == 1)
        return;
    if (selected_ && selected_->itemIdentifier() == identifier)
        return;
    ZQToolBarItem *found = toolBarItemWithIdentifier(identifier);
    if (!found)
        return;
    if (!found->isEnabled()) {
        layoutToolBar();
        return;
    }
    if (selected_)
        selected_->setSelected(false);
    found->setSelected(true);
    selected_ = found;
    layoutToolBar();
}

// Unlike selection by identifier, choosing the selected item again goes through: its flag is
// cleared and set, and the bar is laid out anew.
void ZQToolBar::selectItemWithTag(int tag)
{
    if (barType_ == 1)
        return;
    ZQToolBarItem *found = toolBarItemWithTag(tag);
    if (!found || !found->isEnabled())
        return;
    if (selected_)
        selected_->setSelected(false);
    found->setSelected(true);
    selected_ = found;
    layoutToolBar();
}

void ZQToolBar::resetUnselect()
{
    if (!selected_)
        return;
    selected_->setSelected(false);
    selected_ = nullptr;
    update();
}

void ZQToolBar::resetUnMouseOver()
{
    if (!hoverIndex_)
        return;
    const QList<ZQToolBarItem *> all = items();
    if (*hoverIndex_ >= 0 && *hoverIndex_ < all.size())
        all.at(*hoverIndex_)->setMouseOver(false);
    hoverIndex_.reset();
    update();
}

// Updates the measured extents and asks for a repaint; the rectangles themselves are made in
// paintEvent, so frames_ is still the old set when this returns.
void ZQToolBar::layoutToolBar()
{
    const QList<ZQToolBarItem *> all = items();
    showItemCount_ = effectiveShowCount(showItemCount_, int(all.size()));
    BarGeometry bar;
    bar.vertical = !isHorizontal();
    bar.bounds = size();
    bar.fixedItemSize = itemSize_;
    bar.itemSpace = itemSpace_;
    QList<QSizeF> sizes;
    QList<bool> visible;
    for (ZQToolBarItem *item : all) {
        sizes << itemSizeForToolBarItem(item);
        visible << item->isVisabled();
    }
    maxWitdh_ = all.isEmpty() ? 0 : ToolBarLayout::maxWidth(bar, sizes, visible, showItemCount_);
    maxHeight_ = ToolBarLayout::maxHeight(bar, sizes, visible, showItemCount_);
    update();
}

QFont ZQToolBar::labelFontForItem(const ZQToolBarItem *item) const
{
    return item->isSelected() ? item->selectedFont() : item->labelFont();
}

QColor ZQToolBar::labelColorForItem(const ZQToolBarItem *item) const
{
    return item->isSelected() ? item->selectedLabelColor() : item->labelColor();
}

// A horizontal label is one line in the font of its state. A vertical one is wrapped to the bar's
// width less 4 (96 in a bar of 100) and measured in labelFont() even when selected, so selecting
// does not change its height.
QSizeF ZQToolBar::labelSizeForItem(const ZQToolBarItem *item) const
{
    if (isHorizontal())
        return QFontMetricsF(labelFontForItem(item)).size(Qt::TextSingleLine, item->label());
    const float width = float(this->width() - 4);
    return QSizeF(width, heightForStringDrawing(item->label(), item->labelFont(), width));
}

qreal ZQToolBar::heightForStringDrawing(const QString &text, const QFont &font, qreal width)
{
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font);
    doc.setPlainText(text);
    doc.setTextWidth(width);
    return float(doc.size().height());
}

static ItemMetrics metricsFor(const ZQToolBar *bar, const ZQToolBarItem *item)
{
    ItemMetrics m;
    m.imagePosition = item->imagePosition();
    m.margin = item->imageHorMargin();
    m.hasLabel = !item->label().isEmpty();
    // An empty text document still has the height of one line, so an empty label is given no size
    // instead of being measured.
    m.labelSize = m.hasLabel ? bar->labelSizeForItem(item) : QSizeF();
    m.normalImage = ViewDrawing::pointSize(item->image());
    const QImage current = item->currentImage();
    m.hasCurrentImage = !current.isNull();
    m.currentImage = ViewDrawing::pointSize(current);
    const QImage state = item->isSelected() ? item->selectedImage() : item->image();
    m.hasStateImage = !state.isNull();
    m.visible = item->isVisabled();
    return m;
}

QSizeF ZQToolBar::itemSizeForToolBarItem(const ZQToolBarItem *item) const
{
    return contentSize(metricsFor(this, item), !isHorizontal(), size());
}

void ZQToolBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<ZQToolBarItem *> all = items();
    showItemCount_ = effectiveShowCount(showItemCount_, int(all.size()));
    if (backgroundColor_.isValid())
        p.fillRect(rect(), backgroundColor_);

    BarGeometry bar;
    bar.vertical = !isHorizontal();
    bar.bounds = size();
    bar.fixedItemSize = itemSize_;
    bar.itemSpace = itemSpace_;
    bar.itemMoveUpPix = itemMoveUpPix_;
    QList<QSizeF> sizes;
    QList<bool> visible;
    for (int i = 0; i < showItemCount_; ++i) {
        sizes << itemSizeForToolBarItem(all.at(i));
        visible << all.at(i)->isVisabled();
    }
    const QList<QRectF> rects = layoutRects(bar, sizes, visible, showItemCount_);
    const qreal h = height();
    for (int i = 0; i < rects.size(); ++i) {
        ZQToolBarItem *item = all.at(i);
        // A hidden item is not drawn but keeps its place in rects, so that rects.at(i) still
        // belongs to all.at(i).
        if (!item->isVisabled())
            continue;
        const QRectF r = rects.at(i);
        if (item->isSelected() && backgroundColor_.isValid()) {
            if (!selectedColor_.isValid())
                selectedColor_ = ThemeColor::toolbarSelectedColor();
            p.fillRect(toWidgetRect(QRectF(r.x(), r.y(), width(), r.height()), h), selectedColor_);
        }
        drawItem(p, item, r);
    }
    frames_ = rects;
    framesHeight_ = h;
    if (ZQToolBarItem *item = selected_.data(); item && FocusMark::shown(*this)) {
        const int index = int(all.indexOf(item));
        if (index >= 0 && index < rects.size())
            FocusMark::draw(p, toWidgetRect(rects.at(index), h), 4);
    }
}

void ZQToolBar::drawItem(QPainter &p, ZQToolBarItem *item, const QRectF &r)
{
    const qreal h = height();
    const ItemMetrics m = metricsFor(this, item);
    const ItemPlacement place = placeItem(m, r);
    const QImage current = item->currentImage();
    const QRectF widgetRect = toWidgetRect(r, h);

    if (place.stateSlice) {
        // Selected comes before hover, so a selected item under the pointer keeps its down slice;
        // an item in neither state gets no slice here.
        const QString slice = item->isSelected()           ? item->downSliceName()
            : (item->isMouseOver() || item->isMouseDown()) ? item->hoverSliceName()
                                                           : QString();
        if (!slice.isEmpty())
            SliceAssistant::draw3PartImage(p, widgetRect, slice, item->imageName());
        if (!current.isNull())
            item->setIcoFrame(widgetRect);
    }
    if (place.background) {
        const QRectF target = toWidgetRect(*place.background, h);
        const QString slice = item->currentSliceName();
        if (!slice.isEmpty()) {
            if (item->drawMode() == 1)
                SliceAssistant::draw3PartImage(p, target, slice, item->imageName());
            else if (item->drawMode() == 2)
                SliceAssistant::draw9PartImage(p, target, slice, item->imageName());
            else
                SliceAssistant::drawImage(p, target, slice, item->imageName());
        }
    }
    if (place.image && !current.isNull())
        p.drawImage(toWidgetRect(*place.image, h), current);
    if (place.label) {
        p.setFont(labelFontForItem(item));
        // The painter is not saved between items and a badge leaves it without a pen, so the pen
        // has to be set before each label is drawn.
        p.setPen(labelColorForItem(item));
        const QRectF target = toWidgetRect(*place.label, h);
        QString text = item->label();
        int flags = Qt::AlignHCenter | Qt::AlignTop;
        if (place.labelWraps) {
            flags |= Qt::TextWordWrap;
        } else {
            flags |= Qt::TextSingleLine;
            if (!itemSize_.isEmpty())
                text = QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, target.width());
        }
        p.drawText(target, flags, text);
    }
    if (item->isNewOrHot()) {
        const QRectF badge = toWidgetRect(badgeRect(r, place.anchor), h);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeColor::newBadgeColor().resolvedThemeColor());
        p.drawRoundedRect(badge, badge.width() / 2, badge.height() / 2);
    }
}

// Also records the point in mouseDownPoint_, on moves and releases as well as presses. Frames have
// y up: with a stored height of 60, a pointer at y 10 is tested at 50. The result indexes frames_
// and is used on items() too, so the two must still match.
int ZQToolBar::indexAtPoint(const QPointF &widgetPoint)
{
    if (items_.isEmpty())
        return -1;
    mouseDownPoint_ = widgetPoint;
    const QPointF yUp(widgetPoint.x(), framesHeight_ - widgetPoint.y());
    return hitIndex(frames_, yUp, showItemCount_);
}

// The tip window is shared, so a bar that shows no tips must not close one opened elsewhere.
void ZQToolBar::closeTip()
{
    if (isShowTip_)
        ShowTipMessage::share().closeTipWindow();
}

void ZQToolBar::enterEvent(QEnterEvent *event)
{
    hoverIndex_.reset();
    QWidget::enterEvent(event);
}

void ZQToolBar::leaveEvent(QEvent *event)
{
    for (ZQToolBarItem *item : items())
        item->setMouseDown(false);
    closeTip();
    QWidget::leaveEvent(event);
    resetUnMouseOver();
}

void ZQToolBar::mouseMoveEvent(QMouseEvent *event)
{
    if (isDisableMouseMove_)
        return;
    const int index = indexAtPoint(event->position());
    if (index < 0) {
        closeTip();
        resetUnMouseOver();
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Moves within the same item stop here, so the tip is not shown again for each of them.
    if (hoverIndex_ && *hoverIndex_ == index) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QList<ZQToolBarItem *> all = items();
    ZQToolBarItem *item = all.at(index);
    if (isShowTip_ && item->isEnabled()) {
        if (!item->label().isEmpty()) {
            const QRectF r = toWidgetRect(frames_.at(index), framesHeight_);
            const QPoint inWindow = mapTo(window(), QPointF(r.center().x(), r.top() + 16).toPoint());
            ShowTipMessage::share().showTipWithStringPointInWindow(item->label(), inWindow, window());
        } else {
            ShowTipMessage::share().closeTipWindow();
        }
    }
    if (hoverIndex_ && *hoverIndex_ >= 0 && *hoverIndex_ < all.size())
        all.at(*hoverIndex_)->setMouseOver(false);
    if (!item->isEnabled())
        return;
    hoverIndex_ = index;
    item->setMouseOver(true);
    QWidget::mouseMoveEvent(event);
    update();
}

void ZQToolBar::mousePressEvent(QMouseEvent *event)
{
    const int index = indexAtPoint(event->position());
    mouseDownIndex_ = index;
    if (index >= 0) {
        ZQToolBarItem *item = items().at(index);
        if (item->isEnabled() && !item->isSelected())
            item->setMouseDown(true);
    }
    QWidget::mousePressEvent(event);
    repaint();
}

void ZQToolBar::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = indexAtPoint(event->position());
    if (index >= 0 && index == mouseDownIndex_) {
        QPointer<ZQToolBarItem> item = items().at(index);
        item->setMouseDown(false);
        repaint();
        closeTip();
        // When activation is refused the base handler is skipped; it would ignore the event and so
        // pass it to the parent.
        if (item->isEnabled() && !item->isSelected() && !activateItem(item))
            return;
    }
    QWidget::mouseReleaseEvent(event);
}

// The delegate is asked first and may refuse; the guarded pointer is checked afterwards because
// the delegate's code could delete the item. Selection goes by identifier, so among items sharing
// one the first is selected. With barType_ 1 selecting does nothing, but triggered is still
// emitted; otherwise the signal follows the selection, so receivers see the new state.
bool ZQToolBar::activateItem(ZQToolBarItem *itemToActivate)
{
    QPointer<ZQToolBarItem> item = itemToActivate;
    if (delegate_ && !delegate_->toolBarShouldSelectItem(this, item))
        return false;
    if (!item)
        return false;
    if (item->isNewOrHot() && item->isClickHideNewOrHot()) {
        item->setNewOrHot(false);
        repaint();
    }
    selectItemWithItemIdentifier(item->itemIdentifier());
    Q_EMIT item->triggered(item);
    return true;
}

QList<ZQToolBarItem *> ZQToolBar::selectableItems() const
{
    QList<ZQToolBarItem *> out;
    const QList<ZQToolBarItem *> all = items();
    const int count = effectiveShowCount(showItemCount_, int(all.size()));
    for (int i = 0; i < count; ++i) {
        if (all.at(i)->isVisabled() && all.at(i)->isEnabled())
            out << all.at(i);
    }
    return out;
}

// Steps over the selectable items only, so hidden and disabled ones are jumped. With no selected
// item among them (from is -1), a forward step starts at the first and a backward one at the last.
// Of four candidates with wrap, 3 + 1 gives 0 and 0 - 1 gives 3; n is added because C++ keeps a
// negative remainder negative. Without wrap, 1 + 4 is clamped to 3.
bool ZQToolBar::activateAdjacentItem(int step, bool wrap)
{
    if (barType_ == 1 || step == 0)
        return false;
    const QList<ZQToolBarItem *> candidates = selectableItems();
    if (candidates.isEmpty())
        return false;
    const int n = int(candidates.size());
    const int from = int(candidates.indexOf(selectedItem()));
    int to = 0;
    if (from < 0)
        to = step > 0 ? 0 : n - 1;
    else if (wrap)
        to = ((from + step) % n + n) % n;
    else
        to = std::clamp(from + step, 0, n - 1);
    if (to == from)
        return false;
    return activateItem(candidates.at(to));
}

void ZQToolBar::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is disregarded because macOS sets it on the arrow keys too.
    if (barType_ == 1 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // From a selected item, a step of the whole count reaches either end through the clamp: with
    // five items, 3 - 5 becomes 0 and 3 + 5 becomes 4.
    const int count = int(selectableItems().size());
    const int back = isHorizontal() ? Qt::Key_Left : Qt::Key_Up;
    const int forward = isHorizontal() ? Qt::Key_Right : Qt::Key_Down;
    const int key = event->key();
    if (key == back)
        activateAdjacentItem(-1, false);
    else if (key == forward)
        activateAdjacentItem(1, false);
    else if (key == Qt::Key_Home)
        activateAdjacentItem(-count, false);
    else if (key == Qt::Key_End)
        activateAdjacentItem(count, false);
    else {
        QWidget::keyPressEvent(event);
        return;
    }
    // Taken even when nothing moved, so an arrow pressed at the end of the bar does not reach the
    // parent.
    event->accept();
}
