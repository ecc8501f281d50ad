/*
 * Keeps a list of menu items and shows it in a QMenu that is refilled at each opening.
 * popUpContextMenuAtLocation announces the opening, has build turn the items that are not hidden
 * into actions and submenus, and returns without waiting for a choice. A triggered action calls
 * performAction on its item, and choose passes a choice on to the listeners. Listed items are
 * children of the menu object, so list and parent link change together: adopt sets the link and
 * removeItemAtIndex undoes both.
 */
#include "CMMenu.h"

#include "ThemeColor.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

CMMenu::CMMenu(QObject *parent)
    : QObject(parent)
{
}

CMMenu::CMMenu(const QString &title, QObject *parent)
    : QObject(parent)
    , title_(title)
{
}

// Defined here because the header only declares QMenu, and unique_ptr needs the complete type to
// delete menu_.
CMMenu::~CMMenu() = default;

CMMenuItem *CMMenu::adopt(std::unique_ptr<CMMenuItem> item)
{
    // Ownership passes from the unique_ptr to the QObject parent, so the returned pointer is not
    // the caller's to delete.
    CMMenuItem *raw = item.release();
    raw->setParent(this);
    return raw;
}

CMMenuItem *CMMenu::addItem(std::unique_ptr<CMMenuItem> item)
{
    if (!item)
        return nullptr;
    CMMenuItem *raw = adopt(std::move(item));
    items_.append(raw);
    return raw;
}

CMMenuItem *CMMenu::insertItem(std::unique_ptr<CMMenuItem> item, int index, bool)
{
    if (!item)
        return nullptr;
    CMMenuItem *raw = adopt(std::move(item));
    // An index equal to the count is valid and puts the item last.
    if (index < 0 || index > items_.size())
        items_.append(raw);
    else
        items_.insert(index, raw);
    return raw;
}

CMMenuItem *CMMenu::addItemWithTitle(const QString &title, CMMenuItem::Action action, const QString &keyEquivalent)
{
    return addItem(CMMenuItem::menuItemWithTitle(title, std::move(action), keyEquivalent));
}

CMMenuItem *CMMenu::addSeparator()
{
    return addItem(CMMenuItem::separatorItem());
}

void CMMenu::removeItem(CMMenuItem *item, bool)
{
    const int i = indexOfItem(item);
    if (i >= 0)
        removeItemAtIndex(i);
}

void CMMenu::removeItemAtIndex(int index, bool)
{
    if (index < 0 || index >= items_.size())
        return;
    CMMenuItem *item = items_.takeAt(index);
    // Later: callers may be walking a snapshot of the list while they remove.
    item->setParent(nullptr);
    item->deleteLater();
}

void CMMenu::removeAllItems()
{
    while (!items_.isEmpty())
        removeItemAtIndex(int(items_.size()) - 1);
}

QList<CMMenuItem *> CMMenu::itemArray() const
{
    return items_;
}

int CMMenu::indexOfItem(const CMMenuItem *item) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_.at(i) == item)
            return i;
    return -1;
}

int CMMenu::indexOfItemWithTitle(const QString &title) const
{
    // Separators are passed over, so a search for an empty title does not stop at one.
    for (int i = 0; i < items_.size(); ++i)
        if (!items_.at(i)->isSeparatorItem() && items_.at(i)->title() == title)
            return i;
    return -1;
}

int CMMenu::indexOfItemWithTag(int tag) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_.at(i)->tag() == tag)
            return i;
    return -1;
}

int CMMenu::indexOfItemWithRepresentedObject(const QVariant &object) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_.at(i)->representedObject() == object)
            return i;
    return -1;
}

CMMenuItem *CMMenu::itemAtIndex(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

CMMenuItem *CMMenu::itemWithTitle(const QString &title) const
{
    return itemAtIndex(indexOfItemWithTitle(title));
}

CMMenuItem *CMMenu::itemWithTag(int tag) const
{
    return itemAtIndex(indexOfItemWithTag(tag));
}

void CMMenu::setOwner(QObject *owner)
{
    owner_ = owner;
}

QString CMMenu::themeStyleSheet(int fontPixelSize)
{
    // The menu colours of the theme and the one selection look of the application.
    auto name = [](ThemeColor &c) { return c.resolvedThemeColor().name(); };
    // The first arg call fills %1 to %6 together; the second fills the lowest marker left, %7,
    // with the font size.
    return QStringLiteral(
               "QMenu { background: %1; color: %2; border: 1px solid %5; padding: 4px 0px; font-size: %7px; }"
               "QMenu::item { padding: 5px 24px 5px 24px; background: transparent; }"
               "QMenu::item:selected { background: %4; color: %6; }"
               "QMenu::item:disabled { color: %3; }"
               "QMenu::separator { height: 1px; background: %5; margin: 4px 8px; }")
        .arg(name(ThemeColor::menuBackgroundColor()), name(ThemeColor::menuTextColor()),
             name(ThemeColor::menuTextDisableColor()), name(ThemeColor::selectionBGColor()),
             name(ThemeColor::menuSeparatorColor()), name(ThemeColor::selectionTextColor()))
        .arg(fontPixelSize);
}

namespace {

// A title is shown as it is written: an "&" (as in "Pan&Scan", or a folder name) marks no shortcut.
QString shownTitle(QString title)
{
    // "Pan&Scan" becomes "Pan&&Scan", which Qt draws with a single "&".
    return title.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

void CMMenu::build(QMenu &menu) const
{
    menu.clear();
    // Submenus of the previous opening belong to the menu widget, not to its actions.
    for (QMenu *old : menu.findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    menu.setStyleSheet(themeStyleSheet(fontPixelSize_));
    menu.setMinimumWidth(minimumWidth_);
    for (CMMenuItem *item : items_) {
        if (item->isHidden())
            continue;
        if (item->isSeparatorItem()) {
            menu.addSeparator();
            continue;
        }
        QAction *action = nullptr;
        if (CMMenu *sub = item->submenu()) {
            QMenu *subMenu = menu.addMenu(shownTitle(item->title()));
            // The submenu is filled with its own font size and minimum width, but its menuWillOpen
            // is not emitted here: only the menu being popped up emits that.
            sub->build(*subMenu);
            action = subMenu->menuAction();
        } else {
            action = menu.addAction(shownTitle(item->title()));
            QPointer<CMMenuItem> target(item);
            // The item may be destroyed while the menu is open. Being the connection's context, it
            // then takes the connection with it, and the QPointer also keeps the lambda from using
            // a dead pointer.
            QObject::connect(action, &QAction::triggered, item, [target] {
                if (target)
                    target->performAction();
            });
        }
        action->setEnabled(item->isEnabled());
        if (!item->image().isNull())
            action->setIcon(QIcon(QPixmap::fromImage(item->image())));
        // Every state but OffState shows as checked. A click toggles the action's own mark, not
        // the item's state, which is read again at the next build.
        if (item->state() != CMMenuItem::OffState) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (!item->keyEquivalent().isEmpty())
            action->setShortcut(QKeySequence(item->keyEquivalent()));
        action->setToolTip(item->toolTip());
        action->setData(QVariant::fromValue<QObject *>(item));
    }
}

void CMMenu::choose(CMMenuItem *item)
{
    // The action or a listener may delete the item or this menu, so both are checked after each
    // step and the rest is skipped once either is gone. An item taken out with removeItem is
    // deleted later, so the remaining steps still run for it.
    QPointer<CMMenuItem> guard(item);
    QPointer<CMMenu> self(this);
    if (item->action_)
        item->action_(item);
    if (!guard || !self)
        return;
    Q_EMIT item->triggered(item);
    if (!guard || !self)
        return;
    Q_EMIT itemChosen(item);
    if (!guard || !self)
        return;
    // The cast goes across from QObject to the CMMenuOwner interface; a destroyed owner, or one
    // without the interface, gives null and is not told.
    if (auto *owner = dynamic_cast<CMMenuOwner *>(owner_.data()))
        owner->onCMMenuItemPerformAction(item);
}

void CMMenu::popUpContextMenuAtLocation(const QPoint &location, QWidget *view)
{
    // The widget is made once and reused, so it is connected once and each closing emits a single
    // menuDidClose.
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        connect(menu_.get(), &QMenu::aboutToHide, this, &CMMenu::menuDidClose);
    }
    // Hiding an open menu first makes its menuDidClose arrive before the next menuWillOpen.
    if (menu_->isVisible())
        menu_->hide();
    // Listeners set the items' states here, so the menu is built after them: built before, it would
    // show the states of the previous opening.
    Q_EMIT menuWillOpen();
    build(*menu_);
    const QPoint global = view ? view->mapToGlobal(location) : location;
    menu_->popup(global);
}

void CMMenu::cancelTracking()
{
    if (menu_ && menu_->isVisible())
        menu_->hide();
}

bool CMMenu::isOpen() const
{
    return menu_ && menu_->isVisible();
}
