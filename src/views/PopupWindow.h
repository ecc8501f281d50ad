#pragma once

#include <QWidget>

// A borderless window that behaves like a menu while shown: it takes the focus, and a click or a key
// press meant for any other window, or the window losing activation, closes it (that event is
// dropped). Scroll-wheel events are dropped while it is shown, over the window too.
class PopupWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PopupWindow(QWidget *parent = nullptr);
    ~PopupWindow() override;

    // Shows the window in front, focused, and starts watching the application's input.
    void beginFakeMenu();
    // Stops watching and closes the window.
    void endFakeMenu();
    bool isMenuRunning() const { return running_; }

Q_SIGNALS:
    void menuEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool running_ = false;
};
