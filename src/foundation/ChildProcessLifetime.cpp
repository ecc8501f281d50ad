#include "ChildProcessLifetime.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

void endWithThisProcess(QProcess &process)
{
    // Runs in the child between fork and exec: async-signal-safe calls only.
    process.setChildProcessModifier([parent = ::getpid()] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // This process may have ended before the signal was asked for: the child has been handed to
        // another parent already, and leaves at once.
        if (::getppid() != parent)
            ::_exit(127);
    });
}
