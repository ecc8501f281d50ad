/*
 * Creates both scrollers as children of the area and installs them; a null area is ignored.
 */
#include "MyScroller.h"

#include <QAbstractScrollArea>

void MyScroller::installOn(QAbstractScrollArea *area)
{
    if (!area)
        return;
    area->setVerticalScrollBar(new MyScroller(Qt::Vertical, area));
    area->setHorizontalScrollBar(new MyScroller(Qt::Horizontal, area));
}
