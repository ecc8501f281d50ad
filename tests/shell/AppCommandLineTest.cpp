// The command line: options answered early, files made absolute for a running instance, addresses
// kept, and what a running instance accepts from the socket.

#include "AppCommandLine.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Action = AppCommandLine::Action;

TEST(AppCommandLine, ParsesOptionsFilesAndAddresses)
{
    const QString cwd = u"/home/u/Videos"_s;
    const struct
    {
        QStringList arguments;
        Action action;
        QStringList files;
        QStringList addresses;
    } cases[] = {
        {{}, Action::Run, {}, {}},
        {{u"clip.mp4"_s, u"../Music/a b.mp3"_s, u"/abs/x.mkv"_s},
         Action::Run,
         {u"/home/u/Videos/clip.mp4"_s, u"/home/u/Music/a b.mp3"_s, u"/abs/x.mkv"_s},
         {}},
        {{u"drelvo://cGFnZVVybD1odHRwOi8veA=="_s, u"https://example.org/watch?v=1"_s},
         Action::Run,
         {},
         {u"drelvo://cGFnZVVybD1odHRwOi8veA=="_s, u"https://example.org/watch?v=1"_s}},
        {{u"file:///tmp/a%20b.mp4"_s}, Action::Run, {u"/tmp/a b.mp4"_s}, {}},
        // A file address names a file only with an absolute path on this machine; the rest is dropped,
        // never handed on as an empty path or as another machine's path read as a local one.
        {{u"file://"_s, u"file://localhost/tmp/x.mp4"_s, u"file://nas/share/y.mp4"_s, u"file://localhost"_s},
         Action::Run,
         {u"/tmp/x.mp4"_s},
         {}},
        {{u"--"_s, u"-odd name.mp4"_s, u"--help"_s},
         Action::Run,
         {u"/home/u/Videos/-odd name.mp4"_s, u"/home/u/Videos/--help"_s},
         {}},
        {{u"a.mp4"_s, u"--help"_s}, Action::ShowHelp, {}, {}},
        {{u"-v"_s}, Action::ShowVersion, {}, {}},
        {{u"--frobnicate"_s}, Action::Fail, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const AppCommandLine line = AppCommandLine::parse(c.arguments, cwd);
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::Run) {
            EXPECT_EQ(line.files, c.files);
            EXPECT_EQ(line.addresses, c.addresses);
        }
        if (c.action == Action::Fail) {
            EXPECT_TRUE(line.error.contains(u"--frobnicate"_s));
        }
    }
}

TEST(AppCommandLine, EarlyActionNeedsNoApplication)
{
    const char *help[] = {"vantiqa", "x.mp4", "--help"};
    const char *version[] = {"vantiqa", "--version"};
    const char *afterSeparator[] = {"vantiqa", "--", "--help"};
    const char *plain[] = {"vantiqa", "-platform", "offscreen"};
    EXPECT_EQ(AppCommandLine::earlyAction(3, help), Action::ShowHelp);
    EXPECT_EQ(AppCommandLine::earlyAction(2, version), Action::ShowVersion);
    EXPECT_EQ(AppCommandLine::earlyAction(3, afterSeparator), Action::Run);
    EXPECT_EQ(AppCommandLine::earlyAction(3, plain), Action::Run);
    EXPECT_TRUE(AppCommandLine::versionText().startsWith(u"Vantiqa "_s));
}

// A person asking for help learns where the log is: the folder the environment gives now, and how it is
// found when the variable is not set.
TEST(AppCommandLine, TheHelpNamesTheLogFolder)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/srv/state of mine");
    const QString help = AppCommandLine::helpText();
    qputenv("XDG_STATE_HOME", saved);
    EXPECT_TRUE(help.contains(u"\n  /srv/state of mine/Vantiqa/Logs\n"_s)) << help.toStdString();
    EXPECT_TRUE(help.contains(u"$XDG_STATE_HOME/Vantiqa/Logs"_s));
    EXPECT_TRUE(help.contains(u"~/.local/state/Vantiqa/Logs"_s));
    EXPECT_TRUE(help.contains(u"Vantiqa.log"_s) && help.contains(u"Vantiqa-sessions.log"_s));
}

TEST(AppCommandLine, ForwardedArgumentsRoundTripAndRelativePathsAreRefused)
{
    const AppCommandLine line
        = AppCommandLine::parse({u"drelvo://abc"_s, u"-"_s, u"x.mp4"_s, u"--"_s, u"-y.mp4"_s}, u"/w"_s);
    ASSERT_EQ(line.action, Action::Run);
    const AppCommandLine received = AppCommandLine::fromForwarded(line.forwardedArguments());
    EXPECT_EQ(received.files, line.files);
    EXPECT_EQ(received.addresses, line.addresses);

    // Whatever else writes to the instance socket: relative paths mean nothing to the running app.
    // Names starting with ":" are Qt's resources to Qt's file classes, never files of the user's.
    const AppCommandLine stray = AppCommandLine::fromForwarded({u"relative.mp4"_s, u"/abs/ok.mp4"_s,
                                                                u":/qt-project.org/qmessagebox/images/qtlogo-64.png"_s,
                                                                u":x.mp4"_s, u"--"_s, u":/after.mp4"_s});
    EXPECT_EQ(stray.files, QStringList {u"/abs/ok.mp4"_s});
    EXPECT_TRUE(AppCommandLine::fromForwarded({u"file://"_s}).files.isEmpty());
    // Given on the command line, such a name is a file in the working folder.
    EXPECT_EQ(AppCommandLine::parse({u":x.mp4"_s, u":/y.mp4"_s}, u"/w"_s).files,
              (QStringList {u"/w/:x.mp4"_s, u"/w/:/y.mp4"_s}));
}
