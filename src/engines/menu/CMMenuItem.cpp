/*
 * Builds menu rows and runs them when chosen: a row in a menu hands the choice to that menu, while
 * one without a menu calls its own callback and then emits triggered.
 */
#include "CMMenuItem.h"

#include "CMMenu.h"

std::unique_ptr<CMMenuItem> CMMenuItem::menuItemWithTitle(const QString &title, Action action,
                                                          const QString &keyEquivalent)
{
    std::unique_ptr<CMMenuItem> item(new CMMenuItem);
    item->title_ = title;
    item->action_ = std::move(action);
    item->keyEquivalent_ = keyEquivalent;
    return item;
}

std::unique_ptr<CMMenuItem> CMMenuItem::separatorItem()
{
    std::unique_ptr<CMMenuItem> item(new CMMenuItem);
    item->separator_ = true;
    item->enabled_ = false;
    return item;
}

void CMMenuItem::setSubmenu(std::unique_ptr<CMMenu> submenu)
{
    if (submenu_)
        submenu_->deleteLater();
    // submenu_ is only a QPointer, so the Qt parent set below is what owns the submenu from here.
    submenu_ = submenu.release();
    if (submenu_)
        submenu_->setParent(this);
}

CMMenu *CMMenuItem::menu() const
{
    return qobject_cast<CMMenu *>(parent());
}

void CMMenuItem::performAction()
{
    if (separator_ || !enabled_)
        return;
    if (CMMenu *m = menu())
        m->choose(this);
    else {
        if (action_)
            action_(this);
        Q_EMIT triggered(this);
    }
}
