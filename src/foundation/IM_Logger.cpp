#include "IM_Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <mutex>

namespace {

std::mutex &logMutex()
{
    static std::mutex m;
    return m;
}

// Guarded by logMutex(). Empty means the default folder, which follows the environment at each write
// so that a changed XDG_STATE_HOME (as in tests) is honoured.
QString &overrideFolder()
{
    static QString folder;
    return folder;
}

QString defaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Vantiqa/Logs");
}

QString currentFolder()
{
    const QString &folder = overrideFolder();
    return folder.isEmpty() ? defaultFolder() : folder;
}

// Creates the folder and its missing parents, each private to the user.
bool ensurePrivateFolder(const QString &path)
{
    QStringList missing;
    for (QDir dir(path); !dir.exists(); dir.setPath(QFileInfo(dir.absolutePath()).absolutePath())) {
        missing.prepend(dir.absolutePath());
        if (dir.isRoot())
            break;
    }
    for (const QString &folder : missing) {
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            return false;
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return true;
}

void rotate(const QString &logPath)
{
    const QString oldest = logPath + QLatin1Char('.') + QString::number(IM_Logger::keptFiles);
    QFile::remove(oldest);
    for (int i = IM_Logger::keptFiles - 1; i >= 1; --i) {
        const QString from = logPath + QLatin1Char('.') + QString::number(i);
        if (QFileInfo::exists(from))
            QFile::rename(from, logPath + QLatin1Char('.') + QString::number(i + 1));
    }
    QFile::rename(logPath, logPath + QStringLiteral(".1"));
}

void write(const char *level, const QString &text)
{
    const QString line = QStringLiteral("%1 [%2] (%3) %4\n")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), QString::fromLatin1(level),
                                  QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16), text);
    const QByteArray bytes = line.toUtf8();

    std::lock_guard lock(logMutex());
    const QString folder = currentFolder();
    if (!ensurePrivateFolder(folder))
        return;
    const QString logPath = folder + QStringLiteral("/Vantiqa.log");
    const QFileInfo info(logPath);
    if (info.exists() && info.size() + bytes.size() > IM_Logger::rotationSize)
        rotate(logPath);
    // A log is appended to, not rewritten: a line lost in a crash is acceptable, a rewrite per line is not.
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
}

} // namespace

void IM_Logger::info(const QString &text)
{
    write("INFO", text);
}

void IM_Logger::debug(const QString &text)
{
    write("DEBUG", text);
}

void IM_Logger::error(const QString &text)
{
    write("ERROR", text);
}

void IM_Logger::setLogFolder(const QString &folder)
{
    std::lock_guard lock(logMutex());
    overrideFolder() = folder;
}

QString IM_Logger::logFolder()
{
    std::lock_guard lock(logMutex());
    return currentFolder();
}
