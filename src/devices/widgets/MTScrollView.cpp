/*
 * Keeps the clip grid in step with its viewport: a change of the vertical scroll bar calls
 * updataCells and a resize calls relayout.
 */
#include "MTScrollView.h"

#include "MTMediaBrowserView.h"
#include "MyScroller.h"

#include <QScrollBar>

MTScrollView::MTScrollView(QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    MyScroller::installOn(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (MTMediaBrowserView *grid = mediaBrowserView())
            grid->updataCells();
    });
}

void MTScrollView::setMediaBrowserView(MTMediaBrowserView *grid)
{
    setWidget(grid);
}

MTMediaBrowserView *MTScrollView::mediaBrowserView() const
{
    // Null when there is no content or it is another kind of widget, so callers check it before
    // use.
    return qobject_cast<MTMediaBrowserView *>(widget());
}

void MTScrollView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (MTMediaBrowserView *grid = mediaBrowserView())
        grid->relayout();
}
