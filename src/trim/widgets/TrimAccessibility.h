#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// The accessible faces of the timeline's self-drawn views: a clip is a pressable list item (a press
// selects it), the time scale a slider over the play-head time.
namespace TrimAccessibility {

// Installs the factory once; later calls do nothing.
void install();
QAccessibleInterface *create(const QString &className, QObject *object);

} // namespace TrimAccessibility
