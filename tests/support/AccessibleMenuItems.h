#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QList>
#include <QString>

// The menu entries among an accessible object's children (an open menu, a menu button, a list row),
// in their order, as an assistive tool finds them.
inline QList<QAccessibleInterface *> accessibleMenuItems(QAccessibleInterface *parent)
{
    QList<QAccessibleInterface *> items;
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (QAccessibleInterface *child = parent->child(i); child && child->role() == QAccessible::MenuItem)
            items << child;
    }
    return items;
}

// The entry of that name among them; null when there is none.
inline QAccessibleInterface *accessibleMenuItem(QAccessibleInterface *parent, const QString &name)
{
    for (QAccessibleInterface *item : accessibleMenuItems(parent)) {
        if (item->text(QAccessible::Name) == name)
            return item;
    }
    return nullptr;
}
