#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Runs the adb program: always with an argument list, never through a local shell. Commands that
// adb hands to the phone's own shell ("shell ...") must quote their values with remoteShellQuote,
// because the phone's shell splits them again. Blocking: call off the main thread.
class AdbHelper
{
public:
    struct Listed
    {
        QString serial;
        QString state; // "device", "unauthorized", "offline", ...
        QString model; // from the "model:" field, underscores as spaces
    };
    struct Result
    {
        bool ok = false; // started and exited with status 0
        QByteArray output; // standard output
        QByteArray errorOutput; // standard error
    };

    // The program: the configured path, else "adb" beside the executable, else adb on PATH.
    static QString adbPath();
    // An empty path goes back to the search.
    static void setAdbPath(const QString &path);

    // adb [-s serial] arguments..., waiting at most timeoutMs. When stopped answers true the program is
    // ended at once and the result is a failure.
    static Result run(const QStringList &arguments, const QString &serial = {}, int timeoutMs = 30000,
                      const std::function<bool()> &stopped = {});
    // The output of an adb command for the device, as text (empty when it could not run).
    static QString pipeExecuteCmd(const QStringList &arguments, const QString &serial);

    // Removes a file on the phone; true once no file is there (false also when the phone cannot be
    // reached).
    static bool removeRemoteFile(const QString &devicePath, const QString &serial);
    // Renames a file on the phone to a name nothing holds; true once it was moved. An existing file
    // (or folder) under the new name is left as it is and the move fails, with taken (when given) set.
    static bool moveRemoteFile(const QString &from, const QString &to, const QString &serial, bool *taken = nullptr);

    // value in single quotes for a POSIX shell ('it'"'"'s' style for embedded quotes).
    static QString remoteShellQuote(const QString &value);
    // The devices of "adb devices -l".
    static QList<Listed> parseDevices(const QString &output);
};
