#pragma once

#include "SleepInhibitor.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;

// Sleep inhibition and the power actions of the end-of-queue choice (shut down, sleep).
//
// Every answer arrives later on the main thread, never inside the call. A callback given with a
// context object is dropped when the context is destroyed first; without a context it always runs, so
// it must then capture nothing that can die. Use from the main thread only.
class PowerManager
{
public:
    // ok, or false with a message saying why the system refused or could not be asked.
    using Completion = std::function<void(bool ok, const QString &error)>;
    // Whether the system would carry the action out now without asking the user.
    using Capability = std::function<void(bool able)>;

    virtual ~PowerManager() = default;

    // Keeps the system from sleeping, on request or when idle, while the returned object lives.
    // done (optional) learns whether the system granted it; it is not called once the inhibitor is gone.
    virtual std::unique_ptr<SleepInhibitor> inhibitSleep(const QString &why, Completion done = {}) = 0;
    virtual void powerOff(QObject *context, Completion done) = 0;
    virtual void suspend(QObject *context, Completion done) = 0;
    virtual void canPowerOff(QObject *context, Capability answer) = 0;
    virtual void canSuspend(QObject *context, Capability answer) = 0;

    // The application's power manager: logind on the system bus unless a test installed another.
    static PowerManager &shared();
    // Replaces the shared instance (a fake, or a manager on a private bus); null restores the default.
    static void installForTesting(std::unique_ptr<PowerManager> manager);
};
