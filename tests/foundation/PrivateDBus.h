/*
 * Writes a bus configuration, starts dbus-daemon with it, reads the address the daemon prints and
 * hands out named connections. Each early return in the constructor leaves the address empty, so
 * callers ask isRunning() before they connect. The destructor closes those connections and then
 * stops the daemon.
 */
#pragma once

#include "TempHome.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <memory>

// A private message bus (a dbus-daemon of its own under the test's temporary home), so that D-Bus
// clients can be tested against fake services without touching the machine's buses.
class PrivateDBus
{
public:
    PrivateDBus()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return;
        const QString home = QString::fromStdString(TempHome::path());
        const QString config = home + QStringLiteral("/private-bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // The policy lets any client own any name, so a test can claim a well-known one such as
        // org.freedesktop.login1.
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:path=%1/private-bus</listen>"
                                  "<auth>EXTERNAL</auth><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>\n")
                       .arg(home)
                       .toUtf8());
        file.close();
        m_daemon = std::make_unique<QProcess>();
        // Without forking, the daemon stays the child that m_daemon controls, and terminate()
        // reaches it.
        m_daemon->start(
            program,
            {QStringLiteral("--nofork"), QStringLiteral("--print-address"), QStringLiteral("--config-file=") + config});
        if (!m_daemon->waitForStarted(5000))
            return;
        // Output may come in pieces, so this waits for a whole line. It gives up when five seconds
        // bring nothing or the daemon exits.
        while (!m_daemon->canReadLine() && m_daemon->waitForReadyRead(5000)) { }
        m_address = QString::fromUtf8(m_daemon->readLine()).trimmed();
    }

    ~PrivateDBus()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        if (m_daemon && m_daemon->state() != QProcess::NotRunning) {
            m_daemon->terminate();
            // A daemon that ignores the request for three seconds is killed; the last wait then
            // collects it.
            if (!m_daemon->waitForFinished(3000))
                m_daemon->kill();
            m_daemon->waitForFinished(3000);
        }
    }

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

    // A new connection to the bus, under a name unique to this process.
    QDBusConnection connect()
    {
        // Shared by all instances: Qt returns the existing connection for a name it already knows,
        // so two buses must not reuse one.
        static int counter = 0;
        const QString name = QStringLiteral("vantiqa-test-bus-%1").arg(++counter);
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    std::unique_ptr<QProcess> m_daemon;
    QString m_address;
    QStringList m_connections;
};
