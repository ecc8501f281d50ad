#include "OwnFile.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "IM_Logger.h"
#include "PersonsThings.h"
#include "ThingsInPlace.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

enum class OwnFileUse { Append, Hold, Read };

// Uses the app's file args names next the way args names first (an OwnFileUse): 1 when the use went as
// it should, and the error said.
const Unprivileged::Body kUseOwnFile("OwnFile.use", [](const Unprivileged::Arguments &args, std::string &out) {
    const auto use = OwnFileUse(std::stoi(args.at(0)));
    const QString path = QString::fromStdString(args.at(1));
    QString error;
    bool done = false;
    switch (use) {
    case OwnFileUse::Append: {
        const auto file = OwnFile::open(path, QIODevice::WriteOnly | QIODevice::Append, &error);
        done = file && file->write("line\n") == 5;
        break;
    }
    case OwnFileUse::Hold: {
        const int fd = OwnFile::openDescriptor(path, O_RDWR | O_CREAT);
        done = fd >= 0 && ::write(fd, "line\n", 5) == 5;
        if (fd >= 0)
            ::close(fd);
        break;
    }
    case OwnFileUse::Read: {
        bool missing = false;
        done = !OwnFile::read(path, 1024, &error, &missing) && missing;
        break;
    }
    }
    out = error.toStdString();
    return done ? 1 : 0;
});

// Clears what is no regular file among the library's files of the database args names: 1 when done.
const Unprivileged::Body
    kClearDatabase("OwnFile.clearSpecialDatabase", [](const Unprivileged::Arguments &args, std::string &) {
        return OwnFile::clearSpecialDatabase(QString::fromStdString(args.at(0))) ? 1 : 0;
    });

// Reads the chosen file args names: 1 when read, 0 when refused with a reason, 2 when refused silently.
const Unprivileged::Body kReadChosen("OwnFile.readOther", [](const Unprivileged::Arguments &args, std::string &out) {
    QString error;
    const bool read = OwnFile::readOther(QString::fromStdString(args.at(0)), 1024, &error).has_value();
    out = error.toStdString();
    return read ? 1 : error.isEmpty() ? 2 : 0;
});

// The removals and moves of a stored path, each given the path, the app's folder the test uses and
// the person's.
const struct
{
    const char *name;
    bool (*act)(const QString &path, const QString &own, const QString &persons);
} kStoredActs[] = {
    {"removeStored", [](const QString &path, const QString &, const QString &) { return OwnFile::removeStored(path); }},
    {"removeStoredFolder",
     [](const QString &path, const QString &, const QString &) { return OwnFile::removeStoredFolder(path); }},
    {"removeStoredEmptyFolder",
     [](const QString &path, const QString &, const QString &) { return OwnFile::removeStoredEmptyFolder(path); }},
    {"moveStoredOut",
     [](const QString &path, const QString &own, const QString &) {
         return OwnFile::moveStoredOut(path, own + QStringLiteral("/moved"));
     }},
    {"removeStoredFolder within a folder of the app's elsewhere",
     [](const QString &path, const QString &, const QString &persons) {
         return OwnFile::removeStoredFolder(path, persons + QStringLiteral("/.vantiqa-partial"));
     }},
};

// Runs the act of kStoredActs args names first on the path, the app's folder and the person's folder
// args names next: 1 when it acted.
const Unprivileged::Body kStoredAct("OwnFile.storedAct", [](const Unprivileged::Arguments &args, std::string &out) {
    for (const auto &act : kStoredActs) {
        if (args.at(0) == act.name) {
            return act.act(QString::fromStdString(args.at(1)), QString::fromStdString(args.at(2)),
                           QString::fromStdString(args.at(3)))
                ? 1
                : 0;
        }
    }
    out = "no act named " + args.at(0);
    return 2;
});

} // namespace

// What a read of one of the app's files meets, and what is left: a regular file (or a link to one) is
// read; a FIFO or a link to a device is set aside, never read as it is, and the name is free again; a
// folder is left alone. Each returns at once.
TEST(OwnFile, OnlyARegularFileIsReadAndAnythingElseButAFolderIsSetAside)
{
    enum class Thing { Missing, Regular, Fifo, LinkToZero, LinkToRegular, Folder };
    const struct
    {
        const char *name;
        Thing thing;
        bool read;
        bool setAside;
        bool freeAfter;
    } cases[] = {
        {"missing", Thing::Missing, false, false, true},
        {"regular", Thing::Regular, true, false, false},
        {"FIFO", Thing::Fifo, false, true, true},
        {"link to /dev/zero", Thing::LinkToZero, false, true, true},
        {"link to a regular file", Thing::LinkToRegular, true, false, false},
        {"folder", Thing::Folder, false, false, false},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir::homePath() + QStringLiteral("/own-read-%1").arg(index++);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Own.plist");
        const QString target = folder + QStringLiteral("/elsewhere.plist");
        switch (c.thing) {
        case Thing::Missing:
            break;
        case Thing::Regular:
        case Thing::LinkToRegular: {
            QFile file(c.thing == Thing::Regular ? path : target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("kept");
            file.close();
            if (c.thing == Thing::LinkToRegular) {
                ASSERT_TRUE(QFile::link(target, path));
            }
            break;
        }
        case Thing::Fifo:
            ASSERT_TRUE(makeSpecialFile(path, SpecialFile::Fifo));
            break;
        case Thing::LinkToZero:
            ASSERT_TRUE(makeSpecialFile(path, SpecialFile::LinkToZero));
            break;
        case Thing::Folder:
            ASSERT_TRUE(QDir().mkpath(path));
            break;
        }
        bool missing = false;
        QString error;
        const std::optional<QByteArray> read
            = finishesWithin(20s, c.name, [&] { return OwnFile::read(path, 1024, &error, &missing); });
        EXPECT_EQ(read.has_value(), c.read) << error.toStdString();
        if (read) {
            EXPECT_EQ(*read, "kept");
        }
        EXPECT_EQ(missing, c.freeAfter);
        EXPECT_EQ(setAsideBeside(path).size(), c.setAside ? 1 : 0);
        EXPECT_EQ(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink(), c.freeAfter);
    }
}

// Opened for writing (a log appended to, a lock file), a FIFO without a reader would hold the opener
// until one comes; a link to /dev/zero would swallow every line. Both are set aside and a new regular
// file takes the name; what the link names is untouched. Once a regular file, the descriptor blocks as
// any other (a lock is waited for).
TEST(OwnFile, AFileOpenedForWritingIsANewRegularFileInPlaceOfAFifoOrADeviceLink)
{
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::LinkToZero}) {
        SCOPED_TRACE(describe(kind));
        const QString path = QDir::homePath() + QStringLiteral("/own-write-%1/Own.log").arg(int(kind));
        ASSERT_TRUE(makeSpecialFile(path, kind));
        const std::shared_ptr<QFile> file = finishesWithin(20s, describe(kind), [&] {
            return std::shared_ptr<QFile>(OwnFile::open(path, QIODevice::WriteOnly | QIODevice::Append));
        });
        ASSERT_TRUE(file);
        EXPECT_EQ(file->write("line\n"), 5);
        file->close();
        EXPECT_TRUE(isOwnRegularFile(path));
        EXPECT_EQ(QFileInfo(path).size(), 5);
        EXPECT_EQ(setAsideBeside(path).size(), 1);
        EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/zero")).isFile());

        const int fd = OwnFile::openDescriptor(path, O_RDWR | O_CREAT);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        ::close(fd);
    }
}

// A file read whole is read within its bound, however large it is.
TEST(OwnFile, AReadStopsAtItsBound)
{
    const QString path = QDir::homePath() + QStringLiteral("/own-large.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    QString error;
    EXPECT_FALSE(OwnFile::read(path, 4095, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(OwnFile::read(path, 4096).value_or(QByteArray()).size(), 4096);
}

// Whatever lies where a file of the app's is appended to, held (a lock file) or read is dealt with the
// one way: anything but a folder is set aside, once, and the name is free for a new regular file; a
// folder is left where it is and the call fails. Nothing is made where a link points. Each call returns
// at once. The calls run as a user that permissions stop, so that an unreadable file is one also when
// the tests run as root.
TEST(OwnFile, WhateverIsInPlaceOfAnOwnFileIsSetAsideAndTheNameFreed)
{
    int index = 0;
    for (const OwnFileUse use : {OwnFileUse::Append, OwnFileUse::Hold, OwnFileUse::Read}) {
        for (const Thing thing : kEveryThing) {
            SCOPED_TRACE(testing::Message() << describe(thing) << ", use " << int(use));
            const QString folder = QDir::homePath() + QStringLiteral("/own-%1").arg(index++);
            const QString path = folder + QStringLiteral("/Own.log");
            ASSERT_TRUE(makeThing(path, thing));
            Unprivileged::handOver(folder.toStdString());
            const Unprivileged::Result run
                = Unprivileged::run(kUseOwnFile, {std::to_string(int(use)), path.toStdString()}, 30);
            const bool folderThere = thing == Thing::Folder;
            EXPECT_EQ(run.status, folderThere ? 0 : 1) << run.output;
            if (!folderThere && use != OwnFileUse::Read) {
                EXPECT_TRUE(isOwnRegularFile(path));
                EXPECT_EQ(QFileInfo(path).size(), 5);
            }
            EXPECT_TRUE(setAsideAsExpected(path, thing)) << setAsideBeside(path).join(u' ').toStdString();
            EXPECT_TRUE(noLinkTargetTouched(path));
        }
    }
}

// A file written whole replaces what is at its name, but never writes through a link that names
// nothing (the file would be made where it points); the files an SQLite database keeps beside it, which
// SQLite opens itself, are cleared the same way. The database's own link is how a library kept on a disk
// that is not mounted looks: it stays, and nothing is made where it points, so that the library comes
// back with the disk. A link to a regular file is followed, as a person who keeps the file elsewhere
// expects.
TEST(OwnFile, ALinkThatNamesNothingIsSetAsideBeforeAFileIsWrittenWhole)
{
    const QString folder = QDir::homePath() + QStringLiteral("/own-whole");
    const QString written = folder + QStringLiteral("/List.plist");
    const QString database = folder + QStringLiteral("/Library.db");
    const QString journal = database + QStringLiteral("-wal");
    for (const QString &path : {written, database, journal})
        ASSERT_TRUE(makeThing(path, Thing::DanglingLink));
    EXPECT_TRUE(writeFileAtomically(written, "whole"));
    EXPECT_TRUE(isOwnRegularFile(written));
    EXPECT_FALSE(OwnFile::clearSpecialDatabase(database));
    for (const QString &path : {written, database, journal}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(setAsideBeside(path).size(), path == database ? 0 : 1);
        EXPECT_TRUE(noLinkTargetTouched(path));
    }
    EXPECT_EQ(QFile::symLinkTarget(database), danglingTarget(database));
    // What was set aside is told, with where it is kept; the link left in place is not.
    const QList<OwnFile::SetAside> told = OwnFile::setAsideThisRun(database);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().path, journal);
    EXPECT_EQ(told.first().keptAs, folder + QLatin1Char('/') + setAsideBeside(journal).value(0));
    EXPECT_TRUE(told.first().what.contains(danglingTarget(journal))) << told.first().what.toStdString();

    const QString kept = folder + QStringLiteral("/kept-elsewhere.plist");
    const QString linked = folder + QStringLiteral("/Linked.plist");
    ASSERT_TRUE(writeFileAtomically(kept, "old"));
    ASSERT_TRUE(QFile::link(kept, linked));
    EXPECT_TRUE(writeFileAtomically(linked, "new"));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(OwnFile::read(kept, 16).value_or(QByteArray()), "new");
    EXPECT_TRUE(setAsideBeside(linked).isEmpty());
}

// A file the app reads only when it is there is looked for through the own-file layer: what is neither
// a regular file nor a folder is set aside first and counts as nothing there, so that a link that names
// nothing (to which an existence check says no) does not stay in place for good. Returns at once.
TEST(OwnFile, APresentFileIsARegularFileOrAFolderAndAnythingElseIsSetAside)
{
    const QString folder = QDir::homePath() + QStringLiteral("/own-present");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString regular = folder + QStringLiteral("/Kept.plist");
    EXPECT_FALSE(OwnFile::present(regular));
    ASSERT_TRUE(writeFileAtomically(regular, "kept"));
    EXPECT_TRUE(OwnFile::present(regular));
    EXPECT_TRUE(setAsideBeside(regular).isEmpty());
    for (const Thing thing : {Thing::Fifo, Thing::LinkToZero, Thing::DanglingLink, Thing::Folder}) {
        SCOPED_TRACE(describe(thing));
        const QString path = folder + QStringLiteral("/List-%1.plist").arg(int(thing));
        ASSERT_TRUE(makeThing(path, thing));
        EXPECT_EQ(finishesWithin(20s, describe(thing), [&] { return OwnFile::present(path); }), thing == Thing::Folder);
        EXPECT_TRUE(setAsideAsExpected(path, thing));
        EXPECT_TRUE(noLinkTargetTouched(path));
    }
}

// The library's files are the person's records: one that may not be read is left where it is (the
// library says why on screen, and it is read again once mended), while anything that is no regular file
// is set aside as everywhere. Run as a user that permissions stop, as root reads any file.
TEST(OwnFile, ADatabaseFileThatMayNotBeReadStaysWhereItIs)
{
    const struct
    {
        const char *suffix;
        QFileDevice::Permissions permissions;
    } cases[] = {
        {"", {}},
        {"-journal", {}},
        {"-wal", {}},
        {"-shm", {}},
        {"", QFileDevice::ReadOwner},
        {"-wal", QFileDevice::ReadOwner},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "Library.db" << c.suffix << ", permissions " << int(c.permissions));
        const QString folder = QDir::homePath() + QStringLiteral("/own-database-%1").arg(index++);
        const QString database = folder + QStringLiteral("/Library.db");
        const QString path = database + QLatin1String(c.suffix);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeFileAtomically(path, "kept"));
        ASSERT_TRUE(QFile::setPermissions(path, c.permissions));
        Unprivileged::handOver(folder.toStdString());
        const Unprivileged::Result run = Unprivileged::run(kClearDatabase, {database.toStdString()}, 30);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_TRUE(setAsideBeside(path).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(path));
    }
}

// A file the person chose is not the app's: it is read only when it is a regular file, and anything
// else is refused where it is, untouched (nothing set aside), at once.
TEST(OwnFile, AChosenFileThatIsNoRegularFileIsRefusedAndLeftAsItIs)
{
    int index = 0;
    for (const Thing thing : kEveryThing) {
        SCOPED_TRACE(describe(thing));
        const QString folder = QDir::homePath() + QStringLiteral("/chosen-%1").arg(index++);
        const QString path = folder + QStringLiteral("/picture.png");
        ASSERT_TRUE(makeThing(path, thing));
        Unprivileged::handOver(folder.toStdString());
        const Unprivileged::Result run = Unprivileged::run(kReadChosen, {path.toStdString()}, 30);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(setAsideBeside(path).isEmpty());
        EXPECT_TRUE(QFileInfo(path).exists() || QFileInfo(path).isSymLink());
        EXPECT_TRUE(noLinkTargetTouched(path));
    }
    const QString regular = QDir::homePath() + QStringLiteral("/chosen-regular.png");
    ASSERT_TRUE(writeFileAtomically(regular, "picture"));
    EXPECT_EQ(OwnFile::readOther(regular, 1024).value_or(QByteArray()), "picture");
    EXPECT_FALSE(OwnFile::readOther(regular, 3));
}

// Every removal or move of what a stored path names refuses the person's files and folders of every
// kind, named directly or by a way through the app's folder ("..", a link in it), and leaves them as
// they were, also for a user that could remove them. Inside the app's folders each acts on the thing
// itself: a link goes as the link, and what a removed folder holds is never followed out of it.
TEST(OwnFile, AStoredPathIsRemovedOrMovedOnlyInsideTheAppsOwnFolders)
{
    const QString persons = QDir::homePath() + QStringLiteral("/Documents");
    const QList<PersonsThing> things = layPersonsThings(persons);
    ASSERT_FALSE(things.isEmpty());
    const QString own = AppPaths::supportFolder() + QStringLiteral("/Thumbnail");
    ASSERT_TRUE(QDir().mkpath(own));
    const QString linked = own + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(persons, linked));
    QList<PersonsThing> named = things;
    named.append({"the way up out of the app's folder",
                  own + QLatin1Char('/') + QDir(own).relativeFilePath(persons) + QStringLiteral("/holiday.png")});
    named.append({"the way through a link in the app's folder", linked + QStringLiteral("/holiday.png")});
    named.append({"a link in the app's folder to the person's folder, as a folder's content",
                  linked + QStringLiteral("/album")});
    // The empty folder is the one a removal of an empty folder would take.
    ASSERT_TRUE(QDir().mkpath(persons + QStringLiteral("/empty")));
    named.append({"an empty folder", persons + QStringLiteral("/empty")});
    Unprivileged::handOver(QDir::homePath().toStdString());
    const QStringList before = snapshot(persons);
    for (const bool unprivileged : {false, true}) {
        for (const auto &act : kStoredActs) {
            for (const PersonsThing &thing : named) {
                SCOPED_TRACE(std::string(act.name) + " on " + thing.what + (unprivileged ? ", unprivileged" : ""));
                if (unprivileged) {
                    const Unprivileged::Result child = Unprivileged::run(
                        kStoredAct, {act.name, thing.path.toStdString(), own.toStdString(), persons.toStdString()});
                    EXPECT_EQ(child.status, 0) << child.output;
                } else {
                    EXPECT_FALSE(act.act(thing.path, own, persons));
                }
                ASSERT_EQ(snapshot(persons), before);
                EXPECT_FALSE(QFileInfo::exists(own + QStringLiteral("/moved")));
            }
        }
    }

    // Inside the app's folders: the thing itself goes, whatever it is.
    ASSERT_TRUE(makeSpecialFile(own + QStringLiteral("/fifo.png"), SpecialFile::Fifo));
    ASSERT_TRUE(makeSpecialFile(own + QStringLiteral("/zero.png"), SpecialFile::LinkToZero));
    QFile picture(own + QStringLiteral("/picture.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    for (const char *name : {"fifo.png", "zero.png", "picture.png"}) {
        SCOPED_TRACE(name);
        const QString path = own + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(OwnFile::removeStored(path));
        EXPECT_FALSE(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    }
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/zero")).exists());
    // A folder of the app's holding a link to the person's folder goes, the person's folder stays.
    const QString work = persons + QStringLiteral("/.vantiqa-partial/17");
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/inner")));
    ASSERT_TRUE(QFile::link(persons, work + QStringLiteral("/inner/back")));
    ASSERT_TRUE(QFile::link(persons, own + QStringLiteral("/inner-link")));
    EXPECT_TRUE(OwnFile::removeStoredFolder(work, persons + QStringLiteral("/.vantiqa-partial")));
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_TRUE(OwnFile::removeStoredFolder(own));
    EXPECT_FALSE(QFileInfo::exists(own) || QFileInfo(own).isSymLink());
    QDir().rmdir(persons + QStringLiteral("/.vantiqa-partial"));
    EXPECT_EQ(snapshot(persons), before);
    // A move of the app's file out never goes over what is at the new name.
    const QString kept = AppPaths::supportFolder() + QStringLiteral("/kept.txt");
    QFile keptFile(kept);
    ASSERT_TRUE(keptFile.open(QIODevice::WriteOnly));
    keptFile.close();
    EXPECT_FALSE(OwnFile::moveStoredOut(kept, things.first().path));
    EXPECT_TRUE(OwnFile::moveStoredOut(kept, persons + QStringLiteral("/kept.txt")));
}

// A relative stored path names nothing of the app's, whatever the current folder holds: each act
// refuses it without looking there, so a name that is missing from that folder is refused too, and the
// log says which stored path was left.
TEST(OwnFile, ARelativeStoredPathIsRefusedAndLoggedWhateverTheCurrentFolderHolds)
{
    const QString persons = QDir::homePath() + QStringLiteral("/Documents");
    ASSERT_FALSE(layPersonsThings(persons).isEmpty());
    const QString own = AppPaths::supportFolder() + QStringLiteral("/Thumbnail");
    ASSERT_TRUE(QDir().mkpath(own));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(persons));
    const QStringList kept = snapshot(persons);
    const QStringList relative {QStringLiteral("holiday.png"), QStringLiteral("album"), QStringLiteral("missing.png"),
                                QStringLiteral("album/missing.txt")};
    for (const auto &act : kStoredActs) {
        for (const QString &path : relative) {
            SCOPED_TRACE(std::string(act.name) + " on " + path.toStdString());
            EXPECT_FALSE(act.act(path, own, persons));
            EXPECT_EQ(snapshot(persons), kept);
        }
    }
    QDir::setCurrent(before);
    IM_Logger::flush();
    QFile log(IM_Logger::logFolder() + QStringLiteral("/Vantiqa.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    for (const QString &path : relative)
        EXPECT_TRUE(text.contains(path + QStringLiteral(", named by the app's stored data, is left as it is")))
            << path.toStdString();
}
