#pragma once

#include "AccessibleControl.h"

#include <QAccessible>
#include <QPointF>

#include <functional>
#include <optional>

class QAccessibleInterface;
class QObject;
class QString;
class QWidget;

// Gives the self-drawn controls of this library their accessible role, name, state and actions (see
// AccessibleControl), so that screen readers and UI tests over AT-SPI find and press them. Controls
// that are Qt's own buttons, line edits, combo boxes and labels keep Qt's interfaces.
namespace ControlAccessibility {

// Installs the factory once; later calls do nothing. Call it after the application object exists,
// before the first window is shown.
void install();
// The factory: an interface for the controls of this library, null for any other class.
QAccessibleInterface *create(const QString &className, QObject *object);

// For the factories of other libraries: installs one once, however often it is called for it; and
// answers with an AccessibleControl built from the AccessibleControl::Spec a lookup finds for a widget's class (null for
// other classes and for objects that are not widgets).
void installOnce(QAccessible::InterfaceFactory factory);
using SpecLookup = std::optional<AccessibleControl::Spec> (*)(const QString &className, QWidget *widget);
QAccessibleInterface *fromSpec(const QString &className, QObject *object, SpecLookup lookup);

// A left click at a point of the widget (its own coordinates): the press and release a user's click
// delivers, so an action runs exactly the code a click runs.
void clickAt(QWidget &widget, QPointF point);
void clickCentre(QWidget &widget);
// The press action as a click at the widget's centre.
AccessibleControl::Action pressByClick();
// Offers the press action (a click at the centre) only while the control takes clicks, and reports it
// disabled otherwise (a menu row that is not enabled, an image without an address).
void pressWhile(AccessibleControl::Spec &spec, std::function<bool(const QWidget &)> takesClicks);

// A row of a self-drawn menu: named by its title, checked when selected, pressable when enabled.
template<class Row> AccessibleControl::Spec menuRow()
{
    AccessibleControl::Spec s;
    s.role = QAccessible::MenuItem;
    s.text = [](const QWidget &w) { return static_cast<const Row &>(w).title(); };
    s.state = [](const QWidget &w, QAccessible::State &st) { st.checked = static_cast<const Row &>(w).isSelected(); };
    pressWhile(s, [](const QWidget &w) { return static_cast<const Row &>(w).isEnable(); });
    return s;
}

} // namespace ControlAccessibility
