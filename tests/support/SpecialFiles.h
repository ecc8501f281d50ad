#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

// Things other than a regular file, put where the app keeps a file of its own: a FIFO (whoever opens it
// waits for the other end) or a link to /dev/zero (endless, and sized 0).
enum class SpecialFile { Fifo, LinkToZero };

inline const char *describe(SpecialFile kind)
{
    return kind == SpecialFile::Fifo ? "a FIFO" : "a link to /dev/zero";
}

// Puts the thing at path (its folder made first); false when it cannot be made.
inline bool makeSpecialFile(const QString &path, SpecialFile kind)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    return (kind == SpecialFile::Fifo ? ::mkfifo(native.constData(), 0600) : ::symlink("/dev/zero", native.constData()))
        == 0;
}

// What was set aside in place of path ("<name>.not-a-file-<time>", or under another marker: a file
// that may not be opened is "<name>.no-permission-<time>").
inline QStringList setAsideBeside(const QString &path, const QString &marker = QStringLiteral("not-a-file"))
{
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + QLatin1Char('.') + marker + QStringLiteral("-*")},
                                QDir::AllEntries | QDir::System | QDir::Hidden);
}

// Whether path is a regular file of its own (no link).
inline bool isOwnRegularFile(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Runs work, which blocks for good when a special file is opened as it is. A test process held that way
// tells nothing and never ends: after the bound it ends at once, failed, saying what held it.
template<typename Work> auto finishesWithin(std::chrono::seconds bound, const char *what, Work &&work)
{
    auto result = std::async(std::launch::async, std::forward<Work>(work));
    if (result.wait_for(bound) != std::future_status::ready) {
        std::fprintf(stderr, "held for %lld s: %s\n", static_cast<long long>(bound.count()), what);
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return result.get();
}
