/*
 * Presents one self-drawn item by fetching it again through item() from the control's
 * AccessibleControl. When that yields nothing, the answers turn neutral: no name, an empty
 * rectangle, no role, an invalid state and no actions. A press is handed to
 * AccessibleControl::runLater().
 */
#include "AccessibleControlItem.h"

AccessibleControlItem::AccessibleControlItem(QWidget *control, int index)
    : control_(control)
    , index_(index)
{
}

std::optional<AccessibleControl::Item> AccessibleControlItem::item() const
{
    if (!control_)
        return std::nullopt;
    // The cast also yields null when the widget's interface is of another class.
    auto *owner = dynamic_cast<AccessibleControl *>(QAccessible::queryAccessibleInterface(control_));
    if (!owner)
        return std::nullopt;
    const QList<AccessibleControl::Item> all = owner->items();
    // The index is fixed while the list may shrink: index 2 is valid with 3 items, not with 2.
    if (index_ < 0 || index_ >= all.size())
        return std::nullopt;
    return all.at(index_);
}

bool AccessibleControlItem::isValid() const
{
    return item().has_value();
}

QWindow *AccessibleControlItem::window() const
{
    return control_ ? control_->window()->windowHandle() : nullptr;
}

QAccessibleInterface *AccessibleControlItem::parent() const
{
    return control_ ? QAccessible::queryAccessibleInterface(control_) : nullptr;
}

QString AccessibleControlItem::text(QAccessible::Text t) const
{
    const auto i = item();
    return i && t == QAccessible::Name ? i->text : QString();
}

QRect AccessibleControlItem::rect() const
{
    const auto i = item();
    // A found item implies that control_ is not null, so the item is tested first.
    if (!i || !control_->isVisible())
        return {};
    // Rounds outwards to cover the whole item: x 1.5 with width 3 becomes x 1 with width 4.
    const QRect local = i->rect.toAlignedRect();
    return QRect(control_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role AccessibleControlItem::role() const
{
    const auto i = item();
    return i ? i->role : QAccessible::NoRole;
}

QAccessible::State AccessibleControlItem::state() const
{
    QAccessible::State s;
    const auto i = item();
    if (!i) {
        s.invalid = true;
        return s;
    }
    s.disabled = !i->enabled || !control_->isEnabled();
    s.invisible = !control_->isVisible() || i->rect.isEmpty();
    s.selectable = i->selectable;
    s.selected = i->selected;
    if (i->role == QAccessible::PageTab)
        s.checked = i->selected;
    return s;
}

void *AccessibleControlItem::interface_cast(QAccessible::InterfaceType t)
{
    // Qt finds the action methods only through this cast.
    if (t == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList AccessibleControlItem::actionNames() const
{
    const auto i = item();
    if (!i || !i->press || !i->enabled || !control_->isEnabled())
        return {};
    return {pressAction()};
}

void AccessibleControlItem::doAction(const QString &actionName)
{
    const auto i = item();
    // The control's own enabled state is left to runLater(), which tests it when the press runs.
    if (actionName != pressAction() || !i || !i->press || !i->enabled)
        return;
    AccessibleControl::runLater(*control_, i->press);
}
