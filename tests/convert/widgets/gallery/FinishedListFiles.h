#pragma once

// Converted lists written straight to "ConverterFinishItem.plist", for the tests, the gallery and the
// benchmark of the list's view; and a temporary home for the programs that run outside the test main.

#include "ConverteredViewCtrl.h"
#include "DownloadedItem.h"
#include "KeyedArchiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <memory>

namespace FinishedListFiles {

// Points HOME and the XDG folders into dir, so that nothing of the user's own home is touched.
inline void useHome(const QString &dir)
{
    for (const char *var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString folder = qstrcmp(var, "HOME") == 0 ? dir : QDir(dir).filePath(QString::fromLatin1(var).toLower());
        QDir().mkpath(folder);
        qputenv(var, QFile::encodeName(folder));
    }
}

// The list file holding these records, newest first; false when it could not be written.
inline bool writeList(const QList<std::shared_ptr<DownloadedItem>> &records)
{
    DownloadedItem::registerArchiveClasses();
    QVariantList list;
    for (const auto &record : records)
        list << keyedObjectVariant(record);
    const auto data = KeyedArchiver::archivedData(QVariant(list));
    const QString path = ConverteredViewCtrl::finishedPlistPath();
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    return data && out.open(QIODevice::WriteOnly) && out.write(*data) == data->size();
}

} // namespace FinishedListFiles
