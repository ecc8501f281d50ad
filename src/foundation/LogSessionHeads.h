#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;

// "Vantiqa-sessions.log" beside the application log: the first lines of each recent session, so that
// a run's start (its version, its arguments, what the start-up found) and the starts of the runs
// before it outlive the rotation of "Vantiqa.log", however many lines a long job writes there.
//
// The file reads, oldest session first:
//   --- Session of process 4242, started 2026-05-04T09:12:01.517 ---
//   2026-05-04T09:12:01.518 [INFO] (7f3a...) Vantiqa 1.0.0 (process 4242) started with arguments: ...
//   ...
//   (the rest of this session is in Vantiqa.log)      <- only where the head reached its bound
//
// Bounded: a head holds at most headLines entries and headSize bytes (a long entry is shortened),
// and when a session begins the oldest heads are dropped so that the file, with the new head at its
// largest, stays within fileSize and keptSessions. Dropping rewrites the file in one step (temporary
// file, then rename); the lines of the open head are appended one write each, as the log's are.
//
// Used by the log's writer only, from its one thread: not thread-safe by itself.
class LogSessionHeads
{
public:
    struct Limits
    {
        int headLines;
        qint64 headSize;
        qint64 fileSize;
        int keptSessions;
    };

    static inline const QString fileName = QStringLiteral("Vantiqa-sessions.log");
    // The first characters of the line that starts each session's head.
    static constexpr char sessionMark[] = "--- Session ";
    // An entry longer than this many characters is shortened in the head (it is whole in the log).
    static constexpr qsizetype entryLength = 2000;

    explicit LogSessionHeads(Limits limits);
    ~LogSessionHeads();
    LogSessionHeads(const LogSessionHeads &) = delete;
    LogSessionHeads &operator=(const LogSessionHeads &) = delete;

    // Opens a new head in the folder's file (the folder exists), after dropping the oldest heads that
    // would leave it no room; title is the session's first line (without its line break). A head still
    // open is ended first.
    void begin(const QString &folder, const QString &title);
    // Whether lines go to a head now.
    bool isOpen() const { return m_file != nullptr; }
    // Adds one entry (a whole line, with its line break) to the open head; the head ends, with a note
    // saying so, when the entry would pass its bounds.
    void add(const QByteArray &line);
    // Ends the open head; its file stays as it is.
    void end();

private:
    // Drops the oldest heads of the file at path until it has room for one more head; false when the
    // file cannot be read or rewritten. *lineBreakFirst tells whether what is kept ends mid-line.
    bool makeRoom(const QString &path, bool *lineBreakFirst) const;
    bool append(const QByteArray &bytes);

    Limits m_limits;
    std::unique_ptr<QFile> m_file; // the open head's file; null between heads
    int m_lines = 0;
    qint64 m_bytes = 0;
};
