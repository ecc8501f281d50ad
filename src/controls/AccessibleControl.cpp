/*
 * Answers accessibility queries about a widget by calling the functions of its Spec at the time of
 * the question. Requests that change something are deferred through runLater(). Self-drawn items
 * are numbered after the real child widgets; their interfaces are made on first request, and
 * itemIds_ keeps their ids until the destructor.
 */
#include "AccessibleControl.h"

#include "AccessibleControlItem.h"

#include <QPointer>
#include <QTimer>

AccessibleControl::AccessibleControl(QWidget *widget, Spec spec)
    : QAccessibleWidget(widget, spec.role)
    , spec_(std::move(spec))
{
}

AccessibleControl::~AccessibleControl()
{
    // child() handed these interfaces to Qt's accessibility cache, so they are deleted through
    // their ids, not with a plain delete.
    for (QAccessible::Id id : std::as_const(itemIds_))
        QAccessible::deleteAccessibleInterface(id);
}

QString AccessibleControl::nameFor(const QWidget &widget, const QString &visibleText)
{
    if (!widget.accessibleName().isEmpty())
        return widget.accessibleName();
    // Runs of whitespace collapse to one space, so a text of blanks alone counts as empty and
    // gives way to the tooltip.
    const QString text = visibleText.simplified();
    return text.isEmpty() ? widget.toolTip() : text;
}

void AccessibleControl::runLater(QWidget &widget, std::function<void(QWidget &)> run)
{
    if (!run)
        return;
    // The QPointer is captured because the reference may dangle by the time the timer fires.
    QTimer::singleShot(0, &widget, [target = QPointer<QWidget>(&widget), run = std::move(run)] {
        if (target && target->isEnabled())
            run(*target);
    });
}

QAccessible::Role AccessibleControl::role() const
{
    if (spec_.roleOf)
        if (const QWidget *w = widget())
            return spec_.roleOf(*w);
    return spec_.role;
}

QString AccessibleControl::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return nameFor(*widget(), spec_.text ? spec_.text(*widget()) : QString());
    case QAccessible::Value:
        if (spec_.range)
            return QString::number(spec_.range->value(*widget()));
        // A combo box without a range gives its text here too, so the text is still reported when
        // an explicit accessible name replaces it in Name.
        if (spec_.role == QAccessible::ComboBox && spec_.text)
            return spec_.text(*widget());
        return {};
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State AccessibleControl::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // The base state is filled in first, so the Spec's function can override its flags as well as
    // add to them.
    if (spec_.state)
        spec_.state(*widget(), s);
    return s;
}

int AccessibleControl::childCount() const
{
    return widgetChildCount() + int(items().size());
}

QAccessibleInterface *AccessibleControl::child(int index) const
{
    const int widgets = widgetChildCount();
    if (index < widgets)
        return QAccessibleWidget::child(index);
    // With 2 child widgets and 3 items, indexes 0 and 1 are widgets, index 4 is item 2, and index
    // 5 gives null.
    const int item = index - widgets;
    if (item >= items().size())
        return nullptr;
    // One interface is kept per item position, so repeated questions get the same id, which
    // indexOfChild() relies on. The bounds check above comes first because an entry stays here
    // after the item list shrinks.
    auto found = itemIds_.constFind(item);
    if (found != itemIds_.cend())
        return QAccessible::accessibleInterface(*found);
    auto *iface = new AccessibleControlItem(widget(), item);
    itemIds_.insert(item, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

int AccessibleControl::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
    // The key is the item's position, so the result mirrors child(): with 2 child widgets, item 2
    // gives 4.
    for (auto it = itemIds_.cbegin(); it != itemIds_.cend(); ++it)
        if (it.value() == id)
            return widgetChildCount() + it.key();
    return QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface *AccessibleControl::childAt(int x, int y) const
{
    // Item rectangles are in the control's coordinates while x and y are on the screen. Items are
    // tried before child widgets, and the first match wins where items overlap.
    const QPointF local = widget()->mapFromGlobal(QPointF(x, y));
    const QList<Item> all = items();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).rect.contains(local))
            return child(widgetChildCount() + i);
    return QAccessibleWidget::childAt(x, y);
}

void *AccessibleControl::interface_cast(QAccessible::InterfaceType t)
{
    // The cast must come before the conversion to void*, since the value interface is a second
    // base with its own address within the object.
    if (t == QAccessible::ValueInterface && spec_.range)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QStringList AccessibleControl::actionNames() const
{
    QStringList names;
    if (widget()->isEnabled() && spec_.actions)
        for (const Action &a : spec_.actions(*widget()))
            names << a.name;
    return names + QAccessibleWidget::actionNames();
}

void AccessibleControl::doAction(const QString &actionName)
{
    if (spec_.actions) {
        for (const Action &a : spec_.actions(*widget())) {
            if (a.name == actionName) {
                // A matching name ends the search even when the control is disabled, so it never
                // falls through to a base class action of the same name.
                if (widget()->isEnabled())
                    runLater(*widget(), a.run);
                return;
            }
        }
    }
    QAccessibleWidget::doAction(actionName);
}

QVariant AccessibleControl::currentValue() const
{
    return spec_.range ? QVariant(spec_.range->value(*widget())) : QVariant();
}

void AccessibleControl::setCurrentValue(const QVariant &value)
{
    if (!spec_.range || !spec_.range->setValue || !widget()->isEnabled())
        return;
    const double v = value.toDouble();
    // The setter and the number are captured by value, so the delayed call needs neither this
    // interface nor the caller's QVariant.
    runLater(*widget(), [set = spec_.range->setValue, v](QWidget &w) { set(w, v); });
}

QVariant AccessibleControl::maximumValue() const
{
    return spec_.range ? QVariant(spec_.range->maximum(*widget())) : QVariant();
}

QVariant AccessibleControl::minimumValue() const
{
    return spec_.range ? QVariant(spec_.range->minimum(*widget())) : QVariant();
}

QVariant AccessibleControl::minimumStepSize() const
{
    // Only step may be left out of a Range, besides setValue; value, minimum and maximum are
    // called without a check.
    return spec_.range && spec_.range->step ? QVariant(spec_.range->step(*widget())) : QVariant();
}

QList<AccessibleControl::Item> AccessibleControl::items() const
{
    return spec_.items && widget() ? spec_.items(*widget()) : QList<Item>();
}
