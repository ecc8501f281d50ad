#pragma once

#include <QPoint>

class QMenu;

// Something that offers a context menu for a point (a list controller for its rows). The menu stays
// owned by the source.
class ContextMenuSource
{
public:
    virtual ~ContextMenuSource() = default;
    // The menu for a right click at globalPos, or null for none.
    virtual QMenu *menuForEvent(const QPoint &globalPos) = 0;
};
