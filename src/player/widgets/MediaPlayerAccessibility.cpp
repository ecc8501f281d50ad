/*
 * Describes the pop-up list to Qt's accessibility through a factory that matches on the class
 * name. create hands playerSpecFor to the shared helper, and the spec's items function reads
 * titles, frames and selection from the live widget when it is called.
 */
#include "MediaPlayerAccessibility.h"

#include "AccessibleControl.h"
#include "ControlAccessibility.h"
#include "MediaPlayerListView.h"

#include <optional>

namespace {

std::optional<AccessibleControl::Spec> playerSpecFor(const QString &className, QWidget *)
{
    // The static casts below rely on this name check.
    if (className != QLatin1String("MediaPlayerListView"))
        return std::nullopt;
    AccessibleControl::Spec spec;
    spec.role = QAccessible::List;
    spec.items = [](const QWidget &w) {
        const auto &list = static_cast<const MediaPlayerListView &>(w);
        QList<AccessibleControl::Item> items;
        const QStringList titles = list.titles();
        for (int row = 0; row < titles.size(); ++row) {
            // Separators yield no item, yet row keeps counting them: with titles "A", "-", "B" the
            // second item presses row 2.
            if (titles.at(row) == QLatin1String("-"))
                continue;
            AccessibleControl::Item item;
            item.role = QAccessible::MenuItem;
            item.text = titles.at(row);
            item.rect = list.rowFrame(row);
            item.selectable = true;
            item.selected = row == list.selectedItemIndex();
            item.press = [row](QWidget &widget) { static_cast<MediaPlayerListView &>(widget).clickRow(row); };
            items << item;
        }
        return items;
    };
    return spec;
}

} // namespace

namespace MediaPlayerAccessibility {

void install()
{
    ControlAccessibility::install();
    ControlAccessibility::installOnce(&create);
}

QAccessibleInterface *create(const QString &className, QObject *object)
{
    return ControlAccessibility::fromSpec(className, object, &playerSpecFor);
}

} // namespace MediaPlayerAccessibility
