#pragma once

#include "SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <initializer_list>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Every kind of thing a test lays where the app keeps a file of its own: beyond the special files, a
// link that names nothing (a file created through it would land where it points), a folder, and a
// regular file the app may not open. An unreadable file stops only a user that permissions stop: run
// the call under test through Unprivileged, which also stops root.
enum class Thing { Fifo, LinkToZero, DanglingLink, Folder, Unreadable };

inline constexpr std::initializer_list<Thing> kEveryThing {Thing::Fifo, Thing::LinkToZero, Thing::DanglingLink,
                                                           Thing::Folder, Thing::Unreadable};

inline const char *describe(Thing thing)
{
    switch (thing) {
    case Thing::Fifo:
        return "a FIFO";
    case Thing::LinkToZero:
        return "a link to /dev/zero";
    case Thing::DanglingLink:
        return "a link that names nothing";
    case Thing::Folder:
        return "a folder";
    case Thing::Unreadable:
        return "an unreadable file";
    }
    return "";
}

// Where the dangling link at path points: a missing file beside it, in a folder that exists and that
// the test's user may write to (so that a file created through the link would really be made there).
inline QString danglingTarget(const QString &path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/elsewhere-") + info.fileName();
}

// Lays the thing at path (its folder made first); false when it cannot be made.
inline bool makeThing(const QString &path, Thing thing)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    switch (thing) {
    case Thing::Fifo:
        return makeSpecialFile(path, SpecialFile::Fifo);
    case Thing::LinkToZero:
        return makeSpecialFile(path, SpecialFile::LinkToZero);
    case Thing::DanglingLink:
        return ::symlink(QFile::encodeName(danglingTarget(path)).constData(), native.constData()) == 0;
    case Thing::Folder:
        return QDir().mkpath(path);
    case Thing::Unreadable: {
        // A new file of its own: whatever already lies there (a link too) makes it fail, not written through.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool made = ::write(fd, "kept", 4) == 4 && ::fchmod(fd, 0) == 0;
        ::close(fd);
        return made;
    }
    }
    return false;
}

// Whether what the test laid there is gone from path, moved aside under the name that says why (a
// folder is left where it is): an unreadable file under "no-permission" when it was set aside because it
// could not be opened, under "not-a-file" when any file there would have been.
inline bool setAsideAsExpected(const QString &path, Thing thing,
                               const QString &unreadableMarker = QStringLiteral("no-permission"))
{
    const QString marker = thing == Thing::Unreadable ? unreadableMarker : QStringLiteral("not-a-file");
    const QString other
        = marker == QLatin1String("not-a-file") ? QStringLiteral("no-permission") : QStringLiteral("not-a-file");
    return setAsideBeside(path, marker).size() == (thing == Thing::Folder ? 0 : 1)
        && setAsideBeside(path, other).isEmpty();
}

// Whether nothing was made through the dangling link at path, nor /dev/zero replaced.
inline bool noLinkTargetTouched(const QString &path)
{
    return !QFileInfo::exists(danglingTarget(path)) && !QFileInfo(danglingTarget(path)).isSymLink()
        && !QFileInfo(QStringLiteral("/dev/zero")).isFile();
}

// The cases for a reader of a file the person chose: the file itself, which is read, and beside it
// each thing in whose place a reader must neither wait nor read without end, nor set anything aside
// (a FIFO, a link to /dev/zero, a file it may not open). Empty when a thing cannot be laid.
struct ChosenFileCase
{
    std::string what;
    QString path;
    bool read;
};

inline QList<ChosenFileCase> chosenFileAmongThings(const QString &file, const std::string &what)
{
    QList<ChosenFileCase> cases {{what, file, true}};
    const QString folder = QFileInfo(file).absolutePath();
    for (const Thing thing : {Thing::Fifo, Thing::LinkToZero, Thing::Unreadable}) {
        const QString path = folder + QStringLiteral("/thing-%1.%2").arg(int(thing)).arg(QFileInfo(file).suffix());
        if (!makeThing(path, thing))
            return {};
        cases.append({describe(thing), path, false});
    }
    return cases;
}
