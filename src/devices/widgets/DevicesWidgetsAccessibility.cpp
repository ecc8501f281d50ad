#include "DevicesWidgetsAccessibility.h"

#include "AccessibleControl.h"
#include "ControlAccessibility.h"
#include "PlaySliderBar.h"

#include <optional>

namespace {

std::optional<AccessibleControl::Spec> devicesSpecFor(const QString &className, QWidget *)
{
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
        if (w.isEnabled())
            static_cast<PlaySliderBar &>(w).performDragedToValue(float(value));
    };
    spec.range = range;
    return spec;
}

} // namespace

namespace DevicesWidgetsAccessibility {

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
