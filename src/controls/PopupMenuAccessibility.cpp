/*
 * Makes open pop-up menus appear as children of the application in the accessibility tree.
 * exposeWhileOpen installs the interface factory and adds the menu to a process-wide list.
 * ApplicationFace then answers with Qt's own children followed by the listed menus visible at that
 * moment, so a closed menu drops out without being taken off the list.
 */
#include "PopupMenuAccessibility.h"

#include "ControlAccessibility.h"

#include <QAccessibleObject>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

namespace {

// The list holds guarded pointers, which turn null when a menu is destroyed, so it never owns a
// menu or keeps one alive.
QList<QPointer<QMenu>> &exposed()
{
    static QList<QPointer<QMenu>> menus;
    return menus;
}

// The application: its windows, as Qt lists them, then the open menus.
class ApplicationFace : public QAccessibleApplication
{
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + int(PopupMenuAccessibility::openMenus().size());
    }
    QAccessibleInterface *child(int index) const override
    {
        // With two windows and one open menu, childCount() is 3 and child(2) is the menu; child(3)
        // finds no entry and gives null.
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        QMenu *menu = PopupMenuAccessibility::openMenus().value(index - windows);
        return menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int window = QAccessibleApplication::indexOfChild(child);
        // A null child returns here, before its object is read below. An object that is not a menu
        // casts to null, which openMenus() never contains, so it gives -1.
        if (window >= 0 || !child)
            return window;
        const qsizetype menu = PopupMenuAccessibility::openMenus().indexOf(qobject_cast<QMenu *>(child->object()));
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + int(menu);
    }
};

QAccessibleInterface *create(const QString &, QObject *object)
{
    // Answers only for the application object; null leaves other objects to Qt's other factories.
    return object && object == QCoreApplication::instance() ? new ApplicationFace : nullptr;
}

} // namespace

namespace PopupMenuAccessibility {

void install()
{
    static bool installed = false;
    // Without an application the flag stays false, so a later call can still install.
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    ControlAccessibility::installOnce(&create);
    // Qt keeps the interface it made for the application; one made before this factory was there
    // gives way to this one.
    QAccessibleInterface *app = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    if (app && !dynamic_cast<ApplicationFace *>(app)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
        // Asking again makes Qt build a new interface, this time through create.
        QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
}

void exposeWhileOpen(QMenu &menu)
{
    install();
    // A menu is listed once however often it is opened; a second entry would count it as two
    // children.
    if (!exposed().contains(&menu))
        exposed() << QPointer<QMenu>(&menu);
}

QList<QMenu *> openMenus()
{
    QList<QMenu *> open;
    // Entries of destroyed menus are removed first, because the loop uses each pointer without a
    // null test.
    exposed().removeAll(QPointer<QMenu>());
    for (const QPointer<QMenu> &menu : std::as_const(exposed())) {
        if (menu->isVisible())
            open << menu.data();
    }
    return open;
}

} // namespace PopupMenuAccessibility
