/*
 * Judges file drags over a widget and hands the dropped local paths to a delegate. Only the drag's
 * entry is tested against folders and extensions; the drop forwards the whole list, so the
 * delegate picks out what it can use.
 */
#include "DragView.h"

#include "IM_Logger.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

QStringList pathsOf(const QMimeData *mime)
{
    QStringList paths;
    if (!mime)
        return paths;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

DragView::DragView(QWidget *parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
}

void DragView::setSupportFileType(const QStringList &extensions)
{
    fileType_ << extensions;
}

bool DragView::acceptsPaths(const QStringList &paths, const QStringList &extensions, bool supportFolder)
{
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            if (supportFolder)
                return true;
            // An unsupported folder does not settle the matter, as a later path may still match.
            continue;
        }
        // suffix() is the part after the last dot, so "A.tar.GZ" is looked up as "gz".
        if (extensions.contains(info.suffix().toLower()))
            return true;
    }
    return false;
}

void DragView::dragEnterEvent(QDragEnterEvent *event)
{
    IM_Logger::debug(QStringLiteral("Dragging Entered......"));
    if (acceptsPaths(pathsOf(event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DragView::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    if (delegate_)
        delegate_->dragViewDidDragEnd(this, pathsOf(event->mimeData()));
}
