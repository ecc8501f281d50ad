#pragma once

#include "SpecialFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Files and folders of the person's, of every kind a stored list damaged, carried over or edited may
// name: the app must leave each where it is and as it is. Laid in a folder of theirs; snapshot() tells
// whether anything there changed.
struct PersonsThing
{
    std::string what;
    QString path;
};

// Lays them in folder (made first): a regular file with a note beside it named as a cut-off copy's part
// would be, a FIFO, a link to /dev/zero, a folder holding a file, and a file of mode 000. Empty when one
// cannot be laid.
inline QList<PersonsThing> layPersonsThings(const QString &folder)
{
    if (!QDir().mkpath(folder + QStringLiteral("/album")))
        return {};
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size();
    };
    const QString regular = folder + QStringLiteral("/holiday.png");
    const QString locked = folder + QStringLiteral("/locked.txt");
    if (!write(regular, "the person's picture") || !write(regular + QStringLiteral(".part-notes"), "notes")
        || !write(folder + QStringLiteral("/album/inside.txt"), "kept") || !write(locked, "private")
        || ::chmod(QFile::encodeName(locked).constData(), 0) != 0
        || !makeSpecialFile(folder + QStringLiteral("/pipe"), SpecialFile::Fifo)
        || !makeSpecialFile(folder + QStringLiteral("/zero"), SpecialFile::LinkToZero))
        return {};
    return {{"a regular file", regular},
            {"a FIFO", folder + QStringLiteral("/pipe")},
            {"a link to /dev/zero", folder + QStringLiteral("/zero")},
            {"a folder holding a file", folder + QStringLiteral("/album")},
            {"a file of mode 000", locked}};
}

// Everything under folder, links not followed: each entry's name, kind, mode, size, inode and times, a
// link's target, and a regular file's checksum (where the test's user may read it). A FIFO or a link
// is never opened.
inline QStringList snapshot(const QString &folder)
{
    QStringList lines;
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = dir.filePath(name);
        const QByteArray native = QFile::encodeName(path);
        struct stat st
        {
        };
        if (::lstat(native.constData(), &st) != 0)
            continue;
        QString line = QStringLiteral("%1 mode %2 size %3 inode %4 changed %5.%6")
                           .arg(name)
                           .arg(st.st_mode, 0, 8)
                           .arg(st.st_size)
                           .arg(st.st_ino)
                           .arg(st.st_ctim.tv_sec)
                           .arg(st.st_ctim.tv_nsec);
        if (S_ISLNK(st.st_mode)) {
            line += QStringLiteral(" -> ") + QFile::symLinkTarget(path);
        } else if (S_ISREG(st.st_mode)) {
            const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            QFile file;
            if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                line += QStringLiteral(" sha1 ")
                    + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
            else if (fd >= 0)
                ::close(fd);
        }
        lines << line;
        if (S_ISDIR(st.st_mode)) {
            for (const QString &inner : snapshot(path))
                lines << name + QLatin1Char('/') + inner;
        }
    }
    return lines;
}
