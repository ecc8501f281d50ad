/*
 * Ties a record to the row that shows it and arranges nodes into playlist groups. A change arrives
 * through the two observer methods on whichever thread reports it, moves to the main thread when
 * needed, and ends in showState() or showProgress(), which hand the record to the row if one is
 * set. Grouping is separate from this: adding a child orders the list and sets the link back to
 * the group, and removing it clears that link.
 */
#include "DownloadNode.h"

#include "DownloadNodeRow.h"
#include "DownloadedItem.h"
#include "IM_Logger.h"
#include "MainThread.h"

#include <QVariant>

#include <algorithm>

std::shared_ptr<DownloadNode> DownloadNode::create(std::shared_ptr<QObject> data)
{
    return create(std::move(data), QString(), QString());
}

std::shared_ptr<DownloadNode> DownloadNode::create(std::shared_ptr<QObject> data, const QString &playlistName,
                                                   const QString &playlistID)
{
    // The constructor is private, so std::make_shared cannot reach it. Shared ownership from here
    // on is what makes weak_from_this() work in the methods below.
    return std::shared_ptr<DownloadNode>(new DownloadNode(std::move(data), playlistName, playlistID));
}

DownloadNode::DownloadNode(std::shared_ptr<QObject> data, const QString &playlistName, const QString &playlistID)
    : m_downloadData(std::move(data))
    , m_playlistID(playlistID)
    , m_playlistName(playlistName)
{
}

DownloadNode::~DownloadNode()
{
    // Records keep their observers as raw pointers, so the node has to take itself off before it
    // goes. For a node that never registered this does nothing.
    if (std::shared_ptr<DownloadedItem> item = downloadItem())
        item->removeDelegate(this);
}

std::shared_ptr<DownloadedItem> DownloadNode::downloadItem() const
{
    return std::dynamic_pointer_cast<DownloadedItem>(m_downloadData);
}

void DownloadNode::addChildrenNode(const std::shared_ptr<DownloadNode> &node)
{
    if (!node)
        return;
    m_childrenNode.append(node);
    if (m_childrenNode.size() >= 2) {
        if (node->downloadItem()) {
            // The sort is stable, so children with equal positions keep their order, and a child
            // without a DownloadedItem counts as 0. With 2 and 5 present, adding 3 gives 2, 3, 5.
            std::stable_sort(m_childrenNode.begin(), m_childrenNode.end(), [](const auto &a, const auto &b) {
                const auto index = [](const DownloadNode &n) {
                    const std::shared_ptr<DownloadedItem> item = n.downloadItem();
                    return item ? item->playlistIndex() : 0;
                };
                return index(*a) < index(*b);
            });
        } else if (node->m_downloadData) {
            std::stable_sort(m_childrenNode.begin(), m_childrenNode.end(), [](const auto &a, const auto &b) {
                const auto index = [](const DownloadNode &n) {
                    // A property that is not there reads as 0, the same as a node without data.
                    return n.m_downloadData ? n.m_downloadData->property("indexInPlaylist").toLongLong() : 0;
                };
                return index(*a) < index(*b);
            });
        }
    }
    node->m_parentNode = weak_from_this();
}

void DownloadNode::removeChildrenNode(const std::shared_ptr<DownloadNode> &node)
{
    if (!node)
        return;
    // Cleared without a look at whether the node is in this list, so call this on the group that
    // holds it.
    node->m_parentNode.reset();
    m_childrenNode.removeAll(node);
}

void DownloadNode::taskDidChangeState(DownloadedItem &item)
{
    if (isMainThread()) {
        showState(item);
        return;
    }
    // Both the node and the record may be gone by the time the main thread gets to it.
    dispatchOnMainThread([node = weak_from_this(), record = item.weak_from_this()] {
        std::shared_ptr<DownloadNode> self = node.lock();
        std::shared_ptr<FileInfoItem> item = record.lock();
        if (self && item)
            self->showState(static_cast<DownloadedItem &>(*item));
    });
}

void DownloadNode::taskDidChangeProgress(DownloadedItem &item, int percent)
{
    // percent goes only into the log line. The row is given the record itself, which after a
    // change of thread may already have moved on.
    if (isMainThread()) {
        IM_Logger::info(QStringLiteral("%1---%2").arg(item.filePath()).arg(percent));
        showProgress(item);
        return;
    }
    dispatchOnMainThread([node = weak_from_this(), record = item.weak_from_this()] {
        std::shared_ptr<DownloadNode> self = node.lock();
        std::shared_ptr<FileInfoItem> item = record.lock();
        if (self && item)
            self->showProgress(static_cast<DownloadedItem &>(*item));
    });
}

void DownloadNode::showState(DownloadedItem &item)
{
    // Keep the row alive while it redraws, even if it detaches itself meanwhile.
    if (std::shared_ptr<DownloadNodeRow> row = m_downloadViewCtrl)
        row->displayViewCtroller(item);
}

void DownloadNode::showProgress(DownloadedItem &item)
{
    if (std::shared_ptr<DownloadNodeRow> row = m_downloadViewCtrl)
        row->taskProgressChanged(item);
}
