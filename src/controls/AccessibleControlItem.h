#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "AccessibleControl.h"

// A self-drawn item of a control (a tab, a toolbar item, a link in a text) as an accessible child of
// the control's AccessibleControl. It keeps only its control and its index and reads the item afresh
// on every question, so it never outlives what it describes: an index past the items is not valid.
class AccessibleControlItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleControlItem(QWidget *control, int index);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    std::optional<AccessibleControl::Item> item() const;

    QPointer<QWidget> control_;
    int index_;
};
