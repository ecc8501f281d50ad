/*
 * Stands in for the system's power control in tests: requests are counted or logged at once, and
 * answers come from public flags through zero-delay timers, so a caller sees its callback only
 * after control returns to the event loop. Sleep inhibitors share a live counter with the manager,
 * which lets a test check that they were released. Tests set the flags before making a request,
 * because each request takes its answer from them at that moment.
 */
#pragma once

#include "PowerManager.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

// A power manager that records what was asked and answers as told, later on the event loop like the
// real one. Tests install it with PowerManager::installForTesting.
class FakePowerManager : public PowerManager
{
public:
    // What the fake answers.
    bool grantInhibitions = true;
    bool allowPowerOff = true;
    bool allowSuspend = true;
    bool actionsSucceed = true;

    // What was asked.
    QStringList inhibitionReasons;
    int powerOffCalls = 0;
    int suspendCalls = 0;
    int canPowerOffCalls = 0;
    int canSuspendCalls = 0;

    // Inhibitors currently alive.
    int heldInhibitors() const { return *m_live; }

    // The timer's context is the inhibitor's own guard, so dropping the inhibitor before the event
    // loop runs cancels the callback. A refused request still returns an object: it counts in
    // heldInhibitors() although its isHeld() is false.
    std::unique_ptr<SleepInhibitor> inhibitSleep(const QString &why, Completion done = {}) override
    {
        inhibitionReasons.append(why);
        auto inhibitor = std::make_unique<Inhibitor>(m_live, grantInhibitions);
        Inhibitor *raw = inhibitor.get();
        if (done)
            QTimer::singleShot(0, raw->guard.get(), [done, granted = grantInhibitions] {
                done(granted, granted ? QString() : QStringLiteral("Inhibition refused."));
            });
        return inhibitor;
    }
    void powerOff(QObject *context, Completion done) override
    {
        ++powerOffCalls;
        complete(context, std::move(done));
    }
    void suspend(QObject *context, Completion done) override
    {
        ++suspendCalls;
        complete(context, std::move(done));
    }
    void canPowerOff(QObject *context, Capability answer) override
    {
        ++canPowerOffCalls;
        answerLater(context, std::move(answer), allowPowerOff);
    }
    void canSuspend(QObject *context, Capability answer) override
    {
        ++canSuspendCalls;
        answerLater(context, std::move(answer), allowSuspend);
    }

private:
    struct Inhibitor : SleepInhibitor
    {
        Inhibitor(std::shared_ptr<int> live, bool granted)
            : live(std::move(live))
            , granted(granted)
        {
            // The parameter hides the member and has been moved from by now, so this-> is needed
            // to reach the valid pointer.
            ++*this->live;
        }
        ~Inhibitor() override { --*live; }
        bool isHeld() const override { return granted; }
        std::shared_ptr<int> live;
        bool granted;
        std::unique_ptr<QObject> guard = std::make_unique<QObject>();
    };

    // An empty callback is skipped. If the context is destroyed first, the answer is dropped with
    // it; a null context falls back to the application object.
    void complete(QObject *context, Completion done)
    {
        if (!done)
            return;
        QTimer::singleShot(0, context ? context : QCoreApplication::instance(), [done, ok = actionsSucceed] {
            done(ok, ok ? QString() : QStringLiteral("Action refused."));
        });
    }
    static void answerLater(QObject *context, Capability answer, bool able)
    {
        if (answer)
            QTimer::singleShot(0, context ? context : QCoreApplication::instance(), [answer, able] { answer(able); });
    }

    // Shared ownership keeps the counter valid for an inhibitor that outlives the manager and
    // decrements it later.
    std::shared_ptr<int> m_live = std::make_shared<int>(0);
};
