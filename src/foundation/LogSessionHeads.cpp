#include "LogSessionHeads.h"

#include "AtomicFile.h"
#include "OwnFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <sys/stat.h>

namespace {

// Written where a head reaches its bounds, so that a reader knows where the session goes on.
constexpr char kCutNote[] = "(the rest of this session is in Vantiqa.log)\n";
constexpr qint64 kCutNoteSize = sizeof(kCutNote) - 1;

// A file this many times its bound was not written by this class alone (it was appended to by hand):
// only its end is read when room is made, and what it held before goes.
constexpr qint64 kReadLimitFactor = 4;

} // namespace

LogSessionHeads::LogSessionHeads(Limits limits)
    : m_limits(limits)
{
}

LogSessionHeads::~LogSessionHeads() = default;

void LogSessionHeads::begin(const QString &folder, const QString &title)
{
    end();
    const QString path = folder + QLatin1Char('/') + fileName;
    bool lineBreakFirst = false;
    if (!makeRoom(path, &lineBreakFirst))
        return;
    // Appended, as the log is: a head line lost in a crash is acceptable, a rewrite per line is not.
    auto file = OwnFile::open(path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    if (!file)
        return;
    ::fchmod(file->handle(), S_IRUSR | S_IWUSR);
    m_file = std::move(file);
    m_lines = 0;
    m_bytes = 0;
    // A head cut short by a crash may lack its last line break: the title starts a line of its own.
    if (!append((lineBreakFirst ? QByteArray("\n") : QByteArray()) + title.toUtf8() + '\n'))
        end();
}

void LogSessionHeads::add(const QByteArray &line)
{
    if (!m_file)
        return;
    if (m_lines >= m_limits.headLines || m_bytes + line.size() + kCutNoteSize > m_limits.headSize) {
        append(QByteArray(kCutNote, kCutNoteSize));
        end();
        return;
    }
    if (append(line))
        ++m_lines;
    else
        end();
}

void LogSessionHeads::end()
{
    m_file.reset();
}

bool LogSessionHeads::append(const QByteArray &bytes)
{
    if (m_file->write(bytes) != bytes.size())
        return false;
    m_bytes += bytes.size();
    return true;
}

bool LogSessionHeads::makeRoom(const QString &path, bool *lineBreakFirst) const
{
    if (!QFileInfo::exists(path))
        return true;
    // Only a regular file is read (anything else is set aside, and the name is free for a new file),
    // and only its end: it may have grown past any bound since it was measured.
    const std::unique_ptr<QFile> file = OwnFile::open(path, QIODevice::ReadOnly);
    if (!file)
        return !QFileInfo::exists(path);
    const qint64 readLimit = kReadLimitFactor * m_limits.fileSize;
    const bool partial = file->size() > readLimit;
    if (partial)
        file->seek(file->size() - readLimit);
    const QByteArray text = file->read(readLimit);
    file->close();

    // The heads in the file, oldest first; whatever comes before the first mark counts as one more
    // (the oldest) and goes first.
    QList<QByteArrayView> heads;
    const QByteArray mark = QByteArray("\n") + sessionMark;
    qsizetype start = 0;
    for (;;) {
        const qsizetype next = text.indexOf(mark, start);
        const qsizetype end = next < 0 ? text.size() : next + 1;
        if (end > start)
            heads.append(QByteArrayView(text).sliced(start, end - start));
        if (next < 0)
            break;
        start = next + 1;
    }

    // Room for the new head at its largest (and the line break it may need first), and for its count.
    // Of a file read from its middle, the first piece is the end of a head whose start was not read.
    const qint64 budget = m_limits.fileSize - m_limits.headSize - 1;
    qint64 size = text.size();
    qsizetype dropped = 0;
    while (dropped < heads.size()
           && ((partial && dropped == 0) || size > budget || heads.size() - dropped > m_limits.keptSessions - 1))
        size -= heads.at(dropped++).size();
    *lineBreakFirst = size > 0 && !text.endsWith('\n');
    if (dropped == 0)
        return true;
    QByteArray kept;
    kept.reserve(size);
    for (qsizetype i = dropped; i < heads.size(); ++i)
        kept += heads.at(i);
    return writeFileAtomically(path, kept);
}
