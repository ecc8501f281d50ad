/*
 * Maps an after-tasks code to a power manager request or to the caller's quit function, and turns
 * a refusal into text for the user. checkAvailable asks whether the action is possible and excute
 * performs it; excute does not call checkAvailable itself. Both take their failure sentence from
 * cannotText, so the wording stays the same before and after the attempt.
 */
#include "AfterTasksAction.h"

#include "IM_Logger.h"
#include "Localizer.h"
#include "PowerManager.h"
#include "TimeSchedulerModel.h"

#include <QCoreApplication>
#include <QTimer>

QString AfterTasksAction::cannotText(qint64 code)
{
    if (code == TimeSchedulerModel::ShutDown)
        return Localizer::string(
            QStringLiteral("The system does not allow Vantiqa to shut down this computer, so it stays on."));
    if (code == TimeSchedulerModel::Sleep)
        return Localizer::string(
            QStringLiteral("The system does not allow Vantiqa to put this computer to sleep, so it stays awake."));
    return {};
}

// The answer function is called without a check, so it must not be empty.
void AfterTasksAction::checkAvailable(qint64 code, QObject *context,
                                      std::function<void(bool able, const QString &problem)> answer)
{
    const auto reply = [code, answer](bool able) { answer(able, able ? QString() : cannotText(code)); };
    // Codes that need no permission still answer through a zero timer, so the caller sees its
    // answer after this call has returned, whichever code it passed.
    if (code == TimeSchedulerModel::ShutDown)
        PowerManager::shared().canPowerOff(context, reply);
    else if (code == TimeSchedulerModel::Sleep)
        PowerManager::shared().canSuspend(context, reply);
    else
        QTimer::singleShot(0, context ? context : QCoreApplication::instance(), [reply] { reply(true); });
}

void AfterTasksAction::excute(qint64 code, QObject *context, const Quitter &quit, Report failed)
{
    if (code == TimeSchedulerModel::Quit) {
        IM_Logger::info(QStringLiteral("After tasks: quit"));
        if (quit)
            quit();
        return;
    }
    if (code != TimeSchedulerModel::ShutDown && code != TimeSchedulerModel::Sleep)
        return;
    // Captures by value, because the power manager may call it after excute has returned. The
    // report is the cannotText sentence, a line break, then the platform's error.
    const auto done = [code, failed](bool ok, const QString &error) {
        if (ok)
            return;
        IM_Logger::error(QStringLiteral("After tasks: action %1 failed: %2").arg(code).arg(error));
        if (failed)
            failed(QStringLiteral("%1\n%2").arg(cannotText(code), error));
    };
    IM_Logger::info(code == TimeSchedulerModel::ShutDown ? QStringLiteral("After tasks: shut down")
                                                         : QStringLiteral("After tasks: sleep"));
    if (code == TimeSchedulerModel::ShutDown)
        PowerManager::shared().powerOff(context, done);
    else
        PowerManager::shared().suspend(context, done);
}
