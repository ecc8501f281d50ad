/*
 * Gets an unreadable file out of the way of the next save: it is renamed beside itself, or removed
 * when an identical small version is already kept there. Either outcome is logged and passed to
 * OwnFile::noteSetAside, and the path of the kept version is returned. readListOrSetAside applies
 * this to a property list that fails to load, and turns a failed set-aside into nullopt.
 */
#include "DamagedFileAside.h"

#include "IM_Logger.h"
#include "OwnFile.h"
#include "PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Versions up to this size are compared with those kept before; a larger one is always kept.
constexpr qint64 kComparedBytes = 1024 * 1024;

// The version kept before in folder under prefix with the bytes of the file at path, if any.
QString keptBefore(const QString &path, const QDir &folder, const QString &prefix)
{
    const QFileInfo file(path);
    // size() follows a link and gives its target's size, so a link is not compared here; it goes
    // on to be renamed.
    if (file.isSymLink() || file.size() > kComparedBytes)
        return {};
    const std::optional<QByteArray> bytes = OwnFile::read(path, kComparedBytes);
    if (!bytes)
        return {};
    for (const QFileInfo &kept : folder.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        if (kept.isSymLink() || kept.size() != file.size())
            continue;
        // bytes holds a value here, so a kept file whose read fails compares unequal and is passed
        // over.
        if (OwnFile::read(kept.filePath(), kComparedBytes) == bytes)
            return kept.filePath();
    }
    return {};
}

} // namespace

QString setDamagedFileAside(const QString &path, const QString &marker)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return {};
    const QString prefix = file.fileName() + QLatin1Char('.') + marker;
    const QDir folder = file.dir();
    if (const QString kept = keptBefore(path, folder, prefix); !kept.isEmpty()) {
        if (!QFile::remove(path))
            return {};
        IM_Logger::info(QStringLiteral("The damaged file %1 was kept before as %2").arg(path, kept));
        OwnFile::noteSetAside({path, kept, QStringLiteral("damaged")});
        return kept;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = folder.filePath(prefix + QLatin1Char('-') + stamp);
    // The first try has no number; when that name is taken, the next end in "-2", "-3" and so on
    // up to "-99".
    for (int i = 1; i < 100; ++i) {
        const QString aside = i == 1 ? base : base + QLatin1Char('-') + QString::number(i);
        if (!OwnFile::renameNew(path, aside)) {
            // Only a taken name is worth another number; a different error ends the loop and is
            // logged below.
            if (errno == EEXIST)
                continue;
            break;
        }
        // setPermissions() follows links and would change the file the link names.
        if (!QFileInfo(aside).isSymLink())
            QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        IM_Logger::info(QStringLiteral("Set the damaged file %1 aside as %2").arg(path, aside));
        OwnFile::noteSetAside({path, aside, QStringLiteral("damaged")});
        return aside;
    }
    IM_Logger::error(QStringLiteral("Could not set the damaged file %1 aside: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return {};
}

std::optional<QVariant> readListOrSetAside(const QString &path, QMetaType::Type type, const QString &what)
{
    const QVariant empty {QMetaType(type)};
    if (!OwnFile::present(path))
        return empty;
    const PropertyList::Result read = PropertyList::read(path);
    // A file that parses but has another root type, such as a map where a list is expected, counts
    // as damaged too.
    if (read.ok && read.value.typeId() == type)
        return read.value;
    // Written over, what it names would be lost track of for good: kept for the person.
    const QString keptAs = setDamagedFileAside(path);
    IM_Logger::error(QStringLiteral("The %1 in %2 cannot be read (%3): %4")
                         .arg(what, path, read.ok ? QStringLiteral("not a list of the right kind") : read.error,
                              keptAs.isEmpty() ? QStringLiteral("left as it is, as it cannot be set aside")
                                               : QStringLiteral("kept as %1, and it starts again empty").arg(keptAs)));
    if (keptAs.isEmpty())
        return std::nullopt;
    return empty;
}
