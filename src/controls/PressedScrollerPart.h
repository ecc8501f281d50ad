#pragma once

#include <QStyle>

class QMouseEvent;
class QScrollBar;

// Which arrow of a scroll bar is held down: set by a press on it, cleared by the release, so that the
// bar can show the arrow's pressed image meanwhile.
class PressedScrollerPart
{
public:
    void press(const QScrollBar &bar, const QMouseEvent &event);
    void release() { part_ = QStyle::SC_None; }
    QStyle::SubControl part() const { return part_; }

private:
    QStyle::SubControl part_ = QStyle::SC_None;
};
