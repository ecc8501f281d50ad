#pragma once

#include "AdbHelper.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in adb: writes each call's arguments, one per line after a "--" line, to argv.log, and
// answers from files of canned output: devices.txt, stat.txt, content.txt, df.txt; "pull" writes
// pulled.bin's bytes to its last argument; "exec-out" runs its command with this machine's shell, so
// that a phone's file can be a local one (exec-out.sh, when written, runs instead); "start-server" prints server.txt on
// standard error, as adb says there whether it started a server.
class StubAdb
{
public:
    StubAdb()
    {
        const QString script = QStringLiteral(R"SH(#!/bin/sh
dir="$(dirname "$0")"
{ echo "--"; for a in "$@"; do printf '%s\n' "$a"; done; } >> "$dir/argv.log"
[ "$1" = "-s" ] && shift 2
case "$1" in
devices) cat "$dir/devices.txt" ;;
pull) eval "last=\${$#}"; cat "$dir/pulled.bin" > "$last" ;;
exec-out) if [ -f "$dir/exec-out.sh" ]; then . "$dir/exec-out.sh"; else sh -c "$2"; fi ;;
start-server) [ -f "$dir/server.txt" ] && cat "$dir/server.txt" >&2 ;;
push) ;;
shell)
    case "$2" in
    stat) cat "$dir/stat.txt" ;;
    content) cat "$dir/content.txt" ;;
    df) cat "$dir/df.txt" ;;
    esac ;;
esac
exit 0
)SH");
        m_path = m_dir.filePath(QStringLiteral("adb"));
        write(QStringLiteral("adb"), script.toUtf8());
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        AdbHelper::setAdbPath(m_path);
    }
    ~StubAdb() { AdbHelper::setAdbPath({}); }

    void write(const QString &name, const QByteArray &content) { writeFile(m_dir.filePath(name), content); }
    // The argument lists of every call, in order.
    QList<QStringList> calls() const { return callsLoggedIn(m_dir.filePath(QStringLiteral("argv.log"))); }

    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }
    // The calls a stand-in adb logged to argvLog: each begins with a line "--", then one argument a line.
    static QList<QStringList> callsLoggedIn(const QString &argvLog)
    {
        QFile file(argvLog);
        file.open(QIODevice::ReadOnly);
        QList<QStringList> calls;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line == QLatin1String("--"))
                calls << QStringList();
            else if (!calls.isEmpty() && !line.isEmpty())
                calls.last() << line;
        }
        return calls;
    }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
