/*
 * Reparents a view into a top-level window and sizes that window to it once.
 */
#include "NSWindowEx.h"

NSWindowEx::NSWindowEx(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
}

void NSWindowEx::setViewController(QWidget *view)
{
    if (view_ == view)
        return;
    if (view_)
        view_->deleteLater();
    view_ = view;
    adjustFrameToFitContentView(view);
}

void NSWindowEx::adjustFrameToFitContentView(QWidget *view)
{
    if (!view)
        return;
    const QSize size = view->size();
    view->setParent(this);
    view->move(0, 0);
    // Changing the parent hides a widget, so it is shown again.
    view->show();
    resize(size);
}
