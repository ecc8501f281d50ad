/*
 * Keeps the button's text in step with the selected menu item. Choices from code and from the menu
 * both pass through selectItemAtIndex, which refreshes the title and emits selectionChanged.
 * removeAllItems clears selection and title without emitting it.
 */
#include "PopUpButtonBase.h"

#include "SliceAssistant.h"

#include <QPainter>

PopUpButtonBase::PopUpButtonBase(QWidget *parent)
    : QAbstractButton(parent)
    , menu_(new CMMenu(this))
{
    menu_->setOwner(this);
}

CMMenuItem *PopUpButtonBase::addItemWithTitle(const QString &title, CMMenuItem::Action action)
{
    CMMenuItem *item = menu_->addItemWithTitle(title, std::move(action));
    // With nothing selected, adding an item tries to select the one at index 0, so
    // selectionChanged can fire while the menu is still being filled.
    if (!selected_)
        selectItemAtIndex(0);
    return item;
}

void PopUpButtonBase::removeAllItems()
{
    menu_->removeAllItems();
    selected_ = nullptr;
    refreshTitle();
}

bool PopUpButtonBase::selectItemAtIndex(int index)
{
    if (index == -1) {
        selected_ = nullptr;
    } else {
        CMMenuItem *item = menu_->itemAtIndex(index);
        // Refused before anything changes, so the former selection and title stay.
        if (!item || item->isSeparatorItem())
            return false;
        selected_ = item;
    }
    refreshTitle();
    // Emitted even when the same item is selected again, and with -1 when the selection is
    // cleared.
    Q_EMIT selectionChanged(index);
    return true;
}

int PopUpButtonBase::indexOfSelectedItem() const
{
    return selected_ ? menu_->indexOfItem(selected_) : -1;
}

QString PopUpButtonBase::titleOfSelectedItem() const
{
    return selected_ ? selected_->title() : QString();
}

void PopUpButtonBase::refreshTitle()
{
    setText(titleOfSelectedItem());
    update();
}

void PopUpButtonBase::popUpMenuAt(const QPoint &point)
{
    menu_->setMinimumWidth(width());
    menu_->popUpContextMenuAtLocation(point, this);
}

void PopUpButtonBase::onCMMenuItemPerformAction(CMMenuItem *item)
{
    const int index = menu_->indexOfItem(item);
    // A negative index must stop here, because selectItemAtIndex(-1) would clear the selection.
    if (index >= 0)
        selectItemAtIndex(index);
}

void PopUpButtonBase::drawBezel(QPainter &p, const QRectF &b, const QList<QImage> &parts) const
{
    if (parts.size() != 3)
        return;
    SliceAssistant::drawThreeImages(p, b, parts[0], parts[1], parts[2]);
    // For a bezel 100 wide and 20 high at the origin, the arrows centre on x 88, the upper one
    // spanning y 5 to 8 and the lower 12 to 15.
    const qreal cx = b.right() - 12, cy = b.center().y();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::ButtonText), 1.4));
    p.drawPolyline(QPolygonF({QPointF(cx - 3, cy - 2), QPointF(cx, cy - 5), QPointF(cx + 3, cy - 2)}));
    p.drawPolyline(QPolygonF({QPointF(cx - 3, cy + 2), QPointF(cx, cy + 5), QPointF(cx + 3, cy + 2)}));
    p.restore();
}
