/*
 * Connects the list on screen to the transfer list controller: menu actions, row buttons, keys and
 * drops become calls on list_, and the two signals of list_ bring changes back to the rows. The
 * view keeps no rows or selection of its own here; the overrides read both from list_. Operations
 * on chosen rows work on the selection stored in list_, so that has to be set before they are
 * called. The event filter serves the table and also the controller's empty page.
 */
#include "TransferListView.h"

#include "DownloadNode.h"
#include "DownloadedItemRowLook.h"
#include "DownloadedItemViewCtrl.h"
#include "FileOperations.h"
#include "Localizer.h"
#include "TransferDataItem.h"
#include "TransferManagerViewCtrl.h"
#include "ZQCustomTableView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {

// Null for a null node and for a node whose data is not a transfer record; callers check or pass
// it to methods that accept null.
std::shared_ptr<TransferDataItem> rowOf(const std::shared_ptr<DownloadNode> &node)
{
    return node ? std::dynamic_pointer_cast<TransferDataItem>(node->downloadData()) : nullptr;
}

// Links to remote files are left out, so a drop of web addresses alone gives an empty list and is
// refused.
QStringList localFiles(const QMimeData *mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            paths << QFileInfo(url.toLocalFile()).absoluteFilePath();
    }
    return paths;
}

// Drops are refused while a modal window is up, or when no dropped file is of a kind the list takes.
bool acceptsDrop(const QMimeData *mime, const QWidget *page)
{
    // A page that itself sits in the modal window still takes drops.
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != page->window())
        return false;
    return !TransferManagerViewCtrl::acceptedDropPaths(localFiles(mime)).isEmpty();
}

} // namespace

TransferListView::TransferListView(TransferManagerViewCtrl &list, QWidget *parent)
    : FinishedListView(4, Localizer::string(QStringLiteral("Files to transfer")), parent)
    , list_(list)
{
    setObjectName(QStringLiteral("TransferListView"));
    // The strip of a transfer row offers Delete only; the drawn rows leave the same room for it.
    liveRow_->setFixedActionLayout(DownloadedItemRowLook::ActionLayout::Converter);
    stamp_->setFixedActionLayout(DownloadedItemRowLook::ActionLayout::Converter);

    // Each action on selected rows calls syncSelection first, because the list works on its stored
    // selection. Remove All takes the whole list and needs no such step.
    addMenuAction(QStringLiteral("Transfer"), [this] {
        syncSelection();
        list_.transferSeleteItem();
    });
    addMenuAction(QStringLiteral("Play"), [this] {
        syncSelection();
        list_.playVideo();
    });
    menu_->addSeparator();
    addMenuAction(QStringLiteral("Remove"), [this] {
        syncSelection();
        list_.deleteItem();
    });
    addMenuAction(QStringLiteral("Remove All"), [this] { list_.deleteAll(); });
    menu_->addSeparator();
    addMenuAction(QStringLiteral("Open File Location"), [this] {
        syncSelection();
        list_.locateFile();
    });

    table_->setAcceptDrops(true);
    table_->viewport()->setAcceptDrops(true);
    // DropOnly lets files come in while rows cannot be dragged out.
    table_->setDragDropMode(QAbstractItemView::DropOnly);

    connect(&list_, &TransferManagerViewCtrl::listRefreshed, this, [this] { refreshed(); });
    connect(&list_, &TransferManagerViewCtrl::entryChanged, this, [this](const Node &node) { entryChanged(node); });
    finishSetUp();
}

void TransferListView::setIsTaskNeedCancle(bool on)
{
    stamp_->setIsTaskNeedCancle(on);
    liveRow_->setIsTaskNeedCancle(on);
    // Rows already painted show the earlier setting until the viewport is painted again.
    table_->viewport()->update();
}

const QList<FinishedListView::Node> &TransferListView::shownNodes() const
{
    return list_.displayItemArray();
}

QList<int> TransferListView::listSelection() const
{
    return list_.selectedRows();
}

void TransferListView::setListSelection(const QList<int> &rows)
{
    list_.selectRows(rows);
}

qint64 TransferListView::listPlayingIndex() const
{
    return list_.playingIndex();
}

bool TransferListView::isListEmpty() const
{
    return list_.displayItemArray().isEmpty();
}

void TransferListView::revealPath(const QString &path)
{
    if (QFileInfo::exists(path))
        FileOperations::revealInFileManager({path});
}

void TransferListView::setListSearchText(const QString &)
{
    // The transfer list has no search field.
}

void TransferListView::validateMenu()
{
    syncSelection();
    const QMap<QString, bool> enabled = list_.validateMenu();
    for (auto it = enabled.cbegin(); it != enabled.cend(); ++it) {
        // The keys are the untranslated titles given to addMenuAction; a key without an action is
        // passed over.
        if (QAction *action = menuAction(it.key()))
            action->setEnabled(it.value());
    }
}

void TransferListView::playWillStart(DownloadedItemViewCtrl &, const Node &node)
{
    list_.playWillStart(node);
}

void TransferListView::downloadedItemWillDelete(DownloadedItemViewCtrl &, const Node &node)
{
    // The row button names a node, while deleteItem works on the selection, so the node's position
    // becomes the whole selection first. A node that has left the list is ignored.
    const qsizetype row = list_.displayItemArray().indexOf(node);
    if (row < 0)
        return;
    list_.selectRows({int(row)});
    list_.deleteItem();
}

void TransferListView::downloadedItemStartTransfer(DownloadedItemViewCtrl &, const Node &node)
{
    // Serves the first transfer as well as a retry: retryTransfer resets only rows that have
    // failed or been converted.
    if (const auto row = rowOf(node))
        list_.retryTransfer(row);
}

void TransferListView::taskItemWillDelete(DownloadedItemViewCtrl &, const Node &node)
{
    list_.cancelTransfer(rowOf(node));
}

void TransferListView::tableViewWillDeleteRowsAtIndexes(ZQCustomTableView *, const QList<int> &rows)
{
    list_.selectRows(rows);
    list_.deleteItem();
}

void TransferListView::tableViewDoubleClickRow(ZQCustomTableView *, int row)
{
    if (row >= 0 && row < list_.displayItemArray().size())
        list_.playWillStart(list_.displayItemArray().at(row));
}

bool TransferListView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast fits both events.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (acceptsDrop(drag->mimeData(), this)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // Returning true ends the event here; otherwise the table's own drag handling could change
        // the answer just given.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Checked again on the drop, since a modal window may have opened after the last move.
        if (!acceptsDrop(drop->mimeData(), this)) {
            drop->ignore();
            return true;
        }
        // The copy action tells the source application to keep its files.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        list_.importDroppedFiles(localFiles(drop->mimeData()));
        return true;
    }
    default:
        break;
    }
    return FinishedListView::eventFilter(watched, event);
}
