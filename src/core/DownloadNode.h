#pragma once

#include "DownloadedItemDelegate.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class DownloadNodeRow;

// One entry of a list of finished or running media: it wraps one record (a DownloadedItem, a running
// download task or a transfer item, each a QObject) and the row controller that shows it. A node
// without data is the group of a playlist: it holds its children sorted by playlist position.
//
// Nodes are made by create() and shared; a group keeps its children, a child refers to its group
// without keeping it. A node lives on the main thread. As an observer of its DownloadedItem it passes
// the record's changes to its row on the main thread.
class DownloadNode : public DownloadedItemDelegate, public std::enable_shared_from_this<DownloadNode>
{
public:
    static std::shared_ptr<DownloadNode> create(std::shared_ptr<QObject> data);
    // With null data the node is the group of the playlist.
    static std::shared_ptr<DownloadNode> create(std::shared_ptr<QObject> data, const QString &playlistName,
                                                const QString &playlistID);
    ~DownloadNode() override;
    DownloadNode(const DownloadNode &) = delete;
    DownloadNode &operator=(const DownloadNode &) = delete;

    // The wrapped record, whatever it is.
    std::shared_ptr<QObject> downloadData() const { return m_downloadData; }
    // The record as a DownloadedItem; null when the node wraps something else.
    std::shared_ptr<DownloadedItem> downloadItem() const;
    // The record as the running download task or the transfer item it is.
    std::shared_ptr<QObject> mediaDownloadTask() const { return m_downloadData; }
    std::shared_ptr<QObject> transferDataItem() const { return m_downloadData; }

    std::shared_ptr<DownloadNodeRow> downloadViewCtrl() const { return m_downloadViewCtrl; }
    std::shared_ptr<DownloadNodeRow> downloadingItemViewCtr() const { return m_downloadViewCtrl; }
    std::shared_ptr<DownloadNodeRow> downloadedItemViewCtr() const { return m_downloadViewCtrl; }
    void setDownloadViewCtrl(std::shared_ptr<DownloadNodeRow> row) { m_downloadViewCtrl = std::move(row); }

    QString playlistID() const { return m_playlistID; }
    void setPlaylistID(const QString &id) { m_playlistID = id; }
    QString playlistName() const { return m_playlistName; }
    void setPlaylistName(const QString &name) { m_playlistName = name; }

    QList<std::shared_ptr<DownloadNode>> childrenNode() const { return m_childrenNode; }
    void setChildrenNode(const QList<std::shared_ptr<DownloadNode>> &children) { m_childrenNode = children; }
    // The children now shown.
    QList<std::shared_ptr<DownloadNode>> displayNodeArray() const { return m_displayNodeArray; }
    void setDisplayNodeArray(const QList<std::shared_ptr<DownloadNode>> &nodes) { m_displayNodeArray = nodes; }
    std::shared_ptr<DownloadNode> parentNode() const { return m_parentNode.lock(); }
    void setParentNode(const std::shared_ptr<DownloadNode> &parent) { m_parentNode = parent; }

    // The group is expanded.
    bool isExtend() const { return m_isExtend; }
    void setIsExtend(bool on) { m_isExtend = on; }
    // This node is the header row of its playlist group.
    bool isPlaylistNode() const { return m_isPlaylistNode; }
    void setIsPlaylistNode(bool on) { m_isPlaylistNode = on; }

    // Appends the child (null is ignored) and makes this node its parent. From the second child on,
    // the children are sorted by playlist position: a DownloadedItem's playlistIndex when the new
    // child wraps one, else the "indexInPlaylist" property of what it wraps; a new child without data
    // leaves the order as it is.
    void addChildrenNode(const std::shared_ptr<DownloadNode> &node);
    // Removes the child and clears its parent; the shown children are not touched.
    void removeChildrenNode(const std::shared_ptr<DownloadNode> &node);

    // Observer of the record: redraws or updates the row, on the main thread (called from another
    // thread, the work moves there).
    void taskDidChangeState(DownloadedItem &item) override;
    void taskDidChangeProgress(DownloadedItem &item, int percent) override;

private:
    DownloadNode(std::shared_ptr<QObject> data, const QString &playlistName, const QString &playlistID);
    void showState(DownloadedItem &item);
    void showProgress(DownloadedItem &item);

    std::shared_ptr<QObject> m_downloadData;
    std::shared_ptr<DownloadNodeRow> m_downloadViewCtrl;
    QString m_playlistID;
    QString m_playlistName;
    QList<std::shared_ptr<DownloadNode>> m_childrenNode;
    QList<std::shared_ptr<DownloadNode>> m_displayNodeArray;
    std::weak_ptr<DownloadNode> m_parentNode;
    bool m_isExtend = false;
    bool m_isPlaylistNode = false;
};
