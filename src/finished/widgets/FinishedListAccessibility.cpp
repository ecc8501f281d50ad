#include "FinishedListAccessibility.h"

#include "AccessibleControl.h"
#include "ControlAccessibility.h"
#include "FinishedListView.h"
#include "ZQCustomTableView.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHash>
#include <QMenu>
#include <QPointer>

#include <memory>
#include <utility>

namespace {

ZQCustomTableView *finishedTable(QObject *object)
{
    auto *table = qobject_cast<ZQCustomTableView *>(object);
    return table && qobject_cast<FinishedListView *>(table->parentWidget()) ? table : nullptr;
}

// A menu's text without its mnemonic marks ("&&" stands for one "&").
QString withoutMnemonics(QString text)
{
    static constexpr QChar kKept(0x1);
    return text.replace(QStringLiteral("&&"), QString(kKept)).remove(QLatin1Char('&')).replace(kKept, QLatin1Char('&'));
}

QList<QAction *> menuEntries(const QMenu *menu)
{
    QList<QAction *> entries;
    if (menu) {
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator() && action->isVisible())
                entries << action;
        }
    }
    return entries;
}

// The entry a path of indexes leads to from the row menu through its submenus; null when there is none.
QAction *entryAt(const ZQCustomTableView &table, const QList<int> &path)
{
    const QMenu *menu = table.menu();
    QAction *action = nullptr;
    for (const int index : path) {
        action = menuEntries(menu).value(index);
        if (!action)
            return nullptr;
        menu = action->menu();
    }
    return action;
}

bool hasRow(const ZQCustomTableView *table, int row)
{
    return table && table->model() && row >= 0 && row < table->model()->rowCount();
}

// The middle of a row in the table's viewport.
QPoint rowCentre(const ZQCustomTableView &table, int row)
{
    return QPoint(table.viewport()->width() / 2, table.rowViewportPosition(row) + table.rowHeight(row) / 2);
}

// A right click on the row: the table's own rule picks the selection and opens the menu there.
void rightClickRow(ZQCustomTableView &table, int row)
{
    table.scrollTo(table.model()->index(row, 0));
    const QPoint at = rowCentre(table, row);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, table.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(table.viewport(), &event);
}

// Keeps the interfaces of an owner's children by a key, made on first use and registered, so that
// the bus sees the same object for the same child; they go with the owner.
template<class Key> class ChildIds
{
public:
    ChildIds() = default;
    ChildIds(const ChildIds &) = delete;
    ChildIds &operator=(const ChildIds &) = delete;
    ~ChildIds() { clear(); }
    // Lets every child go: assistive tools that still hold one find it gone.
    void clear()
    {
        const QHash<Key, QAccessible::Id> gone = std::exchange(ids_, {});
        for (QAccessible::Id id : gone)
            QAccessible::deleteAccessibleInterface(id);
    }
    template<class Make> QAccessibleInterface *get(const Key &key, Make make)
    {
        if (const auto found = ids_.constFind(key); found != ids_.cend())
            return QAccessible::accessibleInterface(*found);
        QAccessibleInterface *made = make();
        ids_.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    Key keyOf(const QAccessibleInterface *child) const
    {
        const QAccessible::Id id = child ? QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child)) : 0;
        for (auto it = ids_.cbegin(); it != ids_.cend(); ++it) {
            if (it.value() == id)
                return it.key();
        }
        return Key(-1);
    }

private:
    QHash<Key, QAccessible::Id> ids_;
};

// One entry of a row's menu, or of one of its submenus, found by its path of indexes; a submenu's
// entries are its children.
class EntryFace : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    EntryFace(ZQCustomTableView *table, int row, QList<int> path)
        : table_(table)
        , row_(row)
        , path_(std::move(path))
    {
    }

    QAction *action() const { return hasRow(table_, row_) ? entryAt(*table_, path_) : nullptr; }
    QMenu *submenu() const
    {
        const QAction *a = action();
        return a ? a->menu() : nullptr;
    }

    bool isValid() const override { return action() != nullptr; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return table_ ? table_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override;
    int childCount() const override { return int(menuEntries(submenu()).size()); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return entries_.get(index, [&] { return new EntryFace(table_, row_, path_ + QList<int> {index}); });
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int index = entries_.keyOf(child);
        return index < childCount() ? index : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        const QAction *a = action();
        return a && t == QAccessible::Name ? withoutMnemonics(a->text()) : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        QAction *a = action();
        const QMenu *menu = a ? qobject_cast<QMenu *>(a->parent()) : nullptr;
        for (QObject *owner : a ? a->associatedObjects() : QObjectList()) {
            if (auto *shown = qobject_cast<QMenu *>(owner); shown && shown->isVisible())
                menu = shown;
        }
        if (!menu || !menu->isVisible())
            return {};
        const QRect row = menu->actionGeometry(a);
        return QRect(menu->mapToGlobal(row.topLeft()), row.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QAction *a = action();
        if (!a) {
            s.invalid = true;
            return s;
        }
        // What the menu allowed the last time it opened.
        s.disabled = !a->isEnabled();
        s.invisible = rect().isEmpty();
        s.checkable = a->isCheckable();
        s.checked = a->isChecked();
        s.hasPopup = a->menu() != nullptr;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // A submenu's entry opens nothing by itself: its own entries are pressed.
    QStringList actionNames() const override
    {
        return action() && !submenu() && table_->isEnabled() ? QStringList {pressAction()} : QStringList();
    }
    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction() || !action() || submenu())
            return;
        const int row = row_;
        const QList<int> path = path_;
        AccessibleControl::runLater(*table_, [row, path](QWidget &w) {
            auto &table = static_cast<ZQCustomTableView &>(w);
            if (!hasRow(&table, row) || !table.menu())
                return;
            // The row is selected as a right click selects it and the entries are enabled for that
            // selection as the menu does when it opens; the entry then runs only when the menu would
            // allow it. The menu itself stays shut: a pop-up shown and closed at once would take the
            // focus from what the entry opens (the title field of Rename).
            auto *view = qobject_cast<FinishedListView *>(table.parentWidget());
            table.scrollTo(table.model()->index(row, 0));
            if (!view || !table.selectForMenuAt(row))
                return;
            view->validateMenu();
            QPointer<QAction> chosen = entryAt(table, path);
            if (chosen && chosen->isEnabled() && !chosen->menu())
                chosen->trigger();
        });
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // The interface of the entry at this path below it, as its children hand it out.
    QAccessibleInterface *descendant(const QList<int> &path) const
    {
        QAccessibleInterface *face = const_cast<EntryFace *>(this);
        for (const int index : path) {
            face = face ? face->child(index) : nullptr;
        }
        return face;
    }

private:
    QPointer<ZQCustomTableView> table_;
    int row_;
    QList<int> path_;
    mutable ChildIds<int> entries_;
};

// One row of the list.
class RowFace : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    RowFace(ZQCustomTableView *table, int row)
        : table_(table)
        , row_(row)
    {
    }

    int row() const { return row_; }
    ZQCustomTableView *table() const { return table_; }

    bool isValid() const override { return hasRow(table_, row_); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return table_ ? table_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return table_ ? QAccessible::queryAccessibleInterface(table_) : nullptr;
    }
    int childCount() const override { return isValid() ? int(menuEntries(table_->menu()).size()) : 0; }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return entries_.get(index, [&] { return new EntryFace(table_, row_, QList<int> {index}); });
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int index = entries_.keyOf(child);
        return index < childCount() ? index : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const QModelIndex index = table_->model()->index(row_, 0);
        if (t == QAccessible::Name)
            return index.data(Qt::AccessibleTextRole).toString();
        if (t == QAccessible::Description)
            return index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid() || !table_->isVisible())
            return {};
        const QWidget *viewport = table_->viewport();
        const QRect row(0, table_->rowViewportPosition(row_), viewport->width(), table_->rowHeight(row_));
        const QRect shown = row.intersected(viewport->rect());
        return shown.isEmpty() ? QRect() : QRect(viewport->mapToGlobal(shown.topLeft()), shown.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = table_->selectionModel() && table_->selectionModel()->isRowSelected(row_);
        s.hasPopup = table_->menu() != nullptr;
        if (rect().isEmpty()) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!isValid() || !table_->isEnabled())
            return {};
        QStringList names {pressAction()};
        if (table_->menu())
            names << showMenuAction();
        return names;
    }
    void doAction(const QString &actionName) override
    {
        if (!isValid())
            return;
        const int row = row_;
        if (actionName == pressAction()) {
            // A click on the row, which selects it alone.
            AccessibleControl::runLater(*table_, [row](QWidget &w) {
                auto &table = static_cast<ZQCustomTableView &>(w);
                if (!hasRow(&table, row))
                    return;
                table.scrollTo(table.model()->index(row, 0));
                ControlAccessibility::clickAt(*table.viewport(), rowCentre(table, row));
            });
        } else if (actionName == showMenuAction()) {
            AccessibleControl::runLater(*table_, [row](QWidget &w) {
                auto &table = static_cast<ZQCustomTableView &>(w);
                if (hasRow(&table, row))
                    rightClickRow(table, row);
            });
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<ZQCustomTableView> table_;
    int row_;
    mutable ChildIds<int> entries_;
};

// The table: its own widgets (viewport with the live row, scroll bars), then one item per row.
class ListFace : public QAccessibleWidget
{
public:
    explicit ListFace(ZQCustomTableView *table)
        : QAccessibleWidget(table, QAccessible::List)
    {
    }

    ZQCustomTableView *table() const { return static_cast<ZQCustomTableView *>(widget()); }
    int rowCount() const { return table()->model() ? table()->model()->rowCount() : 0; }
    int widgetChildren() const { return QAccessibleWidget::childCount(); }

    QAccessibleInterface *rowFace(int row) const
    {
        watchModel();
        if (row < 0 || row >= rowCount())
            return nullptr;
        return rows_.get(row, [&] { return new RowFace(table(), row); });
    }

    int childCount() const override
    {
        watchModel();
        return widgetChildren() + rowCount();
    }
    QAccessibleInterface *child(int index) const override
    {
        const int own = widgetChildren();
        return index < own ? QAccessibleWidget::child(index) : rowFace(index - own);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child->object())
            return QAccessibleWidget::indexOfChild(child);
        const int row = rows_.keyOf(child);
        return row >= 0 && row < rowCount() ? widgetChildren() + row : -1;
    }

private:
    // A row's interface stands for the file it was made for: when the list is rebuilt, sorted or
    // filtered, the rows' interfaces go, so that a tool holding one does not read another file through
    // it, and the rows are made anew as they are asked for.
    void watchModel() const
    {
        QAbstractItemModel *model = table()->model();
        if (model == watched_)
            return;
        rows_.clear();
        watcher_ = std::make_unique<QObject>();
        watched_ = model;
        if (!model)
            return;
        const auto forget = [this] { rows_.clear(); };
        QObject::connect(model, &QAbstractItemModel::modelReset, watcher_.get(), forget);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, watcher_.get(), forget);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, watcher_.get(), forget);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, watcher_.get(), forget);
        QObject::connect(model, &QAbstractItemModel::rowsMoved, watcher_.get(), forget);
    }

    mutable ChildIds<int> rows_;
    mutable std::unique_ptr<QObject> watcher_;
    mutable QPointer<QAbstractItemModel> watched_;
};

QAccessibleInterface *EntryFace::parent() const
{
    auto *list = table_ ? dynamic_cast<ListFace *>(QAccessible::queryAccessibleInterface(table_)) : nullptr;
    QAccessibleInterface *row = list ? list->rowFace(row_) : nullptr;
    if (!row || path_.size() == 1)
        return row;
    // The entry of the submenu above, found from the row as its children hand it out.
    auto *top = dynamic_cast<EntryFace *>(row->child(path_.first()));
    return top ? top->descendant(path_.mid(1, path_.size() - 2)) : nullptr;
}

} // namespace

namespace FinishedListAccessibility {

void install()
{
    ControlAccessibility::install();
    ControlAccessibility::installOnce(&create);
}

QAccessibleInterface *create(const QString &className, QObject *object)
{
    if (className != QLatin1String("ZQCustomTableView"))
        return nullptr;
    ZQCustomTableView *table = finishedTable(object);
    return table ? new ListFace(table) : nullptr;
}

} // namespace FinishedListAccessibility
