/*
 * Describes this library's custom-drawn views to assistive technology by matching a class name to
 * a Spec of role, text, actions, child items or range. install registers create, create passes
 * specFor to ControlAccessibility::fromSpec, and specFor picks the description. Views that draw
 * several parts in one widget get a function that lists the parts as items, each with its own
 * rectangle and press. An item's press is carried out as a click at its centre, so it takes the
 * same path as the mouse.
 */
#include "ViewAccessibility.h"

#include "AccessibleControl.h"
#include "ClickImageView.h"
#include "ControlAccessibility.h"
#include "FSTabIndicator.h"
#include "FSTabView.h"
#include "MTThreePartButton.h"
#include "MenuItemView.h"
#include "QualityLevelView.h"
#include "ThinProgressView.h"
#include "YRKSpinningIndicator.h"
#include "ZQTextFieldURL.h"
#include "ZQToolBar.h"

#include <QAccessible>
#include <QHeaderView>

#include <optional>

namespace {

using Action = AccessibleControl::Action;
using Item = AccessibleControl::Item;
using Spec = AccessibleControl::Spec;

// The point is captured by value and fixed when the items are listed; after the layout changes,
// only a fresh list clicks the right place.
std::function<void(QWidget &)> clickAtPoint(QPointF point)
{
    return [point](QWidget &w) { ControlAccessibility::clickAt(w, point); };
}

std::function<QList<Action>(const QWidget &)> pressOnly()
{
    return [](const QWidget &) { return QList<Action> {ControlAccessibility::pressByClick()}; };
}

// The items as last drawn: a bar that has not painted has no item rectangles, so nothing to press.
QList<Item> toolBarItems(const QWidget &w)
{
    // The cast is unchecked, so this may only be called for a widget that specFor matched as
    // ZQToolBar.
    const auto &bar = static_cast<const ZQToolBar &>(w);
    QList<Item> items;
    for (ZQToolBarItem *barItem : bar.allBarItem()) {
        const QRectF frame = bar.getItemFrame(barItem);
        if (!barItem->isVisabled() || frame.isEmpty())
            continue;
        Item item;
        // On an ordinary bar an item is a tab that stays selected; on a bar of type 1 a plain button.
        item.role = bar.barType() == 1 ? QAccessible::Button : QAccessible::PageTab;
        item.text = barItem->label().isEmpty() ? barItem->itemIdentifier() : barItem->label();
        item.rect = frame;
        item.enabled = barItem->isEnabled();
        item.selectable = bar.barType() != 1;
        item.selected = barItem->isSelected();
        item.press = clickAtPoint(frame.center());
        items << item;
    }
    return items;
}

QList<Item> tabItems(const QWidget &w)
{
    const auto &strip = static_cast<const FSTabView &>(w);
    QList<Item> items;
    for (int i = 0; i < strip.itemCount(); ++i) {
        const FSTabViewItem *tab = strip.itemAt(i);
        Item item;
        item.role = QAccessible::PageTab;
        item.text = tab->lable();
        item.rect = tab->tabRect();
        item.selectable = true;
        // Selection is decided by comparing pointers, so two tabs with the same label are not
        // confused.
        item.selected = tab == strip.selectedItem();
        item.press = clickAtPoint(tab->tabRect().center());
        items << item;
    }
    return items;
}

// One column (or row) header per shown section, named by its title or else its tooltip; pressing it
// clicks the section, which sorts or does what the owner connected.
QList<Item> headerItems(const QWidget &w)
{
    const auto &header = static_cast<const QHeaderView &>(w);
    QList<Item> items;
    const bool horizontal = header.orientation() == Qt::Horizontal;
    // Walking visual positions lists the headers in the order shown, even after sections have been
    // moved; the model and the section calls take the logical index.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (header.isSectionHidden(logical))
            continue;
        const int start = header.sectionViewportPosition(logical), size = header.sectionSize(logical);
        const QRect inViewport = horizontal ? QRect(start, 0, size, header.viewport()->height())
                                            : QRect(0, start, header.viewport()->width(), size);
        Item item;
        item.role = horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
        if (const QAbstractItemModel *model = header.model()) {
            item.text = model->headerData(logical, header.orientation(), Qt::DisplayRole).toString();
            if (item.text.isEmpty())
                item.text = model->headerData(logical, header.orientation(), Qt::ToolTipRole).toString();
        }
        // Items use the header widget's coordinates, so the rectangle is moved by the viewport's
        // position. With the viewport at (1, 1), a column at 100 that is 50 wide and 24 high
        // starts at (101, 1).
        item.rect = QRectF(inViewport.translated(header.viewport()->pos()));
        item.enabled = header.sectionsClickable();
        // The click goes to the viewport, so its point stays in viewport coordinates: (125, 12)
        // for that same column.
        const QPointF point = QRectF(inViewport).center();
        item.press = [point](QWidget &target) {
            ControlAccessibility::clickAt(*static_cast<QHeaderView &>(target).viewport(), point);
        };
        items << item;
    }
    return items;
}

// Each branch's casts rely on the name it matched, so a name may be added to a branch only if its
// class can take the same casts.
std::optional<Spec> specFor(const QString &className, QWidget *)
{
    Spec s;
    if (className == QLatin1String("ZQToolBar")) {
        s.role = QAccessible::PageTabList;
        s.items = toolBarItems;
        return s;
    }
    if (className == QLatin1String("ZQCustomTableHeaderView")
        || className == QLatin1String("TableViewHeaderCellView")) {
        s.role = QAccessible::Row;
        s.items = headerItems;
        return s;
    }
    if (className == QLatin1String("FSTabView")) {
        s.role = QAccessible::PageTabList;
        s.items = tabItems;
        return s;
    }
    if (className == QLatin1String("ClickImageView")) {
        // Without an address a click does nothing: then it is only a picture.
        s.role = QAccessible::Link;
        ControlAccessibility::pressWhile(
            s, [](const QWidget &w) { return !static_cast<const ClickImageView &>(w).url().isEmpty(); });
        return s;
    }
    if (className == QLatin1String("MTThreePartButton")) {
        s.role = QAccessible::Button;
        // Read through a function rather than copied, so the name can follow a later change of
        // caption.
        s.text = [](const QWidget &w) { return static_cast<const MTThreePartButton &>(w).text(); };
        s.actions = pressOnly();
        return s;
    }
    if (className == QLatin1String("MenuItemView"))
        return ControlAccessibility::menuRow<MenuItemView>();
    if (className == QLatin1String("ZQTextFieldURL")) {
        s.role = QAccessible::Link;
        s.text = [](const QWidget &w) { return static_cast<const ZQTextFieldURL &>(w).text(); };
        s.actions = pressOnly();
        return s;
    }
    if (className == QLatin1String("ThinProgressView") || className == QLatin1String("YRKSpinningIndicator")
        || className == QLatin1String("QualityLevelView")) {
        // Shown progress, read only: the bar in fractions of one, the pie in percent.
        s.role = QAccessible::ProgressBar;
        AccessibleControl::Range r;
        if (className == QLatin1String("ThinProgressView")) {
            r.value = [](const QWidget &w) { return static_cast<const ThinProgressView &>(w).progress(); };
            r.maximum = [](const QWidget &) { return 1.0; };
        } else if (className == QLatin1String("YRKSpinningIndicator")) {
            r.value = [](const QWidget &w) { return static_cast<const YRKSpinningIndicator &>(w).currentValue(); };
            r.maximum = [](const QWidget &) { return 100.0; };
        } else {
            // QualityLevelView keeps the role alone and leaves before a range is assigned.
            return s;
        }
        // Both remaining views start at 0, so the minimum is shared; 0.25 on the bar and 25 on the
        // pie mean the same progress.
        r.minimum = [](const QWidget &) { return 0.0; };
        s.range = r;
        return s;
    }
    return std::nullopt;
}

} // namespace

namespace ViewAccessibility {

void install()
{
    // Qt asks the factory installed last first, so this order puts create ahead of the controls'
    // factory.
    ControlAccessibility::install();
    ControlAccessibility::installOnce(&create);
}

QAccessibleInterface *create(const QString &className, QObject *object)
{
    return ControlAccessibility::fromSpec(className, object, &specFor);
}

} // namespace ViewAccessibility
