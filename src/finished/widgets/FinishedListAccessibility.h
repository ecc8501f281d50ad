#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// A list of finished media on the accessibility bus. Its rows are drawn, not widgets, and its row menu
// opens on a right click as a pop-up window that assistive tools do not find; so the table of a
// FinishedListView is a list whose children are, after its own widgets, one list item per row: named
// by the file's name, selectable, pressed to select it alone, with Show Menu to open its menu and the
// menu's entries as its children. Pressing an entry does what a right click on the row and a choice in
// the menu do, for the selection the right click makes.
namespace FinishedListAccessibility {

// Installs this factory and the controls' one, once; later calls do nothing.
void install();
// The factory: an interface for the table of a finished list, null for anything else.
QAccessibleInterface *create(const QString &className, QObject *object);

} // namespace FinishedListAccessibility
