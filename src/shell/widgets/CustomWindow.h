#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QWindow;

// A borderless window that behaves like a menu while it is shown with beginFakeMenu: mouse presses
// (any button) and key presses anywhere in the application are swallowed, and a press aimed at another
// window, or any window losing the focus, ends the menu and closes the window. The window itself never
// takes the focus.
class CustomWindow : public QWidget
{
    Q_OBJECT
public:
    // contentRect in screen coordinates. The plain form is borderless; the full one (withShadow) also
    // has the platform's shadow and a clear, non-opaque background.
    explicit CustomWindow(const QRect &contentRect, QWidget *parent = nullptr);
    CustomWindow(const QRect &contentRect, bool withShadow, QWidget *parent = nullptr);
    ~CustomWindow() override;

    void beginFakeMenu();
    void endFakeMenu();
    bool isInFakeMenu() const { return monitoring_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void windowDidResignKey();
    bool belongsHere(QObject *target) const;

    bool monitoring_ = false;
    QPointer<QWindow> focusWindow_;
    QMetaObject::Connection focusConnection_;
};
