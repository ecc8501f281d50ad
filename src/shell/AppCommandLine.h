#pragma once

#include <QString>
#include <QStringList>

// What the user asked for on the command line, after the toolkit took its own options. Files become
// absolute paths against the folder the command was started in, so that a running instance that
// receives them (its own folder may differ) opens the same files. Addresses ("drelvo://...", web
// pages) are kept as they are; "file://" addresses of this machine become paths, and one without an
// absolute path is dropped.
class AppCommandLine
{
public:
    enum class Action {
        Run,
        ShowHelp,
        ShowVersion,
        Fail, // a bad option: error says which
    };

    Action action = Action::Run;
    QString error;
    QStringList files; // absolute, in the given order
    QStringList addresses; // in the given order

    // arguments: without the program's name. "--" ends the options: what follows is a file even when
    // it starts with "-".
    static AppCommandLine parse(const QStringList &arguments, const QString &workingFolder);
    // Whether --help or --version is among raw arguments: these are answered before anything that
    // needs a display is made.
    static Action earlyAction(int argc, const char *const *argv);

    // Files and addresses again, for handing to a running instance.
    QStringList forwardedArguments() const;
    // Splits what a running instance received (already absolute) the same way.
    static AppCommandLine fromForwarded(const QStringList &arguments);

    static QString helpText();
    static QString versionText();
};
