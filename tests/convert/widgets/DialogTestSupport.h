#pragma once

#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace DialogTestSupport {

// Runs action on the modal window of the given type once the next modal run has started.
template<typename Dialog> void whenModal(std::function<void(Dialog &)> action)
{
    QTimer::singleShot(0, qApp, [action] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog) << "no modal " << Dialog::staticMetaObject.className();
        action(*dialog);
    });
}

// Every control a user can act on inside the window, with its accessible role and name, and a press
// action for buttons: what a screen reader or a UI test finds over AT-SPI.
inline void expectAccessibleControls(QWidget &window)
{
    const auto widgets = window.findChildren<QWidget *>();
    int controls = 0;
    for (QWidget *w : widgets) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(iface) << w->metaObject()->className();
        const QAccessible::Role role = iface->role();
        const bool actionable = role == QAccessible::Button || role == QAccessible::CheckBox
            || role == QAccessible::RadioButton || role == QAccessible::EditableText || role == QAccessible::Slider
            || role == QAccessible::ComboBox;
        if (!actionable)
            continue;
        ++controls;
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty())
            << w->metaObject()->className() << " role " << int(role) << " has no accessible name";
        // A disabled button offers no action until it is enabled again (a step button at its bound).
        if (w->isEnabled()
            && (role == QAccessible::Button || role == QAccessible::CheckBox || role == QAccessible::RadioButton)) {
            QAccessibleActionInterface *actions = iface->actionInterface();
            ASSERT_TRUE(actions) << iface->text(QAccessible::Name).toStdString();
            const QStringList names = actions->actionNames();
            EXPECT_TRUE(names.contains(QAccessibleActionInterface::pressAction())
                        || names.contains(QAccessibleActionInterface::toggleAction()))
                << iface->text(QAccessible::Name).toStdString();
        }
    }
    EXPECT_GT(controls, 0) << window.metaObject()->className();
}

} // namespace DialogTestSupport
