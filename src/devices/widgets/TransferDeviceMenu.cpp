/*
 * Fills a popup menu with a disabled heading and one entry per device, and hands the picked device
 * to the callback in a later turn of the event loop.
 */
#include "TransferDeviceMenu.h"

#include "DeviceSwitchButton.h"
#include "Localizer.h"
#include "PopupMenuAccessibility.h"

#include <QCoreApplication>
#include <QTimer>

TransferDeviceMenu::TransferDeviceMenu(const QList<ZQMobileDeviceItemPtr> &devices, Chosen chosen, QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("TransferDeviceMenu"));
    setAttribute(Qt::WA_DeleteOnClose);
    setTitle(Localizer::string(QStringLiteral("Add to the transfer list of")));
    setAccessibleName(title());
    QAction *heading = addAction(title());
    heading->setEnabled(false);
    addSeparator();
    for (const ZQMobileDeviceItemPtr &device : devices) {
        QAction *action = DeviceSwitchButton::addDeviceItem(*this, device->deviceName());
        connect(action, &QAction::triggered, this, [this, chosen, device] {
            // A click has closed the menu already; a press over the bus has not.
            close();
            QObject *context = parentWidget() ? static_cast<QObject *>(parentWidget()) : QCoreApplication::instance();
            // The menu deletes itself on closing, so the timer holds its own copies of the
            // callback and the device and uses the parent as context; if that is destroyed first,
            // the callback does not run.
            QTimer::singleShot(0, context, [chosen, device] { chosen(device); });
        });
    }
    PopupMenuAccessibility::exposeWhileOpen(*this);
}
