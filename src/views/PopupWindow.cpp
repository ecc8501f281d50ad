/*
 * Imitates a menu by filtering the whole application's events between beginFakeMenu and
 * endFakeMenu, with running_ telling whether the filter is installed.
 */
#include "PopupWindow.h"

#include <QApplication>
#include <QEvent>

PopupWindow::PopupWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

PopupWindow::~PopupWindow()
{
    if (running_)
        qApp->removeEventFilter(this);
}

void PopupWindow::beginFakeMenu()
{
    if (!running_) {
        qApp->installEventFilter(this);
        running_ = true;
    }
    show();
    raise();
    activateWindow();
}

void PopupWindow::endFakeMenu()
{
    // The filter and the flag go before close(), because closing can change the activation and
    // changeEvent would otherwise end the menu a second time. menuEnded is sent even if the menu
    // was not running.
    if (running_) {
        qApp->removeEventFilter(this);
        running_ = false;
    }
    close();
    Q_EMIT menuEnded();
}

bool PopupWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::KeyPress: {
        // Events reach the window system's window first and then the widget; judge them at the widget.
        auto *widget = qobject_cast<QWidget *>(watched);
        // Presses inside the popup and its child widgets pass through, so its controls keep
        // working.
        if (!widget || widget->window() == this)
            return false;
        endFakeMenu();
        return true;
    }
    default:
        return false;
    }
}

void PopupWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && running_ && !isActiveWindow() && isVisible())
        endFakeMenu();
    QWidget::changeEvent(event);
}
