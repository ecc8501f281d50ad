/*
 * Answers questions about files and folders by asking the system anew on each call, with nothing
 * remembered between calls. The disc test is the one with several steps: the mount table is read
 * as text, cut down to the mount points of optical drives, and the path is then compared with them
 * folder by folder on its way up to the root. Reading the table and parsing it are separate
 * functions, so the parser works on any text of that form.
 */
#include "FileFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

bool FolderExist(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool FileExist(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool ItemWritable(const QString &path)
{
    return !path.isEmpty() && ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool ItemReadable(const QString &path)
{
    return !path.isEmpty() && ::access(QFile::encodeName(path).constData(), R_OK) == 0;
}

bool MakeSureFolderExist(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (FolderExist(path))
        return true;
    return QDir().mkpath(path);
}

bool isFolderAvailableAsOutputFolder(const QString &)
{
    return false;
}

quint64 getFileSize(const QString &path)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    // A negative size is raised to 0 first, since the cast would turn it into a huge unsigned
    // number.
    return info.exists() ? quint64(std::max<qint64>(info.size(), 0)) : 0;
}

QStringList opticalMountPointsFromMountInfo(const QByteArray &mountInfo)
{
    // mountinfo: "id parent major:minor root mountpoint options [optional fields] - fstype source super".
    // Blanks, tabs, newlines and backslashes in the paths are written as three-digit octal escapes.
    const auto unescape = [](const QByteArray &field) {
        QByteArray out;
        for (qsizetype i = 0; i < field.size(); ++i) {
            if (field.at(i) == '\\' && i + 3 < field.size()) {
                bool ok = false;
                // An escape such as "\040" is read as octal 40, which is 32, a blank.
                const int value = field.mid(i + 1, 3).toInt(&ok, 8);
                if (ok) {
                    out.append(char(value));
                    i += 3;
                    continue;
                }
            }
            out.append(field.at(i));
        }
        return QFile::decodeName(out);
    };
    static const QRegularExpression optical(QStringLiteral(R"(^/dev/(sr\d+|scd\d+|cdrom\d*)$)"));

    QStringList points;
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields varies, so the source is found from the lone "-" and not
        // by a fixed index. In "36 35 11:0 / /media/cd ro - iso9660 /dev/sr0 ro" the dash is field
        // 6, the source field 8 and the mount point field 4.
        const qsizetype dash = fields.indexOf(QByteArrayLiteral("-"));
        if (fields.size() < 5 || dash < 0 || dash + 2 >= fields.size())
            continue;
        QString source = unescape(fields.at(dash + 2));
        const QFileInfo sourceInfo(source);
        if (sourceInfo.isSymLink())
            source = sourceInfo.symLinkTarget();
        if (optical.match(source).hasMatch())
            points.append(unescape(fields.at(4)));
    }
    return points;
}

QStringList opticalMountPoints()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return opticalMountPointsFromMountInfo(file.readAll());
}

bool IsDVDDiscPath(const QString &path)
{
    return IsDVDDiscPath(path, opticalMountPoints());
}

bool IsDVDDiscPath(const QString &path, const QStringList &mountPoints)
{
    if (path.isEmpty() || mountPoints.isEmpty())
        return false;
    // The canonical path is empty for an item that does not exist; the cleaned absolute path then
    // stands in, with its links unresolved.
    QString resolved = QFileInfo(path).canonicalFilePath();
    if (resolved.isEmpty())
        resolved = QDir::cleanPath(QDir(path).absolutePath());
    for (const QString &mountPoint : mountPoints) {
        const QString volume = QDir::cleanPath(mountPoint);
        QString candidate = resolved;
        // Whole paths are compared, so "/media/cd2" does not match "/media/cd". Once the candidate
        // is shorter than the mount point, no parent can match.
        for (int level = 0; level <= 20 && candidate.size() >= volume.size(); ++level) {
            if (candidate == volume)
                return true;
            const QString parent = QFileInfo(candidate).path();
            if (parent == candidate)
                break;
            candidate = parent;
        }
    }
    return false;
}
