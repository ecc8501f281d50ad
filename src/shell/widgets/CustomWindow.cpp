#include "CustomWindow.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace {

Qt::WindowFlags menuLikeFlags()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
}

} // namespace

CustomWindow::CustomWindow(const QRect &contentRect, QWidget *parent)
    : QWidget(parent, menuLikeFlags() | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(contentRect);
}

CustomWindow::CustomWindow(const QRect &contentRect, bool withShadow, QWidget *parent)
    : QWidget(parent, menuLikeFlags() | (withShadow ? Qt::WindowFlags() : Qt::NoDropShadowWindowHint))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(contentRect);
}

CustomWindow::~CustomWindow()
{
    if (monitoring_) {
        qApp->removeEventFilter(this);
        QObject::disconnect(focusConnection_);
    }
}

void CustomWindow::beginFakeMenu()
{
    if (monitoring_)
        return;
    monitoring_ = true;
    qApp->installEventFilter(this);
    // The focus window at the start is remembered so that a change counts as a loss only if some
    // window had the focus; going from none to one is just recorded.
    focusWindow_ = QGuiApplication::focusWindow();
    focusConnection_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *now) {
        const bool resigned = !focusWindow_.isNull();
        focusWindow_ = now;
        if (resigned)
            windowDidResignKey();
    });
    show();
    raise();
}

void CustomWindow::endFakeMenu()
{
    if (!monitoring_)
        return;
    // Cleared before close(), so a call that comes back here while the window closes returns at
    // once.
    monitoring_ = false;
    qApp->removeEventFilter(this);
    QObject::disconnect(focusConnection_);
    close();
}

void CustomWindow::windowDidResignKey()
{
    endFakeMenu();
}

bool CustomWindow::belongsHere(QObject *target) const
{
    if (target->isWidgetType())
        return static_cast<QWidget *>(target)->window() == this;
    if (auto *window = qobject_cast<QWindow *>(target))
        return window == windowHandle();
    // Objects that are neither widgets nor windows count as inside: their presses are swallowed
    // but leave the menu up.
    return true;
}

bool CustomWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    // Every press is taken while the menu is up; one meant for another window also ends it.
    if (!belongsHere(watched))
        endFakeMenu();
    return true;
}
