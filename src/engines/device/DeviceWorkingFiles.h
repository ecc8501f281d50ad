#pragma once

#include "NameHold.h"

#include <QString>
#include <QStringList>

#include <functional>

// The working files that copies to devices leave under their hidden names (WorkingCopyName) when they
// cannot remove them: the device went away in the middle, or the app was closed or killed. Each copy
// is recorded in a stored list, per device, before its first byte goes out, and forgotten once its
// working file took the file's name or was removed; so what a copy left is known at the device's next
// connection, in this run or a later one, and removed there (removeLeftovers).
//
// A copy under way is held (NameHold, seen by every instance on this home) so that no clean-up, of this
// instance or of another, takes its file while it is written. Blocking (the stored list is read and
// written): off the main thread.
class DeviceWorkingFiles
{
public:
    // One copy to the device under the working path: recorded and held from construction.
    class Copy
    {
    public:
        Copy(QString device, QString workingPath);
        // No longer held; stays recorded unless done() was called.
        ~Copy();
        Copy(const Copy &) = delete;
        Copy &operator=(const Copy &) = delete;
        // The working file is gone from the device (it took its name, or was removed).
        void done();

    private:
        const QString m_device;
        const QString m_path;
        NameHold m_hold;
        bool m_done = false;
    };

    // The working files recorded for the device (its serial or identifier).
    static QStringList recorded(const QString &device);
    static void forget(const QString &device, const QString &workingPath);

    // Removes what copies left on the device: the recorded working files and those found (by listing the
    // folders copies go to), each only when its name is a working name (WorkingCopyName) and no copy
    // writes it now. remove answers whether the file is gone. Answers how many were removed.
    static int removeLeftovers(const QString &device, const QStringList &found,
                               const std::function<bool(const QString &devicePath)> &remove);

    // The stored list: the app's support folder / "DeviceWorkingFiles.plist".
    static QString storePath();
};
