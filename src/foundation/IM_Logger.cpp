#include "IM_Logger.h"

#include "LogLocation.h"
#include "LogSessionHeads.h"
#include "OwnFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include <pthread.h>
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

QString currentFolder()
{
    const QString &folder = overrideFolder();
    return folder.isEmpty() ? LogLocation::defaultFolder() : folder;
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
// line made each line cost several system calls. Only the writer's thread touches it.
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

// How often a kept file is checked against the path: a log moved away by hand or by another copy of
// the program is followed within this time.
constexpr qint64 kCheckIntervalMs = 1000;

// What the writer is handed: an entry, or the start or end of a session's head.
enum class Pending : quint8 { Entry, BeginSession, EndSessionHead };

// A line as it was logged; it is put into words and written by the writer's thread.
struct PendingLine
{
    Pending kind = Pending::Entry;
    QString folder; // the log folder when the line was logged
    qint64 msecs = 0; // since the epoch
    const char *level = "";
    quintptr thread = 0;
    QString text;
};

// An entry is one line: control characters (line breaks included) are written escaped ("\\n",
// "\\x1b"), so that no text can pass for an entry of its own. Text past this many characters is cut
// (and the cut said), so that a few huge entries cannot push the history out of the kept files.
constexpr qsizetype kMaxEntryLength = 16 * 1024;

bool needsEscape(char16_t c)
{
    return (c < 0x20 && c != u'\t') || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

// The text of an entry as one line: control and line-separating characters written as escapes.
QString escapedText(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && !needsEscape(text.at(i).unicode()))
        ++i;
    if (i == text.size())
        return text;
    QString escaped = text.left(i);
    escaped.reserve(text.size() + 16);
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!needsEscape(c))
            escaped += QChar(c);
        else if (c == u'\n')
            escaped += QLatin1String("\\n");
        else if (c == u'\r')
            escaped += QLatin1String("\\r");
        else if (c > 0xff)
            escaped += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
        else
            escaped += QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
    }
    return escaped;
}

QString timeStamp(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(Qt::ISODateWithMs);
}

// The entry as one line of the file; a text longer than textLength is shortened and says so.
QByteArray entryLine(const PendingLine &pending, const QString &stamp,
                     qsizetype textLength = std::numeric_limits<qsizetype>::max())
{
    QString text = escapedText(pending.text);
    if (text.size() > textLength) {
        const qsizetype cut = text.size() - textLength;
        text.truncate(textLength);
        text += QStringLiteral(" ... (%1 more characters in Vantiqa.log)").arg(cut);
    }
    return QStringLiteral("%1 [%2] (%3) %4\n")
        .arg(stamp, QString::fromLatin1(pending.level), QString::number(pending.thread, 16), text)
        .toUtf8();
}

void writeLine(OpenLog &log, const QString &folder, const QByteArray &bytes)
{
    const QString logPath = folder + QStringLiteral("/Vantiqa.log");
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
        // is not. Unbuffered, so that every line is in the file once written. Never anything but a
        // regular file: a FIFO there would hold this thread, and the quit that waits for it, for good.
        auto file = OwnFile::open(logPath, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        if (!file)
            return;
        ::fchmod(file->handle(), S_IRUSR | S_IWUSR);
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

void writeEntry(OpenLog &log, LogSessionHeads &heads, const PendingLine &pending)
{
    switch (pending.kind) {
    case Pending::BeginSession:
        if (ensurePrivateFolder(pending.folder))
            heads.begin(pending.folder,
                        QStringLiteral("%1of process %2, started %3 ---")
                            .arg(QLatin1String(LogSessionHeads::sessionMark))
                            .arg(QCoreApplication::applicationPid())
                            .arg(timeStamp(pending.msecs)));
        return;
    case Pending::EndSessionHead:
        heads.end();
        return;
    case Pending::Entry:
        break;
    }
    const QString stamp = timeStamp(pending.msecs);
    writeLine(log, pending.folder, entryLine(pending, stamp));
    if (heads.isOpen())
        heads.add(entryLine(pending, stamp, LogSessionHeads::entryLength));
}

// Writes the lines on a thread of its own, in the order they were logged: a caller (the main thread
// above all, which logs a few lines for every row of a long list) never waits for the disk or for the
// time zone to be read.
class LogWriter
{
public:
    LogWriter()
        : thread_([this] { run(); })
    {
    }
    ~LogWriter()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    LogWriter(const LogWriter &) = delete;
    LogWriter &operator=(const LogWriter &) = delete;

    void post(PendingLine line)
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(line));
            ++posted_;
        }
        wake_.notify_one();
    }

    // Returns once every line posted before the call is written.
    void flush()
    {
        // A line logged while a line is written (a warning of the file layer) must not wait for itself.
        if (std::this_thread::get_id() == thread_.get_id())
            return;
        std::unique_lock lock(mutex_);
        const quint64 target = posted_;
        written_.wait(lock, [&] { return done_ >= target || stopped_; });
    }

private:
    void run()
    {
        OpenLog log;
        LogSessionHeads heads({IM_Logger::sessionHeadLines, IM_Logger::sessionHeadSize, IM_Logger::sessionsFileSize,
                               IM_Logger::keptSessions});
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) {
                stopped_ = true;
                written_.notify_all();
                return;
            }
            std::deque<PendingLine> batch;
            batch.swap(queue_);
            lock.unlock();
            for (const PendingLine &line : batch)
                writeEntry(log, heads, line);
            lock.lock();
            done_ += batch.size();
            written_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::deque<PendingLine> queue_;
    quint64 posted_ = 0;
    quint64 done_ = 0;
    bool stop_ = false;
    bool stopped_ = false;
    std::thread thread_; // last: it starts once the rest is made
};

// Set in the child of a fork that does not start another program (a test running a call as another
// user, say): the writer's thread did not come along, so the child writes its lines itself, at once.
// Waiting for the thread would wait for good.
std::atomic<bool> inForkedChild {false};

LogWriter &writer()
{
    static LogWriter instance;
    static const bool forkWatched = [] {
        ::pthread_atfork(nullptr, nullptr, [] { inForkedChild = true; });
        return true;
    }();
    Q_UNUSED(forkWatched);
    return instance;
}

void writeInForkedChild(const PendingLine &line)
{
    static OpenLog log;
    static LogSessionHeads heads({IM_Logger::sessionHeadLines, IM_Logger::sessionHeadSize, IM_Logger::sessionsFileSize,
                                  IM_Logger::keptSessions});
    writeEntry(log, heads, line);
}

void post(PendingLine line)
{
    line.msecs = QDateTime::currentMSecsSinceEpoch();
    {
        std::lock_guard lock(logMutex());
        line.folder = currentFolder();
    }
    if (inForkedChild)
        writeInForkedChild(line);
    else
        writer().post(std::move(line));
}

void write(const char *level, const QString &text)
{
    PendingLine line;
    line.level = level;
    line.thread = reinterpret_cast<quintptr>(QThread::currentThreadId());
    if (text.size() > kMaxEntryLength)
        line.text = text.left(kMaxEntryLength)
            + QStringLiteral(" ... (%1 more characters cut)").arg(text.size() - kMaxEntryLength);
    else
        line.text = text;
    post(std::move(line));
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
    // An error is on disk before the caller goes on: it may be the last line before a crash.
    write("ERROR", text);
    IM_Logger::flush();
}

void IM_Logger::beginSession()
{
    PendingLine begin;
    begin.kind = Pending::BeginSession;
    post(std::move(begin));
}

void IM_Logger::endSessionHead()
{
    PendingLine end;
    end.kind = Pending::EndSessionHead;
    post(std::move(end));
}

void IM_Logger::flush()
{
    if (!inForkedChild)
        writer().flush();
}

void IM_Logger::setLogFolder(const QString &folder)
{
    std::lock_guard lock(logMutex());
    overrideFolder() = folder;
}

QString IM_Logger::logFolder()
{
    // Made here, before the owners of worker threads that log ask for the folder, so that the writer
    // outlives them when the process's statics go.
    writer();
    std::lock_guard lock(logMutex());
    return currentFolder();
}
