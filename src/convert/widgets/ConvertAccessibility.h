#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// The conversion list on the accessibility bus: the table (ConverterTableView) is a list whose children
// are its shown row widgets, in row order, instead of one text cell per row; each conversion row
// (MediaItemView) is a list item named by its output title, selectable, whose children are its own
// controls (format button, pull-downs, edit tools, Convert and Cancel...), so that screen readers and
// UI tests over AT-SPI find and press them. The controls' own interfaces come from ControlAccessibility.
namespace ConvertAccessibility {

// Installs this factory and the controls' one, once; later calls do nothing.
void install();
// The factory: an interface for the list and its rows, null for any other class.
QAccessibleInterface *create(const QString &className, QObject *object);

} // namespace ConvertAccessibility
