#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in for pkexec, put first on PATH for its lifetime. It records the argument list it was
// started with (one argument a line) and ends as polkit's pkexec would: with the program's own
// status when the rights are granted (it then runs the program, as the user running the test), 126
// when the password dialog was dismissed, 127 when the rights were refused.
class FakePkexec
{
public:
    enum Answer { Granted = 0, Dismissed = 126, Refused = 127 };

    FakePkexec()
        : m_oldPath(qgetenv("PATH"))
    {
        const QString script = m_dir.filePath(QStringLiteral("pkexec"));
        QFile file(script);
        if (file.open(QIODevice::WriteOnly)) {
            const QByteArray dir = QFile::encodeName(m_dir.path());
            file.write("#!/bin/sh\n"
                       "printf '%s\\n' \"$@\" > '"
                       + dir + "/arguments'\n" + "status=$(cat '" + dir + "/answer')\n"
                       + "[ \"$status\" = 0 ] && exec \"$@\"\nexit \"$status\"\n");
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        setAnswer(Granted);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
    }
    ~FakePkexec() { qputenv("PATH", m_oldPath); }
    FakePkexec(const FakePkexec &) = delete;
    FakePkexec &operator=(const FakePkexec &) = delete;

    void setAnswer(Answer answer)
    {
        QFile file(m_dir.filePath(QStringLiteral("answer")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(int(answer)));
    }
    // Makes pkexec missing: PATH holds only an empty folder.
    void removeFromPath() { qputenv("PATH", QFile::encodeName(m_empty.path())); }

    bool wasRun() const { return QFile::exists(m_dir.filePath(QStringLiteral("arguments"))); }
    // The arguments of the last run.
    QStringList arguments() const
    {
        QFile file(m_dir.filePath(QStringLiteral("arguments")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    void forgetRun() { QFile::remove(m_dir.filePath(QStringLiteral("arguments"))); }

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_empty;
    QByteArray m_oldPath;
};
