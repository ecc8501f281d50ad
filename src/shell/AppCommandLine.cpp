/*
 * Sorts command line arguments into files, addresses or an action that ends the program early, and
 * carries the first two between instances. earlyAction scans the raw arguments, while parse does
 * the full reading and resolves relative names. forwardedArguments and fromForwarded are a pair:
 * the first writes addresses, then "--", then files, and the second relies on that separator to
 * tell them apart. A change to one needs the matching change to the other.
 */
#include "AppCommandLine.h"

#include "AppVersion.h"
#include "LogLocation.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

#include <cstring>

namespace {

// Needs a letter first and "://" after the scheme, so "clip:1.mp4" counts as a file name and not
// as an address.
bool isAddress(const QString &argument)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(argument).hasMatch();
}

// An absolute path of the file system; Qt's own rule also counts its resource names (":/...").
bool isLocalAbsolute(const QString &path)
{
    return path.startsWith(QLatin1Char('/'));
}

void addOperand(AppCommandLine &line, const QString &argument, const QString &workingFolder)
{
    if (isAddress(argument)) {
        const QUrl url(argument);
        if (!url.isLocalFile()) {
            line.addresses << argument;
            return;
        }
        // "file://" with no path, or with another machine's name, names no file here: dropped like a
        // relative path from the socket rather than handed on as an empty or wrong path.
        const bool thisMachine = url.host().isEmpty() || url.host() == QLatin1String("localhost");
        const QString path = url.path(QUrl::FullyDecoded);
        if (thisMachine && isLocalAbsolute(path))
            line.files << QDir::cleanPath(path);
        return;
    }
    // Qt takes a name starting with ":" for one of its resources: a file given so is relative.
    line.files << QDir::cleanPath(isLocalAbsolute(argument) ? argument : workingFolder + QLatin1Char('/') + argument);
}

} // namespace

// Reads from left to right and returns at the first option it meets, so "--help --bad" shows help
// while "--bad --help" fails. Operands read before that option stay in the result, so callers
// should look at action first.
AppCommandLine AppCommandLine::parse(const QStringList &arguments, const QString &workingFolder)
{
    AppCommandLine line;
    bool options = true;
    for (const QString &argument : arguments) {
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        // A lone "-" is not an option and is taken as a file name.
        if (options && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
                line.action = Action::ShowHelp;
                return line;
            }
            if (argument == QLatin1String("-v") || argument == QLatin1String("--version")) {
                line.action = Action::ShowVersion;
                return line;
            }
            line.action = Action::Fail;
            line.error = QStringLiteral("unknown option: %1").arg(argument);
            return line;
        }
        // An empty argument would otherwise resolve to the working folder itself and be added as a
        // file.
        if (argument.isEmpty())
            continue;
        addOperand(line, argument, workingFolder);
    }
    return line;
}

// Starts at 1 to skip the program's name. Unlike parse it passes over options it does not know,
// since the toolkit has not yet taken its own out of the raw arguments; rejecting the rest is left
// to parse.
AppCommandLine::Action AppCommandLine::earlyAction(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (std::strcmp(argument, "--") == 0)
            break;
        if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0)
            return Action::ShowHelp;
        if (std::strcmp(argument, "-v") == 0 || std::strcmp(argument, "--version") == 0)
            return Action::ShowVersion;
    }
    return Action::Run;
}

QStringList AppCommandLine::forwardedArguments() const
{
    // Files after "--", so that a file named like an option stays a file.
    QStringList out = addresses;
    // With no files the separator is left out, so a request without operands forwards an empty
    // list.
    if (!files.isEmpty())
        out << QStringLiteral("--") << files;
    return out;
}

// Reads the list written by forwardedArguments. Before "--" both addresses and absolute paths are
// accepted; after it an argument is only ever a path, and one that does not start with "/" is
// dropped. Options have no meaning here, so "--help" is dropped as well. The empty working folder
// passed to addOperand is never used, because only addresses are sent there.
AppCommandLine AppCommandLine::fromForwarded(const QStringList &arguments)
{
    AppCommandLine line;
    bool afterSeparator = false;
    for (const QString &argument : arguments) {
        if (!afterSeparator && argument == QLatin1String("--")) {
            afterSeparator = true;
            continue;
        }
        if (argument.isEmpty())
            continue;
        // Another program may write to the socket: only absolute paths are taken as files.
        if (!afterSeparator && isAddress(argument))
            addOperand(line, argument, QString());
        else if (isLocalAbsolute(argument))
            line.files << QDir::cleanPath(argument);
    }
    return line;
}

QString AppCommandLine::helpText()
{
    // arg() puts the log folder in place of %1, so the help names the folder used on this machine.
    return QStringLiteral("Usage: vantiqa [OPTION]... [FILE | ADDRESS]...\n"
                          "Convert, edit, download and play video and audio.\n"
                          "\n"
                          "Files (video, audio, DVD folders, disc images) are added to the conversion list. A\n"
                          "\"drelvo://\" download request or a web page address goes to the Download page. When\n"
                          "Vantiqa already runs on this display, they are handed to that window, which comes to\n"
                          "the front.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     show this help and exit\n"
                          "  -v, --version  show the version and exit\n"
                          "  --             end of options: what follows is a file\n"
                          "\n"
                          "The log (Vantiqa.log, older entries in Vantiqa.log.1 to .3, and the start of each\n"
                          "recent run in Vantiqa-sessions.log) is kept in $XDG_STATE_HOME/Vantiqa/Logs\n"
                          "(~/.local/state/Vantiqa/Logs when XDG_STATE_HOME is not set); here:\n"
                          "  %1\n")
        .arg(LogLocation::defaultFolder());
}

QString AppCommandLine::versionText()
{
    return QStringLiteral("Vantiqa %1\n").arg(appVersion());
}
