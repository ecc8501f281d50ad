/*
 * Runs chown over a folder tree with administrator rights and turns the exit status into an
 * outcome and a localized sentence. run() builds the command from launchPath() and arguments(),
 * starts it as a task and passes both a finished run and a failed start through outcomeOf() before
 * calling done. messageFor() is not called here; it takes the outcome and status that done
 * received.
 */
#include "PrivilegedOwnershipRepair.h"

#include "IM_Logger.h"
#include "Localizer.h"
#include "STPrivilegedTask.h"

#include <QPointer>
#include <QTimer>

#include <unistd.h>

QString PrivilegedOwnershipRepair::launchPath()
{
    return QStringLiteral("/bin/chown");
}

QStringList PrivilegedOwnershipRepair::arguments(const QString &folder)
{
    // Numeric ids: no name lookup as root, and nothing in a name can read as an option.
    const QString owner = QStringLiteral("%1:%2").arg(::getuid()).arg(::getgid());
    // The folder comes after "--", so a path that begins with a dash is still taken as an operand.
    return {QStringLiteral("-R"), QStringLiteral("-P"), QStringLiteral("-h"), QStringLiteral("--"), owner, folder};
}

PrivilegedOwnershipRepair::Outcome PrivilegedOwnershipRepair::outcomeOf(int status)
{
    // A plain chown failure such as status 1 matches no label and becomes Failed. The four labels
    // must stay distinct values or the switch does not compile.
    switch (status) {
    case 0:
        return Outcome::Granted;
    case kDismissedStatus:
        return Outcome::Dismissed;
    case kRefusedStatus:
        return Outcome::Refused;
    case STPrivilegedTask::kElevationUnavailable:
        return Outcome::Unavailable;
    default:
        return Outcome::Failed;
    }
}

QString PrivilegedOwnershipRepair::messageFor(Outcome outcome, int status, const QString &folder)
{
    switch (outcome) {
    case Outcome::Granted:
        return {};
    case Outcome::Dismissed:
        return Localizer::string(
                   QStringLiteral(
                       "The request for administrator rights was cancelled. The folder \"%1\" was not repaired."))
            .arg(folder);
    case Outcome::Refused:
        return Localizer::string(
                   QStringLiteral("Administrator rights were not granted. The folder \"%1\" was not repaired."))
            .arg(folder);
    case Outcome::Unavailable:
        return Localizer::string(
                   QStringLiteral("This system offers no way to ask for administrator rights. The folder \"%1\" "
                                  "was not repaired."))
            .arg(folder);
    case Outcome::Failed:
        // Failed is worded below the switch, the one message that also shows the status.
        break;
    }
    return Localizer::string(QStringLiteral("The folder \"%1\" could not be given back to you (status %2)."))
        .arg(folder)
        .arg(status);
}

void PrivilegedOwnershipRepair::run(const QString &folder, QObject *context,
                                    std::function<void(Outcome, int status)> done)
{
    // Owned by context; it removes itself once it has reported.
    auto *task = new STPrivilegedTask(launchPath(), arguments(folder), {}, context);
    task->setTerminationHandler([done](STPrivilegedTask &ended) {
        const int status = ended.terminationStatus();
        IM_Logger::info(QStringLiteral("%1 ended with status %2").arg(ended.description()).arg(status));
        // Deletion is deferred because this handler is still running on behalf of the task.
        ended.deleteLater();
        done(outcomeOf(status), status);
    });
    const int launched = task->launch();
    // The task is also the timer's context, so destroying it first drops the report.
    if (launched != 0) {
        // Reported from the event loop like every other end.
        QTimer::singleShot(0, task, [task, done, launched] {
            task->deleteLater();
            done(outcomeOf(launched), launched);
        });
    }
}
