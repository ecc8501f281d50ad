#pragma once

#include "ZQMediaNode.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The texts of the device import window and of its adding dialog, built from the media rows and the
// loader's answers.
namespace DeviceMediaTexts {

// The nodes whose tick is set, in row order.
QList<ZQMediaNodePtr> selectedNodes(const QList<ZQMediaNodePtr> &nodes);
// The size text of the nodes' summed sizes.
QString sizeStringOfMediaItems(const QList<ZQMediaNodePtr> &nodes);
// The import window's status line: "2 of 5 item(s), 2.0 MB" with a selection, "5 items, 5.0 MB"
// without one, and nothing for an empty source. Rows outside the list are not counted.
QString selectionStatusText(const QList<ZQMediaNodePtr> &nodes, const QList<int> &selectedRows);
// "Adding Files(1/3): clip.mp4" for the file being copied (index from 0).
QString addingTitle(int index, int count, const QString &devicePath);
// The list of files the loader refused: the count, then the names of the first three (a path's file
// name, a map's "name", else its "FileNameID"; other entries show nothing), and a "......" line when
// there are three or more.
QString loadFailureText(const QVariantList &failed);
// One usage label per refused file named by a path or by a map's non-empty "name".
QStringList failedFileLabels(const QVariantList &failed, const QString &loadType, const QStringList &audioList);

} // namespace DeviceMediaTexts
