#include "AppPaths.h"

#include "TempHome.h"
#include "TemporaryFolders.h"
#include "TestHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

} // namespace

TEST(AppPaths, EveryFolderResolvesUnderTheHomeAndPrivateOnesAreCreated0700)
{
    struct Case
    {
        const char *name;
        std::function<QString()> get;
        QString expected; // relative to the temporary home
        bool isPrivate;
    };
    const Case cases[] = {
        {"support", &AppPaths::supportFolder, QStringLiteral(".local/share/Vantiqa"), true},
        {"brand support", &AppPaths::brandSupportFolder, QStringLiteral(".local/share/Pelliqo/Vantiqa"), true},
        {"logs", &AppPaths::logsFolder, QStringLiteral(".local/state/Vantiqa/Logs"), true},
        {"temporary", &AppPaths::temporaryFolder, QStringLiteral(".cache/Vantiqa/Temporary"), true},
        {"movies", &AppPaths::moviesFolder, QStringLiteral("Videos"), false},
        {"pictures", &AppPaths::picturesFolder, QStringLiteral("Pictures"), false},
        {"music", &AppPaths::musicFolder, QStringLiteral("Music"), false},
        {"config", &AppPaths::configFile, QStringLiteral(".config/Pelliqo/Vantiqa.conf"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.get();
        EXPECT_EQ(path, home() + QLatin1Char('/') + c.expected);
        if (c.isPrivate) {
            EXPECT_TRUE(QFileInfo(path).isDir());
            EXPECT_EQ(modeOf(path), 0700u);
        } else {
            EXPECT_FALSE(QFileInfo::exists(path)) << "only private folders are created";
        }
    }
    // The folders made on the way are private too.
    EXPECT_EQ(modeOf(home() + QStringLiteral("/.local/share/Pelliqo")), 0700u);
    EXPECT_EQ(modeOf(home() + QStringLiteral("/.cache/Vantiqa")), 0700u);
}

TEST(AppPaths, FollowsTheEnvironmentAtEachCall)
{
    // The state folder has no Qt location: an unset or relative variable means ~/.local/state.
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(AppPaths::logsFolder(), home() + QStringLiteral("/.local/state/Vantiqa/Logs"));
    ::setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(AppPaths::logsFolder(), home() + QStringLiteral("/.local/state/Vantiqa/Logs"));
    const QString state = home() + QStringLiteral("/elsewhere/state");
    ::setenv("XDG_STATE_HOME", qPrintable(state), 1);
    EXPECT_EQ(AppPaths::logsFolder(), state + QStringLiteral("/Vantiqa/Logs"));

    const QString data = home() + QStringLiteral("/data");
    ::setenv("XDG_DATA_HOME", qPrintable(data), 1);
    EXPECT_EQ(AppPaths::supportFolder(), data + QStringLiteral("/Vantiqa"));

    // The media folders are the user's XDG folders, wherever the user put them.
    QFile dirs(home() + QStringLiteral("/.config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_VIDEOS_DIR=\"$HOME/Filme\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    dirs.close();
    EXPECT_EQ(AppPaths::moviesFolder(), home() + QStringLiteral("/Filme"));
    EXPECT_EQ(AppPaths::picturesFolder(), home() + QStringLiteral("/Bilder"));
}

TEST(AppPaths, NewTemporaryFoldersAreFreshAndPrivate)
{
    const QString first = AppPaths::newTemporaryFolder();
    const QString second = AppPaths::newTemporaryFolder();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    for (const QString &folder : {first, second}) {
        EXPECT_EQ(QFileInfo(folder).absolutePath(), AppPaths::temporaryFolder());
        EXPECT_TRUE(QDir(folder).isEmpty());
        EXPECT_EQ(modeOf(folder), 0700u);
    }
}

// Each run's temporary folders go at its quit; at a start, those of runs that ended without cleaning
// up go too, but never one that a running instance holds (its lock is taken by an open file of its
// own: here a second open file of this process stands in for another instance).
TEST(AppPaths, TemporaryFoldersGoAtQuitAndStaleOnesAtStartButNeverAHeldOne)
{
    const QString root = AppPaths::temporaryFolder();
    const auto folders = [&] {
        QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        names.sort();
        return names;
    };
    TemporaryFolders::removeOwn(); // those of the tests before
    ASSERT_TRUE(folders().isEmpty());
    const QString mine = AppPaths::newTemporaryFolder();
    ASSERT_FALSE(mine.isEmpty());
    writeFile(mine + QStringLiteral("/frame.png"));

    // Left by a run that crashed: one from a version without locks, one with its lock file.
    const QString oldStyle = root + QStringLiteral("/0F8E5C6A-2B7D-4C39-9A11-3D5E7F901234");
    const QString crashed = root + QStringLiteral("/6B1D2E3F-4A5B-4C6D-8E9F-0A1B2C3D4E5F");
    writeFile(oldStyle + QStringLiteral("/thumb.jpg"));
    writeFile(crashed + QStringLiteral("/part.mp4"));
    writeFile(crashed + QStringLiteral(".lock"), {});
    // Held by another instance that is running.
    const QString held = root + QStringLiteral("/9A8B7C6D-5E4F-4A3B-8C2D-1E0F9A8B7C6D");
    writeFile(held + QStringLiteral(".lock"), {});
    const int holder = ::open(QFile::encodeName(held + QStringLiteral(".lock")).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    writeFile(held + QStringLiteral("/in-use.mp4"));
    // Not ours to remove: a folder by another name.
    const QString other = root + QStringLiteral("/notes");
    writeFile(other + QStringLiteral("/keep.txt"));

    EXPECT_EQ(TemporaryFolders::removeStale(), 2);
    const QStringList expected {QFileInfo(held).fileName(), QFileInfo(mine).fileName(), QStringLiteral("notes")};
    EXPECT_EQ(folders(), [&] {
        QStringList sorted = expected;
        sorted.sort();
        return sorted;
    }());
    EXPECT_FALSE(QFileInfo::exists(crashed + QStringLiteral(".lock")));

    TemporaryFolders::removeOwn();
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_FALSE(QFileInfo::exists(mine + QStringLiteral(".lock")));
    EXPECT_TRUE(QFileInfo::exists(held + QStringLiteral("/in-use.mp4")));

    // Once the other instance is gone, its folder is stale too.
    ::close(holder);
    EXPECT_EQ(TemporaryFolders::removeStale(), 1);
    EXPECT_EQ(folders(), QStringList {QStringLiteral("notes")});
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), QStringList {});
}

TEST(AppPaths, EnsurePrivateFolderCreatesTightensAndRefuses)
{
    const QString nested = home() + QStringLiteral("/a/b/c");
    QString error;
    ASSERT_TRUE(AppPaths::ensurePrivateFolder(nested, &error)) << qPrintable(error);
    for (const QString &folder : QStringList {home() + QStringLiteral("/a"), home() + QStringLiteral("/a/b"), nested})
        EXPECT_EQ(modeOf(folder), 0700u) << qPrintable(folder);

    // An existing folder of the user that others could read is made private.
    const QString open = home() + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkdir(open));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    EXPECT_TRUE(AppPaths::ensurePrivateFolder(open));
    EXPECT_EQ(modeOf(open), 0700u);
    // Existing parents are not the app's to change.
    ::chmod(QFile::encodeName(open).constData(), 0755);
    EXPECT_TRUE(AppPaths::ensurePrivateFolder(open + QStringLiteral("/inner")));
    EXPECT_EQ(modeOf(open), 0755u);

    // A file where a folder should be.
    QFile file(home() + QStringLiteral("/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    error.clear();
    EXPECT_FALSE(AppPaths::ensurePrivateFolder(file.fileName(), &error));
    EXPECT_TRUE(error.contains(file.fileName()));
    EXPECT_FALSE(AppPaths::ensurePrivateFolder(file.fileName() + QStringLiteral("/below")));
    EXPECT_FALSE(AppPaths::ensurePrivateFolder(QString()));
}

TEST(AppPaths, EnsurePrivateFolderRefusesAFolderOfAnotherUser)
{
    const QString foreign = home() + QStringLiteral("/foreign");
    ASSERT_TRUE(QDir().mkdir(foreign));
    ::chmod(QFile::encodeName(foreign).constData(), 0755);
    if (::chown(QFile::encodeName(foreign).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root can hand a folder to another user";
    QString error;
    EXPECT_FALSE(AppPaths::ensurePrivateFolder(foreign, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("another user")));
    EXPECT_EQ(modeOf(foreign), 0755u);
}

TEST(AppPaths, MacStylePathsMapOntoTheXdgFolders)
{
    const QString h = home();
    const struct
    {
        QString input;
        QString expected;
    } cases[] = {
        {QStringLiteral("~/Movies/Pelliqo Vantiqa/Converted"), h + QStringLiteral("/Videos/Pelliqo Vantiqa/Converted")},
        {QStringLiteral("~/Movies"), h + QStringLiteral("/Videos")},
        {h + QStringLiteral("/Movies/Pelliqo Vantiqa/Edited"), h + QStringLiteral("/Videos/Pelliqo Vantiqa/Edited")},
        {QStringLiteral("~/Pictures/Pelliqo Vantiqa"), h + QStringLiteral("/Pictures/Pelliqo Vantiqa")},
        {QStringLiteral("~/Music/iTunes"), h + QStringLiteral("/Music/iTunes")},
        {QStringLiteral("~/Music/Vantiqa/Temporary/4F2A"), h + QStringLiteral("/.cache/Vantiqa/Temporary/4F2A")},
        {QStringLiteral("~/Library/Application Support/Vantiqa/x.plist"),
         h + QStringLiteral("/.local/share/Vantiqa/x.plist")},
        {h + QStringLiteral("/Library/Application Support/Pelliqo/Vantiqa/Library.db"),
         h + QStringLiteral("/.local/share/Pelliqo/Vantiqa/Library.db")},
        {QStringLiteral("~/Library/Logs/Vantiqa/run.log"), h + QStringLiteral("/.local/state/Vantiqa/Logs/run.log")},
        {QStringLiteral("~/Library/Logs"), h + QStringLiteral("/.local/state/Vantiqa/Logs")},
        // Only whole folder names match; everything else keeps its place.
        {QStringLiteral("~/MoviesOld/a.mp4"), h + QStringLiteral("/MoviesOld/a.mp4")},
        {QStringLiteral("~/Documents/a.mp4"), h + QStringLiteral("/Documents/a.mp4")},
        {QStringLiteral("~"), h},
        {QStringLiteral("/Volumes/DISC/VIDEO_TS"), QStringLiteral("/Volumes/DISC/VIDEO_TS")},
        {QStringLiteral("relative/Movies"), QStringLiteral("relative/Movies")},
        {QStringLiteral("~other/Movies"), QStringLiteral("~other/Movies")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppPaths::fromMacStylePath(c.input), c.expected) << qPrintable(c.input);
    // A mapping names folders, it does not make them.
    EXPECT_FALSE(QFileInfo::exists(h + QStringLiteral("/.local/share/Vantiqa")));
    EXPECT_FALSE(QFileInfo::exists(h + QStringLiteral("/.cache/Vantiqa")));
}

// Only what lies inside the app's own folders is its own, by the name alone: a folder that merely begins
// like one, a way out through "..", a relative name or the person's folders are not; nothing is made.
TEST(AppPaths, OnlyAPathInsideTheAppsOwnFoldersIsItsOwn)
{
    const QString h = home();
    const struct
    {
        QString path;
        bool own;
    } cases[] = {
        {h + QStringLiteral("/.local/share/Vantiqa/Thumbnail/a.png"), true},
        {h + QStringLiteral("/.local/share/Pelliqo/Vantiqa/Favicon/site.ico"), true},
        {h + QStringLiteral("/.local/state/Vantiqa/Logs/run.log"), true},
        {h + QStringLiteral("/.cache/Vantiqa/Temporary/4F2A/x.png"), true},
        {h + QStringLiteral("/.cache/Vantiqa/VideoInfos.plist"), true},
        {h + QStringLiteral("/.config/Pelliqo/Vantiqa.conf"), true},
        {h + QStringLiteral("/.config/Pelliqo/Vantiqa.conf.lock"), true},
        {h + QStringLiteral("/.local/share/Vantiqa/./Thumbnail/a.png"), true},
        {h + QStringLiteral("/Documents/private.png"), false},
        {h + QStringLiteral("/.local/share/Vantiqa/../../../Documents/private.png"), false},
        {h + QStringLiteral("/.local/share/Vantiqa2/a.png"), false},
        {h + QStringLiteral("/.local/share/Vantiqa"), false},
        {h + QStringLiteral("/.local/share/Pelliqo/Other/a.png"), false},
        {h + QStringLiteral("/.config/Pelliqo/Other.conf"), false},
        {h + QStringLiteral("/.config/Pelliqo/Vantiqa.conf.d/x"), false},
        {h + QStringLiteral("/Pictures/Vantiqa/a.png"), false},
        {QStringLiteral(".local/share/Vantiqa/a.png"), false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppPaths::isOwnPath(c.path), c.own) << qPrintable(c.path);
    EXPECT_FALSE(QFileInfo::exists(h + QStringLiteral("/.local/share/Vantiqa")));
    EXPECT_FALSE(QFileInfo::exists(h + QStringLiteral("/.cache/Vantiqa")));
}

TEST(AppPaths, ResourcesFolderHonoursTheEnvironmentThenTheExecutable)
{
    const QByteArray saved = qgetenv("VANTIQA_RESOURCE_DIR");
    const QString chosen = home() + QStringLiteral("/res");
    ::setenv("VANTIQA_RESOURCE_DIR", qPrintable(chosen), 1);
    EXPECT_EQ(AppPaths::resourcesFolder(), chosen);

    ::unsetenv("VANTIQA_RESOURCE_DIR");
    // The test executable sits two levels below the build folder, where the resources are copied.
    const QString found = AppPaths::resourcesFolder();
    EXPECT_TRUE(found.endsWith(QStringLiteral("/resources")));
    const QString buildTree
        = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../../resources"));
    if (QFileInfo(buildTree).isDir()) {
        EXPECT_EQ(found, buildTree);
    }
    if (!saved.isEmpty())
        qputenv("VANTIQA_RESOURCE_DIR", saved);
}
