/*
 * Copies a damaged file beside itself and leaves the original in place. Earlier copies are found
 * by their name prefix and compared whole, whatever their size, and a match is returned instead of
 * a new copy. Otherwise a free name is sought first, then the copy is made and its permissions
 * narrowed.
 */
#include "DamagedFileCopy.h"

#include "IM_Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool sameBytes(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    // A file that cannot be opened counts as different, so it is not taken for an existing copy.
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kBlock = 64 * 1024;
    while (!first.atEnd()) {
        if (first.read(kBlock) != second.read(kBlock))
            return false;
    }
    return true;
}

} // namespace

QString keepDamagedCopy(const QString &path, const QString &marker)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return {};
    const QString prefix = file.fileName() + QLatin1Char('.') + marker;
    const QDir folder = file.dir();
    for (const QFileInfo &kept : folder.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        if (sameBytes(path, kept.filePath()))
            return kept.filePath();
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = folder.filePath(prefix + QLatin1Char('-') + stamp);
    // exists() is false for a dangling link, so isSymLink() is needed to see that the name is
    // taken.
    for (int i = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++i)
        copy = folder.filePath(prefix + QLatin1Char('-') + stamp + QLatin1Char('-') + QString::number(i));
    if (!QFile::copy(path, copy)) {
        IM_Logger::error(QStringLiteral("Could not keep a copy of the damaged file %1").arg(path));
        return {};
    }
    // QFile::copy() carries over the source's permissions, which may let others read it.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    IM_Logger::info(QStringLiteral("Kept a copy of the damaged file %1 as %2").arg(path, copy));
    return copy;
}
