/*
 * Keeps a button's title in step with the selected item of an attached menu, and paints the button
 * from slices chosen by state and icon style. Selecting by item, index, title or tag goes through
 * selectItem, which checks that the menu holds the item, then setSelectedItem and setTitle, which
 * repaints and tells the delegate. A click opens the menu, and the chosen item comes back through
 * onCMMenuItemPerformAction into the same path. Painting combines the stored fields, the icon
 * style's look and the enabled, pressed and hover state.
 */
#include "MGPullDownButton.h"

#include "FocusMark.h"
#include "SliceAssistant.h"
#include "UIManager.h"

#include <QPainter>

MGPullDownButton::MGPullDownButton(QWidget *parent)
    : QAbstractButton(parent)
{
    // paintEvent takes the mode from the resolved look, so this is the stored starting value and
    // not necessarily the one drawn with.
    fields_.drawMode = 1;
    connect(this, &QAbstractButton::clicked, this, &MGPullDownButton::openMenu);
}

MGPullDownButton::~MGPullDownButton()
{
    // A menu that has another parent can outlive the button, so its pointer back is cleared. The
    // owner is compared first because another button may have taken the menu over since.
    if (menu_ && menu_->owner() == this)
        menu_->setOwner(nullptr);
}

void MGPullDownButton::setCmmenu(CMMenu *menu)
{
    // Attaching the same menu again keeps the current selection instead of going back to the first
    // item.
    if (menu == menu_)
        return;
    // The former menu is released here but not deleted.
    if (menu_ && menu_->owner() == this)
        menu_->setOwner(nullptr);
    menu_ = menu;
    if (menu_) {
        if (!menu_->parent())
            menu_->setParent(this);
        menu_->setOwner(this);
    }
    // Cleared directly and not through setSelectedItem, so the title is not emptied in between and
    // the delegate hears of at most one change for the whole swap.
    selected_ = nullptr;
    if (menu_)
        selectItemAtIndex(0);
    else
        setSelectedItem(nullptr);
}

void MGPullDownButton::addItemWithTitle(const QString &title)
{
    // Nothing here selects the new item, so adding to an empty menu leaves the button without a
    // selection.
    if (menu_)
        menu_->addItem(CMMenuItem::menuItemWithTitle(title));
}

void MGPullDownButton::addItemsWithTitles(const QStringList &titles)
{
    for (const QString &title : titles)
        addItemWithTitle(title);
}

void MGPullDownButton::insertItemWithTitle(const QString &title, int index)
{
    if (menu_)
        menu_->insertItem(CMMenuItem::menuItemWithTitle(title), index, false);
}

void MGPullDownButton::removeItemWithTitle(const QString &title)
{
    // A null title is refused up front because Qt compares null and empty strings as equal, and it
    // would otherwise match items whose title is empty.
    if (!menu_ || title.isNull())
        return;
    // Goes on after the first match, so items that share the title are all removed.
    for (CMMenuItem *item : menu_->itemArray())
        if (item->title() == title)
            menu_->removeItem(item, false);
    if (selected_ && menu_->indexOfItem(selected_) < 0)
        setSelectedItem(nullptr);
}

void MGPullDownButton::removeItemAtIndex(int index)
{
    if (!menu_ || index < 0 || index >= menu_->numberOfItems())
        return;
    CMMenuItem *item = menu_->itemAtIndex(index);
    menu_->removeItemAtIndex(index, false);
    if (item == selected_)
        setSelectedItem(nullptr);
}

void MGPullDownButton::removeAllItems()
{
    if (!menu_)
        return;
    menu_->removeAllItems();
    setSelectedItem(nullptr);
}

QList<CMMenuItem *> MGPullDownButton::itemArray() const
{
    return menu_ ? menu_->itemArray() : QList<CMMenuItem *>();
}

int MGPullDownButton::numberOfItems() const
{
    return menu_ ? menu_->numberOfItems() : 0;
}

CMMenuItem *MGPullDownButton::itemAtIndex(int index) const
{
    return menu_ ? menu_->itemAtIndex(index) : nullptr;
}

CMMenuItem *MGPullDownButton::itemWithTitle(const QString &title) const
{
    return menu_ && !title.isNull() ? menu_->itemWithTitle(title) : nullptr;
}

CMMenuItem *MGPullDownButton::lastItem() const
{
    return menu_ && menu_->numberOfItems() > 0 ? menu_->itemAtIndex(menu_->numberOfItems() - 1) : nullptr;
}

int MGPullDownButton::indexOfItem(const CMMenuItem *item) const
{
    if (!menu_ || !item)
        return kNotFound;
    const int i = menu_->indexOfItem(item);
    // Whatever negative number the menu answers becomes kNotFound, so callers can test for
    // equality with that one value.
    return i < 0 ? kNotFound : i;
}

int MGPullDownButton::indexOfItemWithTitle(const QString &title) const
{
    if (!menu_ || title.isNull())
        return kNotFound;
    const int i = menu_->indexOfItemWithTitle(title);
    return i < 0 ? kNotFound : i;
}

int MGPullDownButton::indexOfItemWithTag(int tag) const
{
    if (!menu_)
        return kNotFound;
    const int i = menu_->indexOfItemWithTag(tag);
    return i < 0 ? kNotFound : i;
}

QString MGPullDownButton::itemTitleAtIndex(int index) const
{
    // Without a menu numberOfItems is 0, so the range check turns down every index and the answer
    // is a null string.
    CMMenuItem *item = index >= 0 && index < numberOfItems() ? itemAtIndex(index) : nullptr;
    return item ? item->title() : QString();
}

QStringList MGPullDownButton::itemTitles() const
{
    QStringList titles;
    for (CMMenuItem *item : itemArray())
        titles << item->title();
    return titles;
}

bool MGPullDownButton::selectItem(CMMenuItem *item)
{
    // Null, an item of another menu, or having no menu at all fails here, before the selection or
    // the title is touched.
    if (indexOfItem(item) == kNotFound)
        return false;
    setSelectedItem(item);
    return true;
}

bool MGPullDownButton::selectItemAtIndex(int index)
{
    return selectItem(itemAtIndex(index));
}

bool MGPullDownButton::selectItemWithTitle(const QString &title)
{
    return selectItem(itemWithTitle(title));
}

bool MGPullDownButton::selectItemWithTag(int tag)
{
    const int index = indexOfItemWithTag(tag);
    // Stops here so that the -1 of a missing tag is not passed on as an index.
    if (index == kNotFound)
        return false;
    return selectItemAtIndex(index);
}

void MGPullDownButton::setSelectedItem(CMMenuItem *item)
{
    // Selecting the current item again ends here, so a title changed on that item in the meantime
    // is not copied to the button.
    if (item == selected_ && (item || !text().isNull()))
        return;
    selected_ = item;
    setTitle(item ? item->title() : QString());
}

int MGPullDownButton::selectedTag() const
{
    // kNotFound is -1, so an item whose tag is -1 cannot be told apart from having no selection.
    return selected_ ? selected_->tag() : kNotFound;
}

int MGPullDownButton::indexOfSelectedItem() const
{
    return selected_ ? indexOfItem(selected_) : kNotFound;
}

QString MGPullDownButton::titleOfSelectedItem() const
{
    return selected_ ? selected_->title() : QString();
}

void MGPullDownButton::setTitle(const QString &title)
{
    // An empty title is "", never "no title".
    const QString newTitle = title.isNull() ? QStringLiteral("") : title;
    // Since Qt treats null and empty strings as equal, the null check is what lets "" count as a
    // change on a button that has no text yet. Otherwise the strings must differ: setting "Open"
    // over "Open" repaints but reports nothing.
    const bool changed = text().isNull() || text() != newTitle;
    setText(newTitle);
    update();
    // Comes after setText, so a delegate that asks the button for its title gets the new one.
    if (changed && delegate_)
        delegate_->titleDidChange({QString::fromLatin1(kTitleDidChangeNotification), this, {}});
}

void MGPullDownButton::onCMMenuItemPerformAction(CMMenuItem *item)
{
    if (item && !item->isSeparatorItem())
        selectItem(item);
}

void MGPullDownButton::openMenu()
{
    if (!isEnabled() || !menu_)
        return;
    menu_->setMinimumWidth(width());
    // The point is the button's bottom left corner in its own coordinates, (0, 24) for a button 24
    // high, so the menu is asked for directly below it.
    menu_->popUpContextMenuAtLocation(QPoint(0, height()), this);
    // The hover flag is dropped here without waiting for a leave event, so the button does not
    // keep its hover look on account of the menu.
    setMouseInside(false);
}

// Only the number is stored. look() combines it with the fields on each call, so switching styles
// leaves the slice names and colours set by the owner intact.
void MGPullDownButton::setIconStyle(int style)
{
    iconStyle_ = style;
    update();
}

void MGPullDownButton::setDrawMode(int mode)
{
    fields_.drawMode = mode;
    update();
}

void MGPullDownButton::setImageName(const QString &sheet)
{
    fields_.imageName = sheet;
    update();
}

void MGPullDownButton::setIconSliceName(PullDownLook::State state, const QString &name)
{
    // The state is used directly as the array index, here and in the arrow and background setters,
    // so it must be a value that has a slot.
    fields_.icon[state] = name;
    update();
}

void MGPullDownButton::setArrowSliceName(PullDownLook::State state, const QString &name)
{
    fields_.arrow[state] = name;
    update();
}

void MGPullDownButton::setBackgroundSliceName(PullDownLook::State state, const QString &name)
{
    fields_.background[state] = name;
    update();
}

void MGPullDownButton::setTitleColor(const ColorRef &color)
{
    fields_.titleColor = color;
    update();
}

void MGPullDownButton::setHighlightTitleColor(const ColorRef &color)
{
    fields_.highlightTitleColor = color;
    update();
}

void MGPullDownButton::setDisabledTitleColor(const ColorRef &color)
{
    fields_.disabledTitleColor = color;
    update();
}

void MGPullDownButton::setShowArrow(bool show)
{
    showArrow_ = show;
    update();
}

void MGPullDownButton::setIconOnly(bool iconOnly)
{
    iconOnly_ = iconOnly;
    update();
}

PullDownLook::Resolved MGPullDownButton::look() const
{
    // Resolved anew on each call with nothing cached, which is why the setters need no more than a
    // repaint.
    return PullDownLook::resolve(fields_, iconStyle_);
}

PullDownLook::State MGPullDownButton::currentState() const
{
    return PullDownLook::state(isEnabled(), isDown(), mouseInside_);
}

QString MGPullDownButton::currentBackgroundSliceName() const
{
    return look().background[currentState()];
}

QString MGPullDownButton::currentIconSliceName() const
{
    // The disabled icon is always the field.
    return currentState() == PullDownLook::Disabled ? fields_.icon[PullDownLook::Disabled]
                                                    : look().icon[currentState()];
}

QString MGPullDownButton::currentArrowSliceName() const
{
    return look().arrow[currentState()];
}

QColor MGPullDownButton::currentTitleColor() const
{
    // Only enabled and pressed are passed on, so hovering does not change the title colour.
    return PullDownLook::titleColor(look(), isEnabled(), isDown());
}

QImage MGPullDownButton::currentIcon() const
{
    const QString name = currentIconSliceName();
    // An empty name gives a null image, which paintEvent skips and frameForComponent counts as 0
    // by 0.
    return name.isEmpty() ? QImage() : UIManager::sliceNamed(name, look().imageName);
}

QImage MGPullDownButton::currentArrow() const
{
    const QString name = currentArrowSliceName();
    return name.isEmpty() ? QImage() : UIManager::sliceNamed(name, look().imageName);
}

QRectF MGPullDownButton::frameForComponent(int component) const
{
    // The sizes come from the images of the current state, so the layout can differ between states
    // if their slices do. Device-independent sizes are used, so an image 36 pixels wide with a
    // ratio of 2 counts as 18.
    const QImage icon = currentIcon(), arrow = currentArrow();
    return PullDownLook::frameForComponent(component, rect(),
                                           icon.isNull() ? QSizeF(0, 0) : icon.deviceIndependentSize(),
                                           arrow.isNull() ? QSizeF(0, 0) : arrow.deviceIndependentSize(), showArrow_);
}

void MGPullDownButton::setMouseInside(bool inside)
{
    // Shared by the enter and leave events and openMenu; an unchanged flag costs no repaint.
    if (inside == mouseInside_)
        return;
    mouseInside_ = inside;
    update();
}

QSize MGPullDownButton::sizeHint() const
{
    // A text 100 wide gives 148, while one 60 wide gives 108 and is raised to the minimum of 120.
    // The height is fixed at 24.
    return QSize(std::max(120, fontMetrics().horizontalAdvance(text()) + 48), 24);
}

void MGPullDownButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so background, icon, arrow and title are dimmed alike.
    if (!isEnabled())
        p.setOpacity(0.5);
    const QRectF F = rect();
    const PullDownLook::Resolved l = look();
    const QString bg = currentBackgroundSliceName();
    if (!bg.isEmpty()) {
        // Mode 0 draws the slice whole, 1 in three parts, and any other value in nine.
        if (l.drawMode == 0)
            SliceAssistant::drawImage(p, F, bg, l.imageName);
        else if (l.drawMode == 1)
            SliceAssistant::draw3PartImage(p, F, bg, l.imageName, QPainter::CompositionMode_SourceOver, 1.0, true);
        else
            SliceAssistant::draw9PartImage(p, F, bg, l.imageName, QPainter::CompositionMode_SourceOver, 1.0, true);
    }
    const QImage icon = currentIcon();
    if (!icon.isNull())
        p.drawImage(frameForComponent(PullDownLook::Icon), icon);
    if (showArrow_) {
        const QImage arrow = currentArrow();
        if (!arrow.isNull())
            p.drawImage(frameForComponent(PullDownLook::Arrow), arrow);
    }
    if (!iconOnly_ && !text().isEmpty()) {
        const QRectF T = frameForComponent(PullDownLook::Title);
        p.setFont(font());
        p.setPen(currentTitleColor());
        // The width given to the eliding is held at zero or more, in case the title's frame comes
        // out with a negative width.
        p.drawText(T, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, int(std::max<qreal>(0, T.width()))));
    }
    // Painted last so that the slices do not cover it.
    FocusMark::paint(p, *this);
}

void MGPullDownButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    setMouseInside(true);
}

void MGPullDownButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setMouseInside(false);
}
