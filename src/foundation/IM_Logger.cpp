#include "IM_Logger.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <memory>
#include <mutex>

#include <sys/stat.h>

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

// The log file as it is kept open between lines. Opening, measuring and closing the file for every
// line made each line cost several system calls, and lists of hundreds of rows log a few lines each
// on the main thread. Guarded by logMutex().
struct OpenLog
{
    QString path;
    std::unique_ptr<QFile> file;
    qint64 size = 0;
    QElapsedTimer checked; // since the file on disk was last confirmed to be the one open

    // Whether the open file is still the one at the path (nobody moved or removed it meanwhile).
    bool stillAtPath() const
    {
        struct stat onDisk
        {
        }, open {};
        return ::stat(QFile::encodeName(path).constData(), &onDisk) == 0 && ::fstat(file->handle(), &open) == 0
            && onDisk.st_dev == open.st_dev && onDisk.st_ino == open.st_ino;
    }
};

OpenLog &openLog()
{
    static OpenLog log;
    return log;
}

// How often a kept file is checked against the path: a log moved away by hand or by another copy of
// the program is followed within this time.
constexpr qint64 kCheckIntervalMs = 1000;

void write(const char *level, const QString &text)
{
    const QString line = QStringLiteral("%1 [%2] (%3) %4\n")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), QString::fromLatin1(level),
                                  QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16), text);
    const QByteArray bytes = line.toUtf8();

    std::lock_guard lock(logMutex());
    OpenLog &log = openLog();
    const QString logPath = currentFolder() + QStringLiteral("/Vantiqa.log");
    if (log.file && (log.path != logPath || (log.checked.elapsed() > kCheckIntervalMs && !log.stillAtPath())))
        log.file.reset();
    if (log.file && log.size + bytes.size() > IM_Logger::rotationSize) {
        log.file.reset();
        rotate(logPath);
    }
    if (!log.file) {
        if (!ensurePrivateFolder(QFileInfo(logPath).absolutePath()))
            return;
        const QFileInfo info(logPath);
        if (info.exists() && info.size() + bytes.size() > IM_Logger::rotationSize)
            rotate(logPath);
        // A log is appended to, not rewritten: a line lost in a crash is acceptable, a rewrite per line
        // is not. Unbuffered, so that every line is in the file once written.
        auto file = std::make_unique<QFile>(logPath);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
            return;
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        log.path = logPath;
        log.size = file->size();
        log.file = std::move(file);
        log.checked.start();
    } else if (log.checked.elapsed() > kCheckIntervalMs) {
        log.checked.restart();
    }
    if (log.file->write(bytes) == bytes.size())
        log.size += bytes.size();
    else
        log.file.reset(); // reopened by the next line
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
    // Made here, before the owners of worker threads that log ask for the folder, so that the kept
    // file outlives them when the process's statics go.
    openLog();
    std::lock_guard lock(logMutex());
    return currentFolder();
}
