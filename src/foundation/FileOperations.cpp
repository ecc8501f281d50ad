/*
 * Asks the desktop to trash, reveal or open things. Trashing checks that the path exists, then
 * goes either to a replaceable mover, kept under a mutex, or to Qt. Revealing sends an
 * asynchronous D-Bus call and opens the containing folders if the bus is down or the reply is an
 * error.
 */
#include "FileOperations.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace {

std::mutex trashMoverMutex;
FileOperations::TrashMover trashMover; // guarded by trashMoverMutex

// Returns a copy, so the lock is released before the mover runs and a mover may itself call the
// setter without deadlock.
FileOperations::TrashMover currentTrashMover()
{
    std::lock_guard lock(trashMoverMutex);
    return trashMover;
}

// The fallback of a reveal: each distinct folder holding one of the items, opened once.
void openContainingFolders(const QStringList &paths)
{
    QStringList folders;
    for (const QString &path : paths) {
        // The parent is taken even when the item is a folder: /a/x and /a/y together open /a once.
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QString &folder : std::as_const(folders))
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

bool FileOperations::moveToTrash(const QString &path, QString *error)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so isSymLink() lets such a link
    // still be trashed.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) {
        if (error)
            *error = QStringLiteral("\"%1\" does not exist.").arg(path);
        return false;
    }
    if (const TrashMover mover = currentTrashMover())
        return mover(path, error);
    QFile file(path);
    if (file.moveToTrash())
        return true;
    if (error)
        *error = QStringLiteral("Cannot move \"%1\" to the trash: %2").arg(path, file.errorString());
    return false;
}

void FileOperations::setTrashMoverForTesting(TrashMover mover)
{
    std::lock_guard lock(trashMoverMutex);
    trashMover = std::move(mover);
}

void FileOperations::revealInFileManager(const QStringList &paths)
{
    revealInFileManager(paths, QDBusConnection::sessionBus());
}

void FileOperations::revealInFileManager(const QStringList &paths, const QDBusConnection &bus)
{
    if (paths.isEmpty())
        return;
    if (!bus.isConnected()) {
        openContainingFolders(paths);
        return;
    }
    QStringList uris;
    for (const QString &path : paths)
        uris.append(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // The watcher belongs to the application so that a reply still pending at shut-down is not leaked.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    // The reply comes after this function has returned, so the lambda holds its own copy of paths.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [paths](QDBusPendingCallWatcher *self) {
        self->deleteLater();
        if (self->isError())
            openContainingFolders(paths);
    });
}

bool FileOperations::openUrl(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}
