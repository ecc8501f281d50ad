#include "DeviceSwitchButton.h"

#include "DevicesWidgetsAccessibility.h"
#include "Localizer.h"

#include <QMenu>

DeviceSwitchButton::DeviceSwitchButton(QWidget *parent)
    : QToolButton(parent)
{
    DevicesWidgetsAccessibility::install();
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setAccessibleName(Localizer::string(QStringLiteral("Devices")));
}

QAction *DeviceSwitchButton::addDeviceItem(QMenu &menu, const QString &name, const QIcon &icon)
{
    QString text = name;
    return menu.addAction(icon, text.replace(QLatin1Char('&'), QStringLiteral("&&")));
}
