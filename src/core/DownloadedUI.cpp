/*
 * Reads the values shown for one library node, changing nothing and keeping no state. Single
 * values come from the node's own item, and a node without one yields an empty, zero or invalid
 * value. Group values go from the node up to its parent and then over the parent's shown children.
 * Dates and durations take that path for a header row, sizes for a node whose playlist name is
 * set.
 */
#include "DownloadedUI.h"

#include "DownloadNode.h"
#include "DownloadedItem.h"

#include <QUrl>

#include <cmath>
#include <limits>

namespace {

// The shown children of the node's group; the node alone when it has no group.
QList<std::shared_ptr<DownloadNode>> groupMembers(const DownloadNode &node, bool *hasGroup)
{
    const std::shared_ptr<DownloadNode> parent = node.parentNode();
    *hasGroup = bool(parent);
    // With no parent the list is empty rather than holding the node, so callers cover a lone node
    // through hasGroup or its own item.
    return parent ? parent->displayNodeArray() : QList<std::shared_ptr<DownloadNode>>();
}

// Drops the fraction toward zero (3.9 gives 3, -3.9 gives -3) and clamps to the qint64 range,
// because casting a double outside that range is undefined. NaN and infinity count as 0.
qint64 truncatedSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    // The largest qint64, 2^63 - 1, has no exact double and rounds up to 2^63, so the test must be
    // >=; with > the value 2^63 would reach the cast.
    if (seconds >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (seconds <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(seconds);
}

} // namespace

namespace DownloadedUI {

QDateTime addDate(const DownloadNode &node)
{
    if (node.isPlaylistNode())
        return getFirstAddData(node);
    const std::shared_ptr<DownloadedItem> item = node.downloadItem();
    return item ? item->addDate() : QDateTime();
}

QDateTime getFirstAddData(const DownloadNode &node)
{
    const std::shared_ptr<DownloadedItem> own = node.downloadItem();
    // The node's own date is the starting point, so it counts even when the node is not among the
    // shown children, and it is the whole result without a group.
    QDateTime first = own ? own->addDate() : QDateTime();
    bool hasGroup = false;
    for (const auto &member : groupMembers(node, &hasGroup)) {
        const std::shared_ptr<DownloadedItem> item = member ? member->downloadItem() : nullptr;
        if (!item || !item->addDate().isValid())
            continue;
        if (!first.isValid() || item->addDate() < first)
            first = item->addDate();
    }
    return first;
}

QString fileName(const DownloadNode &node)
{
    const std::shared_ptr<DownloadedItem> item = node.downloadItem();
    const QString name = item ? item->fileName() : QString();
    return node.isPlaylistNode() ? node.playlistName() + name : name;
}

qint64 time(const DownloadNode &node)
{
    if (node.isPlaylistNode())
        return getAllChildrenTime(node);
    const std::shared_ptr<DownloadedItem> item = node.downloadItem();
    return item ? truncatedSeconds(item->time()) : 0;
}

qint64 getAllChildrenTime(const DownloadNode &node)
{
    bool hasGroup = false;
    const auto members = groupMembers(node, &hasGroup);
    if (!hasGroup) {
        const std::shared_ptr<DownloadedItem> item = node.downloadItem();
        return item ? truncatedSeconds(item->time()) : 0;
    }
    qint64 total = 0;
    for (const auto &member : members) {
        const std::shared_ptr<DownloadedItem> item = member ? member->downloadItem() : nullptr;
        // The fraction is dropped after each addition, not once at the end: two records of 1.6
        // seconds give 1, then 2.6 cut to 2.
        if (item)
            total = truncatedSeconds(double(total) + item->time());
    }
    return total;
}

qint64 videoSize(const DownloadNode &node)
{
    // Tests the playlist name, not isPlaylistNode as time() does, so an ordinary member of a named
    // playlist also reports the group's total.
    if (!node.playlistName().isEmpty())
        return geChildrenFilesize(node);
    const std::shared_ptr<DownloadedItem> item = node.downloadItem();
    return item ? item->videoSize() : 0;
}

qint64 geChildrenFilesize(const DownloadNode &node)
{
    bool hasGroup = false;
    const auto members = groupMembers(node, &hasGroup);
    if (!hasGroup) {
        const std::shared_ptr<DownloadedItem> item = node.downloadItem();
        return item ? item->videoSize() : 0;
    }
    qint64 total = 0;
    for (const auto &member : members) {
        const std::shared_ptr<DownloadedItem> item = member ? member->downloadItem() : nullptr;
        if (item)
            total += item->videoSize();
    }
    return total;
}

QString filePath(const DownloadNode &node)
{
    const std::shared_ptr<DownloadedItem> item = node.downloadItem();
    return item ? item->filePath() : QString();
}

QString pageURL(const DownloadNode &node)
{
    const std::shared_ptr<DownloadedItem> item = node.downloadItem();
    return item ? item->pageURL() : QString();
}

qint32 downloadID(const DownloadNode &node)
{
    const std::shared_ptr<DownloadedItem> item = node.downloadItem();
    return item ? item->downloadID() : 0;
}

QString fileSuffix(const DownloadNode &node)
{
    const std::shared_ptr<DownloadedItem> item = node.downloadItem();
    return item ? item->fileSuffix() : QString();
}

qint32 resolution(const DownloadNode &node)
{
    const std::shared_ptr<DownloadedItem> item = node.downloadItem();
    return item ? item->resolution() : 0;
}

QString hostURL(const DownloadNode &node)
{
    const QString page = pageURL(node);
    if (page.isEmpty())
        return {};
    // StrictMode makes malformed text invalid instead of repairing it, and an invalid address
    // gives an empty host.
    const QUrl url(page, QUrl::StrictMode);
    return url.isValid() ? url.host() : QString();
}

} // namespace DownloadedUI
