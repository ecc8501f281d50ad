#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QRectF>

#include <functional>
#include <optional>

// The accessible face of a self-drawn control, so that screen readers and UI tests can find it by role
// and name and press it. A Spec says what the control is: its role, its visible text, extra state, and
// actions that run what a click on it runs. A range (slider, scroll bar, progress) adds the value
// interface; a strip of self-drawn items (tabs, toolbar items, links in a text) adds a child per item.
//
// The name is the explicit accessible name when one is set, else the visible text, else the tooltip
// (icon-only buttons). Actions run from the event loop, never inside the caller's request: a click may
// open a modal window, and the assistive tool that asked must get its answer first. A disabled control
// offers no action and ignores one it is asked for.
class AccessibleControl : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    struct Action
    {
        QString name;
        std::function<void(QWidget &)> run;
    };
    struct Range
    {
        std::function<double(const QWidget &)> value, minimum, maximum, step;
        // Null for a read-only range (a progress bar).
        std::function<void(QWidget &, double)> setValue;
    };
    // One self-drawn item: what it shows and where (the control's coordinates), and what pressing it
    // runs (nothing for an item that cannot be pressed).
    struct Item
    {
        QAccessible::Role role = QAccessible::PageTab;
        QString text;
        QRectF rect;
        bool enabled = true;
        bool selectable = false;
        bool selected = false;
        std::function<void(QWidget &)> press;
    };
    struct Spec
    {
        QAccessible::Role role = QAccessible::Button;
        // For controls whose kind follows a setting that may change after the interface is made
        // (it is made as soon as anything is announced while a screen reader listens).
        std::function<QAccessible::Role(const QWidget &)> roleOf;
        std::function<QString(const QWidget &)> text;
        std::function<void(const QWidget &, QAccessible::State &)> state;
        std::function<QList<Action>(const QWidget &)> actions;
        std::optional<Range> range;
        std::function<QList<Item>(const QWidget &)> items;
    };

    AccessibleControl(QWidget *widget, Spec spec);
    ~AccessibleControl() override;

    // An explicit accessible name, else the visible text, else the tooltip.
    static QString nameFor(const QWidget &widget, const QString &visibleText);
    // Runs an action on the widget from the event loop, unless the widget is gone or disabled by then.
    static void runLater(QWidget &widget, std::function<void(QWidget &)> run);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // What the item children read.
    QList<Item> items() const;
    QWidget *control() const { return widget(); }

private:
    int widgetChildCount() const { return QAccessibleWidget::childCount(); }

    Spec spec_;
    mutable QHash<int, QAccessible::Id> itemIds_;
};
