#pragma once

#include <QString>

#include <functional>

class QObject;

// Carries out the after-tasks choice once its countdown has run out: shut down and sleep through the
// power manager, quit through the given quit path. The platform is asked first whether it would power
// off or suspend without asking anyone; when it would not, or the request fails, the problem is reported
// in a sentence for the user rather than dropped. Main thread; answers arrive later on the event loop
// and are dropped when the context goes first.
class AfterTasksAction
{
public:
    // A plain sentence saying what could not be done and why.
    using Report = std::function<void(const QString &problem)>;
    using Quitter = std::function<void()>;

    // Whether the platform can carry the code out now; able is true at once (later, on the event loop)
    // for quit and for codes without an action. problem says why not.
    static void checkAvailable(qint64 code, QObject *context,
                               std::function<void(bool able, const QString &problem)> answer);
    // Carries the code out: 2 shut down, 3 sleep, 4 quit; any other code does nothing.
    static void excute(qint64 code, QObject *context, const Quitter &quit, Report failed);

    static QString cannotText(qint64 code);
};
