#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// Gives the clickable views of this library (toolbar items, tabs, image links, the three-part button,
// menu rows) their accessible role, name, state and press action, on top of the controls' factory
// (ControlAccessibility), so that screen readers and UI tests over AT-SPI find and press them.
namespace ViewAccessibility {

// Installs this factory and the controls' one, once; later calls do nothing. Call it after the
// application object exists, before the first window is shown.
void install();
// The factory: an interface for the views of this library, null for any other class.
QAccessibleInterface *create(const QString &className, QObject *object);

} // namespace ViewAccessibility
