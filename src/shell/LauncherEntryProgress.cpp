#include "LauncherEntryProgress.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>

LauncherEntryProgress::LauncherEntryProgress(const QDBusConnection &connection)
    : m_connection(connection)
{
}

bool LauncherEntryProgress::update(int finished, int total)
{
    if (!m_connection.isConnected())
        return false;
    const bool visible = total > 0;
    const int done = visible ? std::clamp(finished, 0, total) : 0;
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), visible ? double(done) / double(total) : 0.0);
    properties.insert(QStringLiteral("progress-visible"), visible);
    properties.insert(QStringLiteral("count"), qint64(visible ? total - done : 0));
    properties.insert(QStringLiteral("count-visible"), visible);
    QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kInterface, QStringLiteral("Update"));
    signal << kApplicationUri << properties;
    return m_connection.send(signal);
}
