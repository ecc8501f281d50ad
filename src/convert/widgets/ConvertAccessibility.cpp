#include "ConvertAccessibility.h"

#include "AccessibleControl.h"
#include "BXEditTitle.h"
#include "ControlAccessibility.h"
#include "ConverterTableView.h"
#include "MediaItemView.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <algorithm>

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

// One conversion row: named by its output title, selectable; pressing it selects it alone.
class RowAccessible : public QAccessibleWidget
{
public:
    explicit RowAccessible(MediaItemView *row)
        : QAccessibleWidget(row, QAccessible::ListItem)
    {
    }

    MediaItemView *row() const { return static_cast<MediaItemView *>(widget()); }

    // The row's widget sits in the table's viewport; on the bus its parent is the list.
    QAccessibleInterface *parent() const override
    {
        if (ConverterTableView *table = tableOf(row()))
            return QAccessible::queryAccessibleInterface(table);
        return QAccessibleWidget::parent();
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString explicitName = row()->accessibleName();
            return explicitName.isEmpty() ? row()->titleField()->text() : explicitName;
        }
        return QAccessibleWidget::text(t);
    }

    // What the list shows of the row, on the screen: rows kept ready just outside the list's visible
    // part, and the part of a row scrolled past its edge, are not on the screen.
    QRect rect() const override
    {
        const QRect whole(row()->mapToGlobal(QPoint(0, 0)), row()->size());
        ConverterTableView *table = tableOf(row());
        if (!table)
            return whole;
        const QWidget *viewport = table->viewport();
        return whole.intersected(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()));
    }

    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        st.selectable = true;
        st.selected = row()->isSelected();
        if (rect().isEmpty())
            st.offscreen = true;
        return st;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (row()->isEnabled())
            names.prepend(QAccessibleActionInterface::pressAction());
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != QAccessibleActionInterface::pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        QPointer<MediaItemView> guard(row());
        AccessibleControl::runLater(*row(), [guard](QWidget &) {
            ConverterTableView *table = guard ? tableOf(guard) : nullptr;
            const int index = table ? table->rowOfWidget(guard) : -1;
            if (index >= 0)
                table->selectRows({index});
        });
    }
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
