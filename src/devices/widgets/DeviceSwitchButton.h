#pragma once

#include <QIcon>
#include <QToolButton>

class QAction;
class QMenu;

// The button that names the device on show and, while more than one is connected, opens the menu of
// devices to switch to (the owner fills the menu and sets it, or takes it away when there is no
// choice). Assistive tools read it as a menu button named by the device it shows ("Devices" before it
// shows one) whose children are the menu's devices, each a menu item they can press, whether the menu
// is open or not.
class DeviceSwitchButton : public QToolButton
{
    Q_OBJECT
public:
    explicit DeviceSwitchButton(QWidget *parent = nullptr);

    // Adds a device's row to a switcher's menu, its name shown as it is (an "&" in it is no mnemonic).
    static QAction *addDeviceItem(QMenu &menu, const QString &name, const QIcon &icon = QIcon());
};
