/*
 * Accepts each press, so it does not travel on to the parent, then tells the delegate if one is
 * set.
 */
#include "MouseActionTextField.h"

#include <QMouseEvent>

MouseActionTextField::MouseActionTextField(QWidget *parent)
    : QLabel(parent)
{
}

void MouseActionTextField::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (delegate_)
        delegate_->mouseDownAction(this);
}
