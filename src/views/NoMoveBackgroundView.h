#pragma once

#include "BackgroundView.h"

// The background view for areas where a press must never move the window (Qt windows are not moved
// by their background anyway; the class keeps the layouts' distinction).
class NoMoveBackgroundView : public BackgroundView
{
    Q_OBJECT
public:
    using BackgroundView::BackgroundView;
    bool mouseDownCanMoveWindow() const { return false; }
};
