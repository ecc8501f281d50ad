#pragma once

#include "IM_ImageItemCtrl.h"

#include <QList>
#include <QString>

// Output titles without clashes for the converter's images: an output never overwrites its source, an
// existing file or another image's output of the same batch.
class ImageOutputNaming
{
public:
    // The title without a trailing counter: "photo(12)" -> "photo"; "(3)" and "photo(1a)" stay whole.
    static QString baseTitle(const QString &title);
    // folder/title.ext
    static QString outputPath(const QString &folder, const QString &title, const QString &ext);
    // Whether another item of the list than item has that output title.
    static bool existsOutputFileTitle(const QString &title, const QList<IM_ImageItemCtrlPtr> &items,
                                      const IM_ImageItemCtrl *item);
    // Gives item its output title and destination path in folder with ext: "_converted" is added when the
    // output would be its own source; then a counter "(n)" is added while the name is taken.
    static void autoRenameMediaItemView(IM_ImageItemCtrl &item, const QList<IM_ImageItemCtrlPtr> &allItems,
                                        const QString &folder, const QString &ext);
    // The same for every item, in order.
    static void autoRenameAllItem(const QList<IM_ImageItemCtrlPtr> &items, const QList<IM_ImageItemCtrlPtr> &allItems,
                                  const QString &folder, const QString &ext);
};
