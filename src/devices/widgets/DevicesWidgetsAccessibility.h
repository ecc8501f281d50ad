#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// Gives the self-drawn controls of the device and camcorder windows their accessible role, name,
// value and actions: the play slider is a slider whose value an assistive tool can read and set (as
// a drag to that value would); the device switcher is a menu button whose devices are items to press.
namespace DevicesWidgetsAccessibility {
// Installs the factory once; later calls do nothing.
void install();
QAccessibleInterface *create(const QString &className, QObject *object);
} // namespace DevicesWidgetsAccessibility
