#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>

// The processes other than this one (not yet reaped zombies aside) whose command line names a path
// inside folder: the workers a conversion started for an output there.
inline QList<int> processesNaming(const QString &folder)
{
    QList<int> pids;
    const QByteArray needle = QFile::encodeName(folder) + '/';
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid || pid == QCoreApplication::applicationPid())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(needle))
            pids << pid;
    }
    return pids;
}

// Whether every thread of the process has stopped (a stop signal is taken in by each thread in its
// own time: one in the middle of a write or a rename ends it first). A process that is gone counts
// as stopped: it changes nothing any more.
inline bool everyThreadStopped(int pid)
{
    const auto threads = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return std::all_of(threads.begin(), threads.end(), [pid](const QString &thread) {
        QFile stat(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(thread));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        // "tid (name) S ...": the state follows the name, which may itself hold spaces or brackets.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
        return state == 'T' || state == 't' || state == 'Z' || state == 'X';
    });
}
