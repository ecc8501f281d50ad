#pragma once

#include <QString>

// The application log: one file "Vantiqa.log" in the XDG state folder ($XDG_STATE_HOME/Vantiqa/Logs,
// ~/.local/state when the variable is unset). Each line carries a time stamp, the level and the thread.
// The file is rotated by size so the log never grows without bound. Safe to call from any thread.
// Lines are written by a thread of the logger's own, in the order they were logged; an error line is
// written before error() returns.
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
};
