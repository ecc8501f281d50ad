#pragma once

#include "ZQMobileDeviceItem.h"

#include <QList>
#include <QMenu>

#include <functional>

// The menu "Add to the transfer list of" that files sent from another page open when several devices are
// present: a heading, then one entry per device, named as the device switcher names it. It goes once
// closed. Assistive tools find it among the application's children while it shows; an entry pressed
// there closes it as a click on its row does. chosen runs from the event loop with the device picked,
// never when the menu is dismissed.
class TransferDeviceMenu : public QMenu
{
    Q_OBJECT
public:
    using Chosen = std::function<void(const ZQMobileDeviceItemPtr &)>;
    TransferDeviceMenu(const QList<ZQMobileDeviceItemPtr> &devices, Chosen chosen, QWidget *parent);
};
