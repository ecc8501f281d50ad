#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// What the user's file manager and desktop offer: the trash, showing files in a file-manager window
// and opening URLs. None of these waits for another program.
class FileOperations
{
public:
    // Moves a file or folder to the user's trash (the freedesktop.org trash of its volume). Only a
    // rename, never a copy. On failure returns false and describes why in error.
    static bool moveToTrash(const QString &path, QString *error = nullptr);
    // Tests stand in for the trash with this (a disk without a trash refuses every file): it is asked
    // in place of the real trash for every existing path until an empty one is set. Any thread.
    using TrashMover = std::function<bool(const QString &path, QString *error)>;
    static void setTrashMoverForTesting(TrashMover mover);

    // Shows the items selected in a file-manager window through the org.freedesktop.FileManager1
    // service of the session bus. When there is no bus, no such service or it answers with an error,
    // the folders holding the items are opened instead. Returns at once; the call completes later.
    static void revealInFileManager(const QStringList &paths);
    // The same over a given bus connection.
    static void revealInFileManager(const QStringList &paths, const QDBusConnection &bus);

    // Opens a URL (a web page, a folder, a file) with the desktop's handler for it.
    static bool openUrl(const QUrl &url);
};
