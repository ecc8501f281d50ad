#pragma once

#include <QList>

class QAccessibleInterface;
class QMenu;
class QObject;
class QString;

// Pop-up menus on the accessibility bus. Qt leaves pop-up windows out of the application's children, so
// a tool that walks the tree from the application never finds an open pop-up menu. A menu given to
// exposeWhileOpen is, while it shows, a child of the application after its windows: a pop-up menu named
// by its accessible name, whose rows are Qt's menu items (named as the menu shows them, pressed to run
// them). Its rows' handlers close the menu themselves: a row pressed over the bus runs without the click
// that closes a menu.
namespace PopupMenuAccessibility {

// Installs the application's interface that lists the menus, once; later calls do nothing. An
// interface Qt made for the application before is replaced.
void install();
// The menu is listed while it is visible (from now on, for its life).
void exposeWhileOpen(QMenu &menu);
// The menus listed now, in the order they were given.
QList<QMenu *> openMenus();

} // namespace PopupMenuAccessibility
