#include "ConvertAccessibility.h"

#include "AccessibleControl.h"
#include "BXEditTitle.h"
#include "ControlAccessibility.h"
#include "ConverterTableView.h"
#include "ConvertingListView.h"
#include "Localizer.h"
#include "MediaItemView.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <algorithm>
#include <functional>

namespace {

ConverterTableView *tableOf(const QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *table = qobject_cast<ConverterTableView *>(w))
            return table;
    }
    return nullptr;
}

// The list: what the viewport shows (the empty list's look, or the row widgets in row order).
class TableAccessible : public QAccessibleWidget
{
public:
    explicit TableAccessible(ConverterTableView *table)
        : QAccessibleWidget(table, QAccessible::List)
    {
    }

    QList<QWidget *> shownChildren() const
    {
        const auto *table = static_cast<const ConverterTableView *>(widget());
        QList<QWidget *> rows = table->shownRowWidgets();
        QList<QWidget *> children;
        for (QObject *object : table->viewport()->children()) {
            auto *w = qobject_cast<QWidget *>(object);
            if (w && !w->isWindow() && w->isVisibleTo(table->viewport()) && !rows.contains(w))
                children << w;
        }
        return children + rows;
    }

    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = shownChildren();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index))
                                                     : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(shownChildren().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (QWidget *w : shownChildren()) {
            if (QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(w);
        }
        return nullptr;
    }
};

// What the list shows of a row, on the screen: rows kept ready just outside the list's visible part,
// and the part of a row scrolled past its edge, are not on the screen.
QRect shownRect(const QWidget &row)
{
    const QRect whole(row.mapToGlobal(QPoint(0, 0)), row.size());
    ConverterTableView *table = tableOf(&row);
    if (!table)
        return whole;
    const QWidget *viewport = table->viewport();
    return whole.intersected(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()));
}

// Runs with the row's index in its list and the list's view, when the widget shows a row of one.
void forRow(QWidget &widget, const std::function<void(ConverterTableView &, ConvertingListView *, int)> &run)
{
    ConverterTableView *table = tableOf(&widget);
    const int index = table ? table->rowOfWidget(&widget) : -1;
    if (index >= 0)
        run(*table, dynamic_cast<ConvertingListView *>(table->tableDelegate()), index);
}

// One conversion row: named by its output title, selectable; pressing it selects it alone. Its children
// are its own controls, then its menu's entries (the menu opens on a right click as a pop-up window that
// assistive tools do not find): named as the menu shows them for the selection a right click on the row
// makes, each pressed does what that right click and a choice in the menu do, with the menu left shut.
// Show Menu opens the menu as the right click does.
AccessibleControl::Spec rowSpec()
{
    AccessibleControl::Spec spec;
    spec.role = QAccessible::ListItem;
    spec.text = [](const QWidget &w) { return static_cast<const MediaItemView &>(w).titleField()->text(); };
    spec.state = [](const QWidget &w, QAccessible::State &st) {
        st.selectable = true;
        st.selected = static_cast<const MediaItemView &>(w).isSelected();
        if (shownRect(w).isEmpty())
            st.offscreen = true;
    };
    spec.actions = [](const QWidget &) -> QList<AccessibleControl::Action> {
        return {{QAccessibleActionInterface::pressAction(),
                 [](QWidget &w) {
                     forRow(w, [](ConverterTableView &table, ConvertingListView *, int index) {
                         table.selectRows({index});
                     });
                 }},
                {QAccessibleActionInterface::showMenuAction(), [](QWidget &w) {
                     forRow(w, [](ConverterTableView &, ConvertingListView *view, int index) {
                         if (view)
                             view->showMenuForRow(index);
                     });
                 }}};
    };
    spec.items = [](const QWidget &w) {
        QList<AccessibleControl::Item> items;
        ConverterTableView *table = tableOf(&w);
        auto *view = table ? dynamic_cast<ConvertingListView *>(table->tableDelegate()) : nullptr;
        const int index = table ? table->rowOfWidget(&w) : -1;
        if (!view || index < 0)
            return items;
        for (const ConvertListMenu::Entry &entry : view->menuEntriesForRow(index)) {
            AccessibleControl::Item item;
            item.role = QAccessible::MenuItem;
            item.text = Localizer::string(entry.title);
            item.enabled = entry.enabled;
            const ConvertListMenu::Action action = entry.action;
            item.press = [action](QWidget &row) {
                forRow(row, [action](ConverterTableView &, ConvertingListView *list, int at) {
                    if (list)
                        list->chooseMenuEntry(at, action);
                });
            };
            items << item;
        }
        return items;
    };
    return spec;
}

class RowAccessible : public AccessibleControl
{
public:
    explicit RowAccessible(MediaItemView *row)
        : AccessibleControl(row, rowSpec())
    {
    }

    // The row's widget sits in the table's viewport; on the bus its parent is the list.
    QAccessibleInterface *parent() const override
    {
        if (ConverterTableView *table = tableOf(widget()))
            return QAccessible::queryAccessibleInterface(table);
        return AccessibleControl::parent();
    }

    QRect rect() const override { return shownRect(*widget()); }
};

} // namespace

namespace ConvertAccessibility {

void install()
{
    ControlAccessibility::install();
    ControlAccessibility::installOnce(&create);
}

QAccessibleInterface *create(const QString &className, QObject *object)
{
    if (className == QLatin1String("ConverterTableView")) {
        if (auto *table = qobject_cast<ConverterTableView *>(object))
            return new TableAccessible(table);
    }
    if (className == QLatin1String("MediaItemView")) {
        if (auto *row = qobject_cast<MediaItemView *>(object))
            return new RowAccessible(row);
    }
    return nullptr;
}

} // namespace ConvertAccessibility
