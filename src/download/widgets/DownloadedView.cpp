#include "DownloadedView.h"

#include "ContextMenuSource.h"

#include <QContextMenuEvent>
#include <QMenu>

DownloadedView::DownloadedView(QWidget *parent)
    : QWidget(parent)
{
}

void DownloadedView::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted either way: the windows above must not offer a menu of their own.
    event->accept();
    auto *source = dynamic_cast<ContextMenuSource *>(parentWidget());
    if (!source)
        return;
    if (QMenu *menu = source->menuForEvent(event->globalPos()))
        menu->popup(event->globalPos());
}
