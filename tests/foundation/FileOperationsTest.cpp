/*
 * Exercises moving paths to the trash and showing files to the user, with the desktop replaced by
 * objects in the test process. Trash tests create real files under home() and look for them in the
 * trash folders afterwards. Reveal tests pass in a bus connection and watch two recorders: one
 * takes the D-Bus call, the other the folder URLs opened instead. Both ends of the D-Bus traffic
 * live here, so the event loop must run before a call or its answer can be seen.
 */
#include "FileOperations.h"

#include "PrivateDBus.h"
#include "TempHome.h"
#include "TestHelpers.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Keeps delivering events until done() holds or ms has passed. The condition is evaluated once
// more at the end, so a change made by the last round of events still counts.
bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A failed ASSERT returns from this helper only; the calling test carries on with its next line.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Stands in for the desktop: records the file URLs the app asks to open.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // The handler is process-wide and finds the slot by its name, so "open" must stay an invokable
    // slot taking a QUrl.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;
public Q_SLOTS:
    void open(const QUrl &url) { paths.append(url.toLocalFile()); }
};

// A file manager on the private bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shownUris;
    QString startupId;
public Q_SLOTS:
    // ExportAllSlots publishes this under the interface named in Q_CLASSINFO, so the name and
    // argument types are what a D-Bus caller has to match.
    void ShowItems(const QStringList &uris, const QString &startup)
    {
        shownUris = uris;
        startupId = startup;
    }
};

} // namespace

TEST(FileOperations, MoveToTrashTakesFilesAndFoldersOutOfTheirPlace)
{
    const QString file = home() + QStringLiteral("/Videos/clip one.mp4");
    const QString folder = home() + QStringLiteral("/Videos/Project");
    touch(file);
    touch(folder + QStringLiteral("/inside.txt"));

    for (const QString &path : {file, folder}) {
        SCOPED_TRACE(qPrintable(path));
        QString error;
        EXPECT_TRUE(FileOperations::moveToTrash(path, &error)) << qPrintable(error);
        EXPECT_FALSE(QFileInfo::exists(path));
        const QString name = QFileInfo(path).fileName();
        const QString trash = home() + QStringLiteral("/.local/share/Trash");
        EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/files/") + name));
        // The trash keeps a .trashinfo record beside the moved item, for folders as well as files.
        EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo")));
    }
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/.local/share/Trash/files/Project/inside.txt")));
}

TEST(FileOperations, MoveToTrashReportsAMissingFile)
{
    const QString missing = home() + QStringLiteral("/nothing-here.mp4");
    QString error;
    EXPECT_FALSE(FileOperations::moveToTrash(missing, &error));
    EXPECT_TRUE(error.contains(missing)) << qPrintable(error);
    // The error text is left from the call above, so only the return value is checked here.
    EXPECT_FALSE(FileOperations::moveToTrash(QString(), &error));
}

TEST(FileOperations, RevealWithoutABusOpensEachContainingFolderOnce)
{
    OpenedUrls opened;
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                               QStringLiteral("vantiqa-test-no-bus"));
    ASSERT_FALSE(none.isConnected());
    const QString a = home() + QStringLiteral("/a");
    const QString b = home() + QStringLiteral("/b");
    FileOperations::revealInFileManager(
        {a + QStringLiteral("/1.mp4"), a + QStringLiteral("/2.mp4"), b + QStringLiteral("/3.mp4")}, none);
    // Three files in two folders give two openings, in the order the folders first appear. No
    // events are processed before this check, so the folders must be opened before the call
    // returns.
    EXPECT_EQ(opened.paths, (QStringList {a, b}));
    QDBusConnection::disconnectFromBus(QStringLiteral("vantiqa-test-no-bus"));
}

TEST(FileOperations, RevealAsksTheFileManagerOverDBus)
{
    PrivateDBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not available";
    QDBusConnection service = bus.connect();
    FakeFileManager manager;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    // The name is claimed after the object is registered, so whoever finds the service also finds
    // the object.
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    OpenedUrls opened;
    // The space, accents and # test the encoding: a bare # would start a URL fragment, and
    // toLocalFile() would lose "#1.mp4".
    const QString file = home() + QStringLiteral("/My Videos/été #1.mp4");
    FileOperations::revealInFileManager({file}, bus.connect());
    ASSERT_TRUE(waitUntil([&] { return !manager.shownUris.isEmpty(); }));
    ASSERT_EQ(manager.shownUris.size(), 1);
    EXPECT_EQ(QUrl(manager.shownUris.first()).toLocalFile(), file);
    EXPECT_TRUE(manager.shownUris.first().startsWith(QStringLiteral("file:///")));
    EXPECT_FALSE(manager.shownUris.first().contains(QLatin1Char(' '))) << "URIs are percent-encoded";
    // Gives a fallback still queued one more chance to run before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.paths.isEmpty()) << "no folder opened when the file manager answered";
}

TEST(FileOperations, RevealFallsBackToTheFolderWhenNoFileManagerAnswers)
{
    PrivateDBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not available";
    OpenedUrls opened;
    const QString folder = home() + QStringLiteral("/Videos");
    FileOperations::revealInFileManager({folder + QStringLiteral("/a.mp4")}, bus.connect());
    // Nobody owns the file manager's name on this bus, and that answer arrives only through the
    // event loop, so nothing may be open yet.
    EXPECT_TRUE(opened.paths.isEmpty()) << "the fallback waits for the bus's answer";
    EXPECT_TRUE(waitUntil([&] { return !opened.paths.isEmpty(); }));
    EXPECT_EQ(opened.paths, QStringList {folder});
}

#include "FileOperationsTest.moc"
#include "TestHelpers.h"
