#pragma once

#include <QDBusConnection>
#include <QString>

// The progress the desktop's launcher shows on the application's entry, where the desktop offers it:
// the "com.canonical.Unity.LauncherEntry" Update signal on the session bus. Sending a signal never
// waits; without a bus nothing is sent.
class LauncherEntryProgress
{
public:
    static inline const QString kApplicationUri = QStringLiteral("application://vantiqa.desktop");
    static inline const QString kInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
    static inline const QString kObjectPath = QStringLiteral("/com/pelliqo/vantiqa/LauncherEntry");

    explicit LauncherEntryProgress(const QDBusConnection &connection = QDBusConnection::sessionBus());

    // Shows finished of total tasks (the count is what remains); a total of 0 or less hides it.
    bool update(int finished, int total);
    bool clear() { return update(0, 0); }

private:
    QDBusConnection m_connection;
};
