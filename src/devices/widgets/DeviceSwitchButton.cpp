#include "DeviceSwitchButton.h"

#include "DevicesWidgetsAccessibility.h"

#include <QMenu>

DeviceSwitchButton::DeviceSwitchButton(QWidget *parent)
    : QToolButton(parent)
{
    DevicesWidgetsAccessibility::install();
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    // No fixed accessible name: assistive tools read the device it shows, as the user sees it.
}

QAction *DeviceSwitchButton::addDeviceItem(QMenu &menu, const QString &name, const QIcon &icon)
{
    QString text = name;
    return menu.addAction(icon, text.replace(QLatin1Char('&'), QStringLiteral("&&")));
}
