/*
 * Describes the timeline's clip views and time scale to assistive tools. The factory hands the
 * class name to a lookup that fills a spec with callbacks, and these read or change the widget
 * they are given when called. Actions and value changes go through the controller found among the
 * widget's parents, so they take the same path as the controller's own callers.
 */
#include "TrimAccessibility.h"

#include "ClipView.h"
#include "ControlAccessibility.h"
#include "ScaleAndVernierView.h"
#include "TimelineViewController.h"

#include <algorithm>

namespace {

// Walks up from the widget itself to the nearest controller; null when it sits under none, which
// callers must check.
TimelineViewController *trimControllerOf(QWidget &widget)
{
    for (QWidget *w = &widget; w; w = w->parentWidget())
        if (auto *controller = qobject_cast<TimelineViewController *>(w))
            return controller;
    return nullptr;
}

// The casts in the callbacks rely on the class name matched here, so a new branch must cast to the
// class it names. Other names give no spec.
std::optional<AccessibleControl::Spec> trimSpecFor(const QString &className, QWidget *)
{
    AccessibleControl::Spec s;
    if (className == QLatin1String("ClipView")) {
        s.role = QAccessible::ListItem;
        s.text = [](const QWidget &w) { return static_cast<const ClipView &>(w).accessibleName(); };
        s.state = [](const QWidget &w, QAccessible::State &st) {
            st.selectable = true;
            st.selected = static_cast<const ClipView &>(w).focus();
        };
        s.actions = [](const QWidget &) {
            return QList<AccessibleControl::Action> {{QStringLiteral("Press"), [](QWidget &w) {
                                                          if (TimelineViewController *c = trimControllerOf(w))
                                                              c->setFocusView(static_cast<ClipView &>(w));
                                                      }}};
        };
        return s;
    }
    if (className == QLatin1String("ScaleAndVernierView")) {
        s.role = QAccessible::Slider;
        s.text = [](const QWidget &w) { return w.accessibleName(); };
        AccessibleControl::Range r;
        r.value = [](const QWidget &w) { return double(static_cast<const ScaleAndVernierView &>(w).currentTime()); };
        r.minimum = [](const QWidget &) { return 0.0; };
        r.maximum = [](const QWidget &w) {
            TimelineViewController *c = trimControllerOf(const_cast<QWidget &>(w));
            // Without a controller, or with a negative end position, the range collapses to 0..0.
            return c ? double(std::max<qint64>(0, c->maxVernierPosition())) : 0.0;
        };
        r.step = [](const QWidget &) { return 40.0; };
        r.setValue = [](QWidget &w, double value) {
            if (TimelineViewController *c = trimControllerOf(w)) {
                // The fraction is cut off, then the time is held within the timeline: with an end
                // of 5000, 7200.9 becomes 5000 and -5 becomes 0. The inner max keeps the upper
                // bound from falling below the lower one, which std::clamp does not allow.
                const qint64 ms = std::clamp<qint64>(qint64(value), 0, std::max<qint64>(0, c->maxVernierPosition()));
                c->vernierCurrrentTime(ms, c->timeToPixel(ms));
            }
        };
        s.range = r;
        return s;
    }
    return std::nullopt;
}

} // namespace

namespace TrimAccessibility {

void install()
{
    ControlAccessibility::install();
    ControlAccessibility::installOnce(&create);
}

QAccessibleInterface *create(const QString &className, QObject *object)
{
    return ControlAccessibility::fromSpec(className, object, &trimSpecFor);
}

} // namespace TrimAccessibility
