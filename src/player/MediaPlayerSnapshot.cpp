/*
 * Picks a free file path for a snapshot through Qt's file queries, holding no state. The path is
 * built in steps: a folder is resolved, made if needed, then joined with the video's base name and
 * a counter until an unused name turns up. An empty string is the failure result that callers must
 * test for.
 */
#include "MediaPlayerSnapshot.h"

#include "CommonFunUI.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString MediaPlayerSnapshot::defaultFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QFileInfo parent(pictures);
    // canonicalFilePath returns an empty string for a path that does not exist, so existence is
    // checked first and the plain path kept otherwise.
    const QString folder
        = QDir(parent.exists() ? parent.canonicalFilePath() : pictures)
              .filePath(QStringLiteral("%1 %2").arg(QStringLiteral("Pelliqo"), QStringLiteral("Vantiqa")));
    const QFileInfo info(folder);
    return info.exists() ? info.canonicalFilePath() : folder;
}

QString MediaPlayerSnapshot::resolvedFolder()
{
    const QString remembered = CommonFunUI::dirForPreferencesKey(snapFolderKey());
    if (!remembered.isEmpty()) {
        const QFileInfo info(remembered);
        if (info.isDir() && info.isWritable())
            return remembered;
    }
    return defaultFolder();
}

QString MediaPlayerSnapshot::addSlashReturn(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("/");
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString MediaPlayerSnapshot::getSnapshotName(const QString &folder, const QString &videoName, const QString &suffix,
                                             const std::function<bool(const QString &)> &exists)
{
    const QString name = videoName.isEmpty() ? QStringLiteral("snapshot") : videoName;
    const QString prefix = addSlashReturn(folder) + name + QLatin1Char('_');
    for (int n = 0; n <= 99999; ++n) {
        const QString candidate = prefix + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')) + suffix;
        if (!(exists ? exists(candidate) : QFileInfo::exists(candidate)))
            return candidate;
    }
    return {};
}

QString MediaPlayerSnapshot::nextSnapshotPath(const QString &videoPath)
{
    const QString folder = resolvedFolder();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return {};
    if (!QFileInfo(folder).isDir())
        return {};
    // completeBaseName drops just the last extension: "trip.day1.mkv" gives "trip.day1_00000.jpg",
    // then "trip.day1_00001.jpg" once that file exists.
    return getSnapshotName(folder, QFileInfo(videoPath).completeBaseName(), QStringLiteral(".jpg"));
}
