/*
 * Merges an old folder into a new one, or renames it when the new one does not exist. The backup
 * is attempted before anything moves, and its success decides whether leftovers may be deleted. A
 * failed backup is logged and does not stop the move. zipFolder is the default packer; a caller
 * can pass another, and an empty one counts as no backup.
 */
#include "FolderMigration.h"

#include "ChildProcessLifetime.h"
#include "IM_Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

FolderMigration::Result FolderMigration::migrationFromOldDirectory(const QString &oldPath, const QString &newPath,
                                                                   const Packer &pack)
{
    const QFileInfo old(oldPath);
    if (oldPath.isEmpty() || !old.isDir())
        return NothingToMove;
    // Must come before the merge: with one folder as both source and target, every entry would
    // count as already present and the cleanup would then delete it.
    if (QDir::cleanPath(old.absoluteFilePath()) == QDir::cleanPath(QFileInfo(newPath).absoluteFilePath()))
        return Done;

    // Cleaning drops a trailing slash, so "/data/Old/" gives "/data/Old.zip" beside the folder and
    // not a file inside it.
    const QString archive = QDir::cleanPath(old.absoluteFilePath()) + QStringLiteral(".zip");
    const bool backedUp = pack && pack(old.absoluteFilePath(), archive);
    if (!backedUp)
        IM_Logger::error(QStringLiteral("Folder migration: no backup of %1").arg(oldPath));

    if (QFileInfo(newPath).isDir()) {
        QDir from(old.absoluteFilePath());
        const QDir to(newPath);
        const auto entries = from.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : entries) {
            // exists() follows links and is false for a broken one, so the link test is needed to
            // keep such an entry of the new folder.
            if (name == QLatin1String(".DS_Store") || QFileInfo::exists(to.filePath(name))
                || QFileInfo(to.filePath(name)).isSymLink())
                continue;
            if (!QDir().rename(from.filePath(name), to.filePath(name)))
                IM_Logger::error(QStringLiteral("Folder migration: cannot move %1").arg(from.filePath(name)));
        }
        // What stayed behind lost to an entry of the new folder; it is only thrown away when the
        // backup holds it.
        if (backedUp)
            from.removeRecursively();
        return Done;
    }
    return QDir().rename(old.absoluteFilePath(), newPath) ? Done : MoveFailed;
}

bool FolderMigration::zipFolder(const QString &folder, const QString &archive)
{
    const QFileInfo info(folder);
    QProcess zip;
    // Running in the parent folder lets "/data/Old" be stored under the name "Old".
    zip.setWorkingDirectory(info.absolutePath());
    endWithThisProcess(zip);
    // Relative names inside the archive; links are stored as links, not followed.
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-y"), archive, info.fileName()});
    // Also false when zip could not be started. After a timeout the process is killed and given
    // five seconds to end.
    if (!zip.waitForFinished(60000)) {
        zip.kill();
        zip.waitForFinished(5000);
        return false;
    }
    return zip.exitStatus() == QProcess::NormalExit && zip.exitCode() == 0 && QFileInfo(archive).isFile();
}
