#include "PopUpButtonBase.h"

PopUpButtonBase::PopUpButtonBase(QWidget *parent)
    : QAbstractButton(parent)
    , menu_(new CMMenu(this))
{
    menu_->setOwner(this);
}

CMMenuItem *PopUpButtonBase::addItemWithTitle(const QString &title, CMMenuItem::Action action)
{
    CMMenuItem *item = menu_->addItemWithTitle(title, std::move(action));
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
        if (!item || item->isSeparatorItem())
            return false;
        selected_ = item;
    }
    refreshTitle();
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
    if (index >= 0)
        selectItemAtIndex(index);
}
