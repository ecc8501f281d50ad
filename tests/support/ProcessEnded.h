#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

#include <csignal>

// Whether the process has ended: there is no such process, or it died and waits for its parent to
// collect it (a program whose parent was killed is handed to another, which may never do so).
inline bool processHasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // "pid (name) state ...": the name may hold blanks and parentheses, the state follows the last ")".
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.size() < close + 3 || line.at(close + 2) == 'Z' || line.at(close + 2) == 'X';
}

// Kills the process outright (SIGKILL: nothing of its own runs) and answers whether the program it
// started ended too, waiting for that with generous bounds.
inline bool programEndsWhenItsStarterIsKilled(QProcess &starter, qint64 program)
{
    ::kill(pid_t(starter.processId()), SIGKILL);
    if (!starter.waitForFinished(30000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!processHasEnded(program) && waited.elapsed() < 30000)
        QThread::msleep(20);
    return processHasEnded(program);
}

// Ends both, whatever a test left running (program: 0 when it never started).
inline void endBoth(QProcess &starter, qint64 program)
{
    starter.kill();
    starter.waitForFinished(10000);
    if (program > 0 && !processHasEnded(program))
        ::kill(pid_t(program), SIGKILL);
}
