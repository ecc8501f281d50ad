/*
 * Runs the elevator program as a child process, with the launch path as its first argument, and
 * records how the run ended. launch() makes a new QProcess whose signals lead to finish(), which
 * accepts the first end reported and ignores later ones by checking m_running. waitUntilExit()
 * goes through finish() too, but sets m_waiting so that nothing is announced. Path, arguments and
 * folder are handed to the process in launch(), so changes made afterwards count only for the next
 * launch.
 */
#include "STPrivilegedTask.h"

#include "ChildProcessLifetime.h"
#include "IM_Logger.h"
#include "NotificationCenter.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

STPrivilegedTask::STPrivilegedTask(QObject *parent)
    : QObject(parent)
    , m_currentDirectory(QDir::currentPath())
{
}

// An empty folder is replaced by the current one here, at construction, so a later change of the
// application's folder does not move the task.
STPrivilegedTask::STPrivilegedTask(const QString &launchPath, const QStringList &arguments,
                                   const QString &currentDirectory, QObject *parent)
    : QObject(parent)
    , m_launchPath(launchPath)
    , m_arguments(arguments)
    , m_currentDirectory(currentDirectory.isEmpty() ? QDir::currentPath() : currentDirectory)
{
}

STPrivilegedTask::~STPrivilegedTask()
{
    // Disconnecting comes first, because kill() and the wait can make the process emit finished,
    // which would run the handler of a task being destroyed. The wait is bounded to one second.
    if (m_process) {
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
}

std::unique_ptr<STPrivilegedTask> STPrivilegedTask::launchedPrivilegedTask(const QString &launchPath,
                                                                           const QStringList &arguments,
                                                                           const QString &currentDirectory)
{
    auto task = std::make_unique<STPrivilegedTask>(launchPath, arguments, currentDirectory);
    task->launch();
    // After a launch that found no elevator this only logs and returns, as the task is not
    // running.
    task->waitUntilExit();
    return task;
}

QIODevice *STPrivilegedTask::outputFileHandle() const
{
    // Reading gives standard output, the default read channel of a QProcess. The pointer goes
    // stale when a later launch() replaces the process.
    return m_process.get();
}

QString STPrivilegedTask::elevator() const
{
    return m_elevator.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("pkexec")) : m_elevator;
}

bool STPrivilegedTask::authorizationFunctionAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pkexec")).isEmpty();
}

QString STPrivilegedTask::description() const
{
    QString text = QStringLiteral("STPrivilegedTask(%1) %2").arg(QString::number(quintptr(this), 16), m_launchPath);
    for (const QString &argument : m_arguments)
        text += QStringLiteral(" '%1'").arg(argument);
    text += QStringLiteral(" (CWD:%1)").arg(m_currentDirectory);
    return text;
}

int STPrivilegedTask::launch()
{
    // Going on would replace m_process and so destroy the QProcess that is still running.
    if (m_running) {
        IM_Logger::info(QStringLiteral("Task already running: %1").arg(description()));
        return 0;
    }
    const QString program = elevator();
    if (program.isEmpty()) {
        IM_Logger::error(QStringLiteral("No way to run a program as administrator on this system (pkexec missing)"));
        return kElevationUnavailable;
    }

    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    // pkexec wants the program as an absolute path and takes the rest as its arguments.
    m_process->setArguments(QStringList {m_launchPath} + m_arguments);
    m_process->setWorkingDirectory(m_currentDirectory);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // A program that reads its input sees the end of it at once instead of waiting for someone to
    // type.
    m_process->setStandardInputFile(QProcess::nullDevice());
    endWithThisProcess(*m_process);
    connect(m_process.get(), &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus exitStatus) {
        // The exit code means nothing after a crash, so a killed program gets kKilled: exit code 3
        // is reported as 3, an end by SIGKILL as 128.
        finish(exitStatus == QProcess::NormalExit ? exitCode : kKilled);
    });
    // QProcess does not emit finished for a program that failed to start, so that end has to be
    // caught here. Other errors are left to finished.
    connect(m_process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && m_running) {
            IM_Logger::error(QStringLiteral("Could not start %1: %2").arg(description(), m_process->errorString()));
            // Reported from the event loop, like every other end, even when start() failed at once.
            QMetaObject::invokeMethod(
                this, [this] { finish(kCouldNotStart); }, Qt::QueuedConnection);
        }
    });
    // Set before start(), which may emit errorOccurred before it returns; the handler above
    // ignores the error unless the task counts as running.
    m_running = true;
    m_status = 0;
    m_process->start();
    if (m_running)
        m_pid = m_process->processId();
    return 0;
}

void STPrivilegedTask::finish(int status)
{
    // One run can report its end twice: after a failed start, waitUntilExit() may finish the task
    // while the queued call is still pending. The second report must change nothing.
    if (!m_running)
        return;
    // The state is settled before anyone is told, so observers and the handler see a stopped task
    // with its final status.
    m_running = false;
    m_status = status;
    if (m_waiting)
        return;
    NotificationCenter::defaultCenter().post(QStringLiteral("STPrivilegedTaskDidTerminateNotification"), this);
    if (m_handler)
        m_handler(*this);
}

void STPrivilegedTask::waitUntilExit()
{
    if (!m_running || !m_process) {
        IM_Logger::info(QStringLiteral("Task %1 is not running").arg(description()));
        return;
    }
    // waitForFinished() can emit finished from inside the wait; this flag lets finish() record the
    // status without notifying.
    m_waiting = true;
    m_process->waitForFinished(-1);
    if (m_running) { // it never started, or was gone before the wait could see it end
        if (m_process->error() == QProcess::FailedToStart)
            finish(kCouldNotStart);
        else
            finish(m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : kKilled);
    }
    m_waiting = false;
}
