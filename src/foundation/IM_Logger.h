#pragma once

#include <QString>

// The application log: one file "Vantiqa.log" in the XDG state folder ($XDG_STATE_HOME/Vantiqa/Logs,
// ~/.local/state when the variable is unset). Each line carries a time stamp, the level and the thread.
// The file is rotated by size so the log never grows without bound. Safe to call from any thread.
class IM_Logger
{
public:
    static void info(const QString &text);
    static void debug(const QString &text);
    static void error(const QString &text);

    // Redirects the log (tests, or a user-chosen folder). An empty folder returns to the default.
    static void setLogFolder(const QString &folder);
    static QString logFolder();

    // The size at which "Vantiqa.log" is rotated, and how many old files ("Vantiqa.log.1" ..) are kept.
    static constexpr qint64 rotationSize = 2 * 1024 * 1024;
    static constexpr int keptFiles = 3;
};
