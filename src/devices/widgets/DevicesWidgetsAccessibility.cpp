/*
 * Describes two controls to assistive tools through specs, which are sets of small functions that
 * read or drive the live widget. devicesSpecFor picks a spec by class name: the device switcher
 * becomes a menu button with child items, the play slider a range from 0 to its maxValue. install
 * registers create, and create passes the class name and object on together with devicesSpecFor.
 * The functions keep no copy of the widget's state, so an answer reflects the menu or slider at
 * the time of the call.
 */
#include "DevicesWidgetsAccessibility.h"

#include "AccessibleControl.h"
#include "ControlAccessibility.h"
#include "DeviceSwitchButton.h"
#include "Localizer.h"
#include "PlaySliderBar.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <optional>

namespace {

// A menu's text without its mnemonic marks ("&&" stands for one "&").
QString withoutMnemonics(QString text)
{
    // The placeholder keeps a doubled mark apart from single ones, so it must go in before the
    // single marks are removed: "A && B&C" ends as "A & BC".
    static constexpr QChar kKept(0x1);
    return text.replace(QStringLiteral("&&"), QString(kKept)).remove(QLatin1Char('&')).replace(kKept, QLatin1Char('&'));
}

// The device switcher: a menu button whose devices are its children. The open menu is a pop-up window,
// which assistive tools do not find among the application's windows, so the items hang off the button;
// pressing one chooses that device as its row in the menu does.
AccessibleControl::Spec deviceSwitch()
{
    AccessibleControl::Spec spec;
    spec.role = QAccessible::ButtonMenu;
    spec.text = [](const QWidget &w) {
        const QString shown = static_cast<const QToolButton &>(w).text();
        return shown.isEmpty() ? Localizer::string(QStringLiteral("Devices")) : shown;
    };
    // Without a menu the button reports neither a popup nor expandability, matching an owner that
    // takes the menu away.
    spec.state = [](const QWidget &w, QAccessible::State &st) {
        const QMenu *menu = static_cast<const QToolButton &>(w).menu();
        st.hasPopup = menu != nullptr;
        st.expandable = menu != nullptr;
        st.expanded = menu && menu->isVisible();
    };
    spec.actions = [](const QWidget &w) -> QList<AccessibleControl::Action> {
        if (!static_cast<const QToolButton &>(w).menu())
            return {};
        return {{QAccessibleActionInterface::showMenuAction(),
                 [](QWidget &button) { static_cast<QToolButton &>(button).showMenu(); }}};
    };
    spec.items = [](const QWidget &w) {
        QList<AccessibleControl::Item> items;
        const QMenu *menu = static_cast<const QToolButton &>(w).menu();
        if (!menu)
            return items;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            AccessibleControl::Item item;
            item.role = QAccessible::MenuItem;
            item.text = withoutMnemonics(action->text());
            item.enabled = action->isEnabled();
            // Where the row is while the menu shows; nowhere on screen while it is closed.
            if (menu->isVisible()) {
                // Goes through global coordinates because the menu is a window of its own. With
                // the menu at (100, 200), the button at (100, 170) and a row 24 down, the item
                // lies at (0, 54) in the button.
                const QRect row = menu->actionGeometry(action);
                item.rect = QRectF(w.mapFromGlobal(menu->mapToGlobal(row.topLeft())), row.size());
            }
            // The guarded pointers let a press arrive after the owner has replaced the menu or
            // deleted the action; it then does nothing.
            item.press
                = [menu = QPointer<QMenu>(const_cast<QMenu *>(menu)), action = QPointer<QAction>(action)](QWidget &) {
                      if (menu && menu->isVisible())
                          menu->hide();
                      if (action)
                          action->trigger();
                  };
            items << item;
        }
        return items;
    };
    return spec;
}

// The static casts in the specs rely on this name match, so a spec must be paired with the class
// it casts to. Other classes get no spec.
std::optional<AccessibleControl::Spec> devicesSpecFor(const QString &className, QWidget *)
{
    if (className == QLatin1String("DeviceSwitchButton"))
        return deviceSwitch();
    if (className != QLatin1String("PlaySliderBar"))
        return std::nullopt;
    AccessibleControl::Spec spec;
    spec.role = QAccessible::Slider;
    spec.text = [](const QWidget &) { return QString(); };
    AccessibleControl::Range range;
    range.value = [](const QWidget &w) { return double(static_cast<const PlaySliderBar &>(w).value()); };
    range.minimum = [](const QWidget &) { return 0.0; };
    range.maximum = [](const QWidget &w) { return double(static_cast<const PlaySliderBar &>(w).maxValue()); };
    range.step = [](const QWidget &) { return 1.0; };
    range.setValue = [](QWidget &w, double value) {
        // A disabled slider ignores the new value.
        if (w.isEnabled())
            static_cast<PlaySliderBar &>(w).performDragedToValue(float(value));
    };
    spec.range = range;
    return spec;
}

} // namespace

namespace DevicesWidgetsAccessibility {

// DeviceSwitchButton's constructor calls this for each button, so repeated calls must stay
// harmless.
void install()
{
    ControlAccessibility::install();
    ControlAccessibility::installOnce(&create);
}

QAccessibleInterface *create(const QString &className, QObject *object)
{
    return ControlAccessibility::fromSpec(className, object, &devicesSpecFor);
}

} // namespace DevicesWidgetsAccessibility
