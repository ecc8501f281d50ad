#pragma once

#include <QDateTime>
#include <QString>

class DownloadNode;

// What a row of the finished-download library shows for a node, summed over the playlist for the
// playlist's header row (a node with isPlaylistNode). A node that wraps no DownloadedItem gives empty
// values.
namespace DownloadedUI {

// The record's date; for a header row the earliest date among the records of its group's shown
// children, its own included.
QDateTime addDate(const DownloadNode &node);
QDateTime getFirstAddData(const DownloadNode &node);
// The record's file name; for a header row the playlist name followed directly by that name.
QString fileName(const DownloadNode &node);
// The record's duration in whole seconds; for a header row the sum over the group's shown children.
qint64 time(const DownloadNode &node);
qint64 getAllChildrenTime(const DownloadNode &node);
// The record's size; for any node of a playlist the total of the group's shown children.
qint64 videoSize(const DownloadNode &node);
qint64 geChildrenFilesize(const DownloadNode &node);

QString filePath(const DownloadNode &node);
QString pageURL(const DownloadNode &node);
qint32 downloadID(const DownloadNode &node);
QString fileSuffix(const DownloadNode &node);
qint32 resolution(const DownloadNode &node);
// The host of the page address; empty when there is none.
QString hostURL(const DownloadNode &node);

} // namespace DownloadedUI
