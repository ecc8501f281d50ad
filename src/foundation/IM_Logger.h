#pragma once

#include <QString>

// The application log, in the XDG state folder ($XDG_STATE_HOME/Vantiqa/Logs, ~/.local/state when the
// variable is unset). What a person finds there:
//   Vantiqa.log           the latest entries, one a line: time stamp, level, thread, text;
//   Vantiqa.log.1 .. .3   older entries, ".1" the most recent: "Vantiqa.log" is rotated at rotationSize,
//                         so the four files never pass 8 MB, and a long job (an import logs a few lines
//                         for every file it adds) pushes the oldest entries out;
//   Vantiqa-sessions.log  the start of each recent run (its version, its arguments, what the start-up
//                         found), oldest first, each under a "--- Session ..." line: the entries logged
//                         between beginSession() and endSessionHead(), kept apart from the rotation so
//                         that no job takes them away; at most keptSessions heads and sessionsFileSize
//                         bytes (the oldest heads go first).
// So the whole folder stays under 8.5 MB.
//
// Safe to call from any thread. Entries are written by a thread of the logger's own, in the order they
// were logged; an error line is written before error() returns.
class IM_Logger
{
public:
    static void info(const QString &text);
    static void debug(const QString &text);
    static void error(const QString &text);
    // Returns once every line logged before the call is in the file (for readers of the file).
    static void flush();

    // Redirects the log (tests, or a user-chosen folder). An empty folder returns to the default.
    static void setLogFolder(const QString &folder);
    static QString logFolder();

    // The size at which "Vantiqa.log" is rotated, and how many old files ("Vantiqa.log.1" ..) are kept.
    static constexpr qint64 rotationSize = 2 * 1024 * 1024;
    static constexpr int keptFiles = 3;

    // A run's start: the entries logged from beginSession() on, until endSessionHead() or the head's
    // bounds, are also kept in "Vantiqa-sessions.log" (above). A head still open ends first.
    static void beginSession();
    static void endSessionHead();
    // The bounds of one session's head (longer entries are shortened there; whole in the log) and of
    // the file of heads.
    static constexpr int sessionHeadLines = 64;
    static constexpr qint64 sessionHeadSize = 32 * 1024;
    static constexpr qint64 sessionsFileSize = 512 * 1024;
    static constexpr int keptSessions = 50;
};
