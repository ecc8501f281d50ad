#pragma once

#include "BackgroundView.h"

#include <QMouseEvent>

// The background view that swallows every mouse event, so nothing behind it gets them.
class EventBlockBackgroundView : public BackgroundView
{
    Q_OBJECT
public:
    using BackgroundView::BackgroundView;

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
};
