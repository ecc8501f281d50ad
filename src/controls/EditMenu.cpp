/*
 * Runs a frameless pop-up whose rows are child widgets transparent to the mouse, so the menu
 * itself finds the row under the pointer, sets its hover look and fires its action. Image menus
 * place a row as it is appended; box menus collect hidden rows until arrangeFrame moves them into
 * the box. rows_ holds bare pointers, ownership being left to the Qt parent. hideMenu and
 * hideEvent share open_ and hiding_ so that one opening gives one close notice.
 */
#include "EditMenu.h"

#include "BoxView.h"
#include "EditMenuBgView.h"
#include "EditMenuLayout.h"
#include "ThemeColor.h"
#include "YUp.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

EditMenu::EditMenu(Kind kind, const QSizeF &size)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
    , kind_(kind)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(size.toSize());
}

EditMenu::~EditMenu() = default;

std::unique_ptr<EditMenu> EditMenu::withView(QWidget *view)
{
    if (!view)
        return nullptr;
    std::unique_ptr<EditMenu> menu(new EditMenu(Kind::View, view->size()));
    menu->knobWidth_ = 20;
    // From here the menu deletes the view. Changing the parent hides a widget, hence the explicit
    // show.
    view->setParent(menu.get());
    view->move(0, 0);
    view->show();
    menu->view_ = view;
    return menu;
}

std::unique_ptr<EditMenu> EditMenu::withImage(const QImage &image, const QSizeF &size)
{
    // Logical size, not pixels: a 400 by 200 image with a device pixel ratio of 2 makes a 200 by
    // 100 menu.
    const QSizeF content = image.isNull() ? size : image.deviceIndependentSize();
    std::unique_ptr<EditMenu> menu(new EditMenu(Kind::Image, content));
    menu->pattern_ = image;
    auto *bg = new EditMenuBgView(menu.get());
    menu->bgView_ = bg;
    menu->bgFrame_ = QRectF(QPointF(0, 0), content);
    // A hidden widget gets its resize event only when it is about to be shown, so the background
    // is placed by hand.
    menu->placeAll();
    bg->show();
    return menu;
}

std::unique_ptr<EditMenu> EditMenu::withSize(const QSizeF &size, bool isScroll)
{
    std::unique_ptr<EditMenu> menu(new EditMenu(Kind::Box, size));
    menu->isScroll_ = isScroll;
    auto *box = new BoxView;
    box->resize(size.toSize());
    menu->box_ = box;
    if (isScroll) {
        auto *scroll = new QScrollArea(menu.get());
        scroll->setGeometry(QRect(QPoint(0, 0), size.toSize()));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The scroll area takes ownership of the box. With resizing off, the box keeps the height
        // that arrangeFrame gives it and the excess scrolls.
        scroll->setWidget(box);
        scroll->setWidgetResizable(false);
        menu->scrollView_ = scroll;
    } else {
        box->setParent(menu.get());
        menu->boxFrame_ = QRectF(QPointF(0, 0), size);
        menu->placeAll();
        box->show();
    }
    return menu;
}

QWidget *EditMenu::rowHolder() const
{
    return box_ && kind_ == Kind::Box ? box_ : const_cast<EditMenu *>(this);
}

void EditMenu::place(EditMenuItem *row)
{
    // Frames in the box are y-down and used as they are; those directly in the menu are y-up and
    // depend on its height.
    if (row->parentWidget() == box_ && box_)
        row->setGeometry(row->frame_.toRect());
    else
        row->setGeometry(YUp::toQt(row->frame_, height()).toRect());
}

void EditMenu::placeAll()
{
    for (EditMenuItem *row : rows_)
        if (row->isVisible())
            place(row);
    if (bgView_)
        bgView_->setGeometry(YUp::toQt(bgFrame_, height()).toRect());
    if (box_ && !isScroll_)
        box_->setGeometry(YUp::toQt(boxFrame_, height()).toRect());
}

void EditMenu::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The content keeps its place measured from the bottom, as the layout is specified.
    placeAll();
}

// Takes the row over and puts it under the existing ones. The heights in rows_ give its distance
// from the top, so they are summed before it is appended: after rows of 20, 20 and 1, above is 41.
EditMenuItem *EditMenu::appendLaidOut(std::unique_ptr<EditMenuItem> owned, qreal margin, bool stretchBackground)
{
    qreal above = 0;
    for (EditMenuItem *r : rows_)
        above += r->frame_.height();
    EditMenuItem *row = owned.release();
    row->setParent(this);
    const qreal h = row->isSeparator() ? EditMenuLayout::kSeparatorHeight : EditMenuLayout::kRowHeight;
    row->setLayoutFrame(EditMenuLayout::imageRowFrame(size(), knobWidth_, margin, above, h));
    rows_.append(row);
    row->show();
    place(row);
    if (stretchBackground && bgView_) {
        bgFrame_ = EditMenuLayout::backgroundAfterRow(bgFrame_, height(), margin, above, h);
        placeAll();
    }
    return row;
}

EditMenuItem *EditMenu::addItemWithTitle(const QString &title, EditMenuItem::Action action)
{
    auto row = EditMenuItem::withTitle(title, std::move(action));
    if (!row)
        return nullptr;
    return appendLaidOut(std::move(row), 4, true);
}

EditMenuItem *EditMenu::addItem(const QString &title, EditMenuItem::Action action)
{
    auto owned = EditMenuItem::withTitle(title, std::move(action));
    if (!owned)
        return nullptr;
    EditMenuItem *row = owned.release();
    row->setParent(this);
    row->hide();
    rows_.append(row);
    return row;
}

EditMenuItem *EditMenu::addItem(std::unique_ptr<EditMenuItem> row)
{
    if (!row)
        return nullptr;
    return appendLaidOut(std::move(row), 0, true);
}

EditMenuItem *EditMenu::addSeparator()
{
    return appendLaidOut(EditMenuItem::separator(), 4, false);
}

void EditMenu::resetItems(std::vector<std::unique_ptr<EditMenuItem>> rows)
{
    // The old rows must go first, as appendLaidOut counts the heights of whatever is still in
    // rows_.
    removeAllItemsView();
    if (rows.empty())
        return;
    qreal total = 0;
    for (const auto &row : rows)
        if (row)
            total += row->frame_.height();
    const qreal W = width();
    resize(int(W), int(total));
    bgFrame_ = QRectF(0, 0, W, total);
    placeAll();
    for (auto &row : rows)
        addItem(std::move(row));
}

// Sizes the box for the number of rows, then moves them into it; without a box it does nothing. An
// unscrolled box keeps the y of boxFrame_, its lower edge in y-up terms, so it grows upwards.
void EditMenu::arrangeFrame()
{
    if (!box_)
        return;
    const int n = int(rows_.size());
    const qreal boxHeight = EditMenuLayout::boxHeight(n);
    if (isScroll_) {
        box_->resize(box_->width(), int(boxHeight));
    } else {
        boxFrame_.setHeight(boxHeight);
        placeAll();
    }
    const QList<QRectF> frames = EditMenuLayout::arrangeRows(n, box_->width(), knobWidth_);
    for (int i = 0; i < n; ++i) {
        EditMenuItem *row = rows_.at(i);
        // Reparenting hides the row, so show has to follow; from now on place treats its frame as
        // y-down.
        row->setParent(box_);
        row->setLayoutFrame(frames.at(i));
        row->show();
        place(row);
    }
    if (scrollView_)
        scrollView_->verticalScrollBar()->setValue(0);
}

EditMenuItem *EditMenu::itemAtIndex(int index) const
{
    return index >= 0 && index < rows_.size() ? rows_.at(index) : nullptr;
}

EditMenuItem *EditMenu::menuItemAtIndex(int index) const
{
    return kind_ == Kind::View ? nullptr : itemAtIndex(index);
}

// Looks for this very widget, not for an equal title or represented object; -1 when it is absent.
int EditMenu::indexOfItemWithObjectValue(const EditMenuItem *row) const
{
    return int(rows_.indexOf(const_cast<EditMenuItem *>(row)));
}

void EditMenu::selectItemWithValue(const QString &title)
{
    for (EditMenuItem *row : rows_)
        if (row->title() == title) {
            row->highlight();
            row->update();
            return;
        }
}

void EditMenu::cancelAllSelected()
{
    for (EditMenuItem *row : rows_)
        row->selected_ = false;
}

void EditMenu::removeAllItems()
{
    rows_.clear();
}

void EditMenu::removeAllItemsView()
{
    for (EditMenuItem *row : rows_) {
        row->hide();
        // Detached at once but deleted only from the event loop, because this may run inside the
        // row's own action, after which sendTargetAction still emits its signal.
        row->setParent(nullptr);
        row->deleteLater();
    }
    rows_.clear();
}

void EditMenu::popUpAtPoint(const QPoint &p)
{
    if (delegate_)
        delegate_->editMenuWillOpen(this);
    if (bgView_)
        bgView_->update();
    move(EditMenuLayout::popUpTopLeft(QPointF(p), anchor_).toPoint());
    open_ = true;
    show();
    raise();
    activateWindow();
    setFocus(Qt::PopupFocusReason);
}

// The flags are set before hide, which delivers hideEvent synchronously: with hiding_ true and
// open_ false the event stays silent and the notice comes from here. A second call finds open_
// false and tells nobody.
void EditMenu::hideMenu()
{
    const bool wasOpen = open_;
    open_ = false;
    hiding_ = true;
    hide();
    hiding_ = false;
    if (wasOpen && delegate_)
        delegate_->editMenuWillClose(this);
}

void EditMenu::dropDown()
{
    if (isVisible())
        hideMenu();
}

void EditMenu::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Closed from outside (a click elsewhere takes the focus away): the owner hears of it once.
    if (!hiding_ && open_) {
        open_ = false;
        if (delegate_)
            delegate_->editMenuWillClose(this);
    }
}

QRectF EditMenu::rowRectInHolder(const EditMenuItem *row) const
{
    return QRectF(row->geometry());
}

// mapFrom includes the scroll offset: with the box scrolled by 40, a pointer at y 10 in the menu
// is tested at y 50 in the box. Rows not yet moved into the holder are ignored.
EditMenuItem *EditMenu::rowAt(const QPoint &menuPos) const
{
    QWidget *holder = rowHolder();
    const QPoint p = holder == this ? menuPos : holder->mapFrom(this, menuPos);
    for (EditMenuItem *row : rows_)
        if (row->isVisible() && row->parentWidget() == holder && rowRectInHolder(row).contains(p))
            return row;
    return nullptr;
}

void EditMenu::mousePressEvent(QMouseEvent *event)
{
    // A press outside the menu closes it (the platform reports it here while the pop-up has the mouse).
    if (!rect().contains(event->position().toPoint())) {
        hideMenu();
        return;
    }
    event->accept();
}

void EditMenu::mouseMoveEvent(QMouseEvent *event)
{
    const EditMenuItem *hit = rowAt(event->position().toPoint());
    for (EditMenuItem *row : rows_)
        row->setHovered(row == hit);
}

void EditMenu::mouseReleaseEvent(QMouseEvent *event)
{
    QPointer<EditMenuItem> row = rowAt(event->position().toPoint());
    if (row && row->isEnable()) {
        // Closing first lets the action run with the menu already hidden. The second call closes
        // the menu again if the action reopened it; otherwise it changes nothing.
        hideMenu();
        row->sendTargetAction();
        hideMenu();
        return;
    }
    hideMenu();
}

void EditMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dropDown();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The image is a texture brush, so it repeats if the menu outgrows it. Box menus, and image menus
// without an image, paint nothing here.
void EditMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (kind_ == Kind::View)
        p.fillRect(rect(), ThemeColor::menuBackgroundColor().resolvedThemeColor());
    else if (!pattern_.isNull())
        p.fillRect(rect(), QBrush(pattern_));
}
