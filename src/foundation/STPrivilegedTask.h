#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
class QProcess;

// Runs one program with administrator rights: `pkexec <launch path> <arguments...>` as an argument
// list (never a shell). polkit asks the user for the password in its own dialog, so the request is
// answered while the task runs, not by launch(): a refused or cancelled request ends the task with
// pkexec's status (126 dismissed, 127 not authorised).
//
// launch() returns at once; the end is reported on the thread that launched the task (normally the
// main thread) by "STPrivilegedTaskDidTerminateNotification" (object: the task) and then the
// termination handler. waitUntilExit() blocks and is meant for command-line tools, never for the
// main thread of the application.
//
// The task owns its process; destroying a running task kills pkexec (the elevated child may go on).
class STPrivilegedTask : public QObject
{
    Q_OBJECT
public:
    // launch() without a way to elevate (no pkexec on this system).
    static constexpr int kElevationUnavailable = -70001;
    // The status of a task whose program could not be started.
    static constexpr int kCouldNotStart = 127;
    // The status of a task whose program was killed by a signal (never 0, which means success).
    static constexpr int kKilled = 128;

    using TerminationHandler = std::function<void(STPrivilegedTask &)>;

    explicit STPrivilegedTask(QObject *parent = nullptr);
    explicit STPrivilegedTask(const QString &launchPath, const QStringList &arguments = {},
                              const QString &currentDirectory = {}, QObject *parent = nullptr);
    ~STPrivilegedTask() override;

    // Creates, launches and waits (blocking); the task is returned whatever the launch gave.
    static std::unique_ptr<STPrivilegedTask> launchedPrivilegedTask(const QString &launchPath,
                                                                    const QStringList &arguments = {},
                                                                    const QString &currentDirectory = {});

    QString launchPath() const { return m_launchPath; }
    void setLaunchPath(const QString &path) { m_launchPath = path; }
    QStringList arguments() const { return m_arguments; }
    void setArguments(const QStringList &arguments) { m_arguments = arguments; }
    // The process's current folder until set.
    QString currentDirectoryPath() const { return m_currentDirectory; }
    void setCurrentDirectoryPath(const QString &path) { m_currentDirectory = path; }
    // The child's standard output while the task exists; null before launch().
    QIODevice *outputFileHandle() const;
    bool isRunning() const { return m_running; }
    qint64 processIdentifier() const { return m_pid; }
    int terminationStatus() const { return m_status; }
    TerminationHandler terminationHandler() const { return m_handler; }
    void setTerminationHandler(TerminationHandler handler) { m_handler = std::move(handler); }

    // The program that grants the rights: "pkexec" from PATH unless set. Tests put a harmless
    // program here (one that runs its arguments, such as /usr/bin/env).
    QString elevator() const;
    void setElevator(const QString &program) { m_elevator = program; }

    // 0 when the program was started; kElevationUnavailable without an elevator. Launching a running
    // task logs and returns 0 without starting anything.
    int launch();
    // Blocks until the child ends; no notification and no handler then. Only logs when not running.
    void waitUntilExit();
    // Accepted and ignored: an elevated child cannot be stopped from here.
    void terminate() { }

    // Whether this system has a way to elevate (pkexec on PATH).
    static bool authorizationFunctionAvailable();

    // "STPrivilegedTask <launch path> '<argument>'... (CWD:<folder>)".
    QString description() const;

private:
    void finish(int status);

    QString m_launchPath;
    QStringList m_arguments;
    QString m_currentDirectory;
    QString m_elevator;
    std::unique_ptr<QProcess> m_process;
    TerminationHandler m_handler;
    bool m_running = false;
    bool m_waiting = false;
    qint64 m_pid = 0;
    int m_status = 0;
};
