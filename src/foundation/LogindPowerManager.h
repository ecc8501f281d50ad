#pragma once

#include "PowerManager.h"

// The power manager of systemd-logind (org.freedesktop.login1 on the system bus). A sleep inhibition
// is the file descriptor logind hands out, held open for as long as the inhibitor lives. Without a
// system bus or logind every request fails cleanly with a message.
class LogindPowerManager : public PowerManager
{
public:
    // connectionName: a bus connection made with QDBusConnection::connectToBus (tests use a private
    // bus); empty means the system bus.
    explicit LogindPowerManager(const QString &connectionName = {});

    std::unique_ptr<SleepInhibitor> inhibitSleep(const QString &why, Completion done = {}) override;
    void powerOff(QObject *context, Completion done) override;
    void suspend(QObject *context, Completion done) override;
    void canPowerOff(QObject *context, Capability answer) override;
    void canSuspend(QObject *context, Capability answer) override;

    // How long a request may wait for logind before it counts as failed.
    static constexpr int timeoutMs = 10000;

private:
    QString m_connectionName;
};
