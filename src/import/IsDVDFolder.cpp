/*
 * Recognises a DVD folder by its directory listing alone, looking in the path itself first and
 * then in its VIDEO_TS sub-folder; no file is opened.
 */
#include "IsDVDFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool holdsVideoTSInfo(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    // Hidden and system entries count towards the size too.
    const QStringList entries
        = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return entries.size() > 2 && entries.contains(QStringLiteral("VIDEO_TS.IFO"));
}

} // namespace

bool IsDVDFolder(const QString &path)
{
    return holdsVideoTSInfo(path)
        || (!path.isEmpty() && holdsVideoTSInfo(QDir(path).filePath(QStringLiteral("VIDEO_TS"))));
}
