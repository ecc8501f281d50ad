// The library of finished downloads on a temporary database: measuring and storing finished downloads,
// playlists, search and sort, the row actions and download-then-convert with the real engine.

#include "ConvertDialogs.h"
#include "ConvertTaskLink.h"
#include "DataBaseManager.h"
#include "DownloadedItemRowLook.h"
#include "DownloadedStore.h"
#include "DownloadedUI.h"
#include "DownloadedViewCtrl.h"
#include "EncFormatMgr.h"
#include "FakeMediaLoader.h"
#include "FileOperations.h"
#include "GolobFun.h"
#include "IM_Logger.h"
#include "KeyedArchiver.h"
#include "LibraryBusyWait.h"
#include "NotificationCenter.h"
#include "ObserverToken.h"
#include "PersonsThings.h"
#include "PlaylistHeaderLook.h"
#include "RecordingThumbnailCenter.h"
#include "TestMedia.h"
#include "ThingsInPlace.h"
#include "ThumbnailCenter.h"
#include "ThumbnailTarget.h"
#include "UserDefaults.h"
#include "Watchdog.h"
#include "ZQMediaDownloadTask.h"
#include "tagEncodeParamEx.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct ScriptedDialogs : ConvertDialogs
{
    int deleteAnswer = 1;
    int questionAnswer = 0;
    int question3Answer = 3;
    QStringList warnings;
    QStringList messages;
    QStringList questions3; // the note of each three-button question (the missing file's name)
    int deleteItemsChoice() override { return deleteAnswer; }
    int question(const QString &, const QString &, const QString &) override { return questionAnswer; }
    int question3(const QString &, const QString &note, const QString &, const QString &, const QString &) override
    {
        questions3 << note;
        return question3Answer;
    }
    void showWarning(const QString &text, const QString &) override { warnings << text; }
    void showMessage(const QString &text) override { messages << text; }
};

// Another program's hold on the library: a write transaction of its own, kept open until released.
class LibraryHeldElsewhere
{
public:
    explicit LibraryHeldElsewhere(const QString &path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_handle) == SQLITE_OK)
            m_held = sqlite3_exec(m_handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LibraryHeldElsewhere() { release(); }
    LibraryHeldElsewhere(const LibraryHeldElsewhere &) = delete;
    LibraryHeldElsewhere &operator=(const LibraryHeldElsewhere &) = delete;
    bool isHeld() const { return m_held; }
    void release()
    {
        if (m_held)
            sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        m_held = false;
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
    }

private:
    sqlite3 *m_handle = nullptr;
    bool m_held = false;
};

const QString kUnrecordedNote = u"Not saved in the library yet: it will be listed after the next start"_s;
const QString kLostNote = u"Not saved in the library: it will not be listed after a restart"_s;

class DownloadedLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DataBaseManager::installDefaultForTesting(std::make_unique<DataBaseManager>(dir.filePath(u"db"_s)));
        UserDefaults::standard().removeObjectForKey(u"SortByKey"_s);
        UserDefaults::standard().removeObjectForKey(u"SortByOrder"_s);
        UserDefaults::standard().removeObjectForKey(u"values.DownAndConvertOneMode"_s);
        UserDefaults::standard().removeObjectForKey(u"OneModeConvertSetingParam"_s);
        UserDefaults::standard().removeObjectForKey(u"ConvertRemoveSrcFileItem"_s);
    }
    void TearDown() override
    {
        list.reset();
        ZQMediaLoader::setDefaultMediaLoader(nullptr);
        ThumbnailCenter::setDefaultThumbnailCenter(nullptr);
        DataBaseManager::installDefaultForTesting(nullptr);
        LibraryBusyWait::liftEndOfWaits(); // a quit's end of waits
    }

    // A file of the given size in the temporary folder.
    QString file(const QString &name, int bytes = 10)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        return path;
    }
    std::shared_ptr<DownloadedItem> record(const QString &path, const QString &playlist = {}, int index = 0)
    {
        auto item = std::make_shared<DownloadedItem>();
        item->setFilePath(path);
        item->setAddDate(QDateTime::currentDateTime());
        if (!playlist.isEmpty()) {
            item->setPlaylistName(playlist);
            item->setPlaylistUId(playlist + u"-id"_s);
            item->setPlaylistIndex(index);
        }
        return item;
    }
    // A list whose loader answers from scripts; the records are added directly (already measured).
    DownloadedViewCtrl &makeList()
    {
        auto loader = std::make_unique<FakeMediaLoader>();
        fakeLoader = loader.get();
        ZQMediaLoader::setDefaultMediaLoader(std::move(loader));
        list = std::make_unique<DownloadedViewCtrl>();
        list->setDialogs(&dialogs);
        return *list;
    }
    // A new list (as at the next start) with the library loaded: the names it shows, sorted.
    QStringList namesListedAfterLoading()
    {
        DownloadedViewCtrl &lib = makeList();
        lib.loadLibrary();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !lib.isLoadingLibrary(); }, 20000));
        QStringList names = shownNames();
        names.sort();
        return names;
    }
    QStringList shownNames() const
    {
        QStringList names;
        for (const auto &node : list->displayNodeArr())
            names << DownloadedViewCtrl::recordOf(node)->fileName();
        return names;
    }
    // Adds a finished download of clip to the list and waits until its row says the library did not
    // record it (the library is held, read-only or otherwise refusing).
    ::testing::AssertionResult addedUnrecorded(const QString &clip)
    {
        fakeLoader->setItems(clip, {FakeMediaLoader::makeItem(clip, 4)});
        list->addDownloadedItem(record(clip));
        if (QTest::qWaitFor(
                [&] {
                    const auto item = list->findDownloadedItembyVideoPath(clip);
                    return item && item->taskFinishStr() == kUnrecordedNote;
                },
                20000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << qPrintable(clip) << " was not shown as unrecorded";
    }
    QList<std::shared_ptr<DownloadedItem>> stored()
    {
        list->waitForStore();
        return DataBaseManager::defaultManager().getAllDownloadedItems().value_or(
            QList<std::shared_ptr<DownloadedItem>>());
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    FakeMediaLoader *fakeLoader = nullptr;
    std::unique_ptr<DownloadedViewCtrl> list;
};

TEST_F(DownloadedLibrary, FinishedDownloadsAreMeasuredThenStoredAtTheTop)
{
    DownloadedViewCtrl &lib = makeList();
    const QString first = file(u"first.mp4"_s);
    const QString second = file(u"second.mp4"_s);
    fakeLoader->setItems(first, {FakeMediaLoader::makeItem(first, 12.5)});
    fakeLoader->setItems(second, {FakeMediaLoader::makeItem(second, 3)});
    int scheduled = 0;
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        u"TimeForScheduledTask"_s, nullptr, [&scheduled](const Notification &) { ++scheduled; });

    lib.addDownloadedItem(record(first));
    lib.addDownloadedItem(record(second));
    // Nothing is listed before its measurement ends.
    EXPECT_TRUE(lib.downloadedNodeArr().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return lib.downloadedNodeArr().size() == 2 && !lib.isMeasuring(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return scheduled == 2; }));
    // Newest first in the unsorted order; measured from the probe.
    const auto top = DownloadedViewCtrl::recordOf(lib.downloadedNodeArr().first());
    EXPECT_EQ(top->filePath(), second);
    EXPECT_EQ(top->time(), 3);
    EXPECT_EQ(top->resolution(), 240);

    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0)->filePath(), first);
    EXPECT_EQ(qint64(rows.at(0)->time()), 12);
    EXPECT_TRUE(QTest::qWaitFor([&] { return top->downloadID() > 0; }));

    // Read back by a new list, in table order.
    list.reset();
    DownloadedViewCtrl &again = makeList();
    again.loadLibrary();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !again.isLoadingLibrary(); }));
    ASSERT_EQ(again.downloadedNodeArr().size(), 2);
    EXPECT_EQ(DownloadedViewCtrl::recordOf(again.downloadedNodeArr().first())->filePath(), first);
}

// A finished download the library cannot record (here its file is damaged) is listed all the same, and
// its row says what the next start lists: it, from the journal kept beside the library; or nothing,
// when not even the journal can be written (a folder stands in its place here).
TEST_F(DownloadedLibrary, ADownloadTheLibraryCannotRecordSaysSoOnItsRow)
{
    for (const bool journalBlocked : {false, true}) {
        SCOPED_TRACE(journalBlocked ? "journal blocked" : "journal kept");
        list.reset();
        QDir(dir.filePath(u"db"_s)).removeRecursively();
        QDir().mkpath(dir.filePath(u"db"_s));
        DataBaseManager::installDefaultForTesting(std::make_unique<DataBaseManager>(dir.filePath(u"db"_s)));
        QFile damaged(dir.filePath(u"db/Library.db"_s));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, '\x5a'));
        damaged.close();
        if (journalBlocked) {
            ASSERT_TRUE(QDir().mkpath(dir.filePath(u"db/Library.db.unrecorded"_s)));
        }
        DownloadedViewCtrl &lib = makeList();
        const QString clip = file(u"clip.mp4"_s);
        fakeLoader->setItems(clip, {FakeMediaLoader::makeItem(clip, 4)});
        int changed = 0;
        QObject::connect(&lib, &DownloadedViewCtrl::entryChanged, &lib, [&changed] { ++changed; });
        lib.addDownloadedItem(record(clip));
        ASSERT_TRUE(QTest::qWaitFor([&] { return lib.downloadedNodeArr().size() == 1; }));
        const auto item = DownloadedViewCtrl::recordOf(lib.downloadedNodeArr().first());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !item->taskFinishStr().isEmpty(); }));
        EXPECT_GE(changed, 1);
        EXPECT_LE(item->downloadID(), 0);
        const auto look = DownloadedItemRowLook::of(*item, 1, true, false);
        EXPECT_TRUE(look.resultVisible);
        EXPECT_EQ(look.resultText, journalBlocked ? kLostNote : kUnrecordedNote);
        EXPECT_EQ(look.shownStatus(), look.resultText);
    }
}

// A library SQLite cannot write as it stands (a folder where it keeps its write-ahead log or journal)
// is listed all the same, and the list says once why it cannot be saved, naming the folder; a
// download finished meanwhile waits beside it for the next start.
TEST_F(DownloadedLibrary, ALibraryThatCannotBeSavedIsListedAndSaysWhyOnce)
{
    for (const char *suffix : {"-wal", "-journal"}) {
        SCOPED_TRACE(suffix);
        list.reset();
        QDir(dir.filePath(u"db"_s)).removeRecursively();
        DataBaseManager::installDefaultForTesting(std::make_unique<DataBaseManager>(dir.filePath(u"db"_s)));
        const QString kept = file(u"kept.mp4"_s);
        {
            auto item = record(kept);
            item->setTime(3);
            ASSERT_GT(DataBaseManager::defaultManager().insertDownloadedItem(*item), 0);
            DataBaseManager::defaultManager().closeDataBase();
        }
        const QString blocker = dir.filePath(u"db/Library.db"_s) + QLatin1String(suffix);
        ASSERT_TRUE(QDir().mkpath(blocker));

        DownloadedViewCtrl &lib = makeList();
        QStringList said;
        QObject::connect(&lib, &DownloadedViewCtrl::libraryCannotBeSaved, &lib,
                         [&said](const QString &why) { said << why; });
        lib.loadLibrary();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lib.isLoadingLibrary(); }, 20000));
        EXPECT_EQ(shownNames(), QStringList {u"kept"_s});
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said.first(),
                  u"The library cannot be saved: %1 is a folder. The downloads it holds are listed, but they do not "
                  "resume and new downloads are not kept in it until this is mended."_s.arg(blocker));
        EXPECT_EQ(lib.libraryProblem(), said.first());

        const QString clip = file(u"clip.mp4"_s);
        ASSERT_TRUE(addedUnrecorded(clip));
        lib.loadLibrary();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lib.isLoadingLibrary(); }, 20000));
        EXPECT_EQ(said.size(), 1);
    }
}

// Another program holds the library locked for longer than a write waits. A download that finishes
// meanwhile is listed with the note, is recorded once the library is free, and loses the note; the
// next start lists it, once.
TEST_F(DownloadedLibrary, ADownloadTheBusyLibraryCouldNotRecordIsRecordedOnceItIsFree)
{
    DownloadedStore::retryMs() = 50;
    const auto restore = qScopeGuard([] { DownloadedStore::retryMs() = 2000; });
    DownloadedViewCtrl &lib = makeList();
    lib.loadLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lib.isLoadingLibrary(); }));
    const QString clip = file(u"clip.mp4"_s);
    fakeLoader->setItems(clip, {FakeMediaLoader::makeItem(clip, 4)});
    int changed = 0;
    QObject::connect(&lib, &DownloadedViewCtrl::entryChanged, &lib, [&changed] { ++changed; });

    LibraryHeldElsewhere held(dir.filePath(u"db/Library.db"_s));
    ASSERT_TRUE(held.isHeld());
    lib.addDownloadedItem(record(clip));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lib.downloadedNodeArr().size() == 1; }));
    const auto item = DownloadedViewCtrl::recordOf(lib.downloadedNodeArr().first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->taskFinishStr() == kUnrecordedNote; }, 20000));
    EXPECT_LE(item->downloadID(), 0);
    // Tried again and again while held, and still waiting.
    QTest::qWait(300);
    EXPECT_TRUE(lib.store().hasWaitingRecords());

    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->downloadID() > 0; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->taskFinishStr().isEmpty(); }));
    EXPECT_GE(changed, 2);
    EXPECT_FALSE(DownloadedItemRowLook::of(*item, 1, true, false).resultVisible);

    list.reset();
    DownloadedViewCtrl &again = makeList();
    again.loadLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again.isLoadingLibrary(); }));
    ASSERT_EQ(again.downloadedNodeArr().size(), 1);
    EXPECT_EQ(DownloadedViewCtrl::recordOf(again.downloadedNodeArr().first())->filePath(), clip);
}

// Something in place of the journal beside the library (a FIFO left there) is set aside at the first
// use, and the downloads the library refuses are kept in a journal of this run all the same.
TEST_F(DownloadedLibrary, AThingInPlaceOfTheJournalIsSetAsideAndTheJournalWritten)
{
    DownloadedStore::retryMs() = 600000;
    const auto restore = qScopeGuard([] { DownloadedStore::retryMs() = 2000; });
    const QString journal = dir.filePath(u"db/Library.db.unrecorded"_s);
    ASSERT_TRUE(makeSpecialFile(journal, SpecialFile::Fifo));
    DownloadedViewCtrl &lib = makeList();
    lib.loadLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lib.isLoadingLibrary(); }, 20000));
    const QString clip = file(u"clip.mp4"_s);
    LibraryHeldElsewhere held(dir.filePath(u"db/Library.db"_s));
    ASSERT_TRUE(held.isHeld());
    ASSERT_TRUE(addedUnrecorded(clip));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isOwnRegularFile(journal); }, 20000));
    QFile written(journal);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains(QFileInfo(clip).fileName().toUtf8()));
    EXPECT_EQ(setAsideBeside(journal).size(), 1);
}

// A library kept on another disk, through a link, while that disk is not mounted: the link is left
// where it is and nothing is made where it points; the list says the library's file is missing there,
// and a download finished meanwhile waits beside the link. Once the disk is back, the next start lists
// what the library held and the download of that run, each once, and records the download in it.
TEST_F(DownloadedLibrary, ALibraryOnADiskThatIsNotMountedIsLeftAndComesBackWithTheDisk)
{
    DownloadedStore::retryMs() = 600000;
    const auto restore = qScopeGuard([] { DownloadedStore::retryMs() = 2000; });
    const QString disk = dir.filePath(u"disk"_s);
    const QString away = dir.filePath(u"disk-unmounted"_s);
    const QString elsewhere = disk + u"/Library.db"_s;
    const QString link = dir.filePath(u"db/Library.db"_s);
    const QString kept = file(u"kept.mp4"_s);
    {
        DataBaseManager onDisk(disk);
        auto item = record(kept);
        item->setTime(3);
        ASSERT_GT(onDisk.insertDownloadedItem(*item), 0);
    }
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"db"_s)));
    ASSERT_TRUE(QFile::link(elsewhere, link));
    ASSERT_TRUE(QDir().rename(disk, away));

    DownloadedViewCtrl &lib = makeList();
    lib.loadLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lib.isLoadingLibrary(); }, 20000));
    EXPECT_TRUE(lib.downloadedNodeArr().isEmpty());
    EXPECT_EQ(lib.libraryProblem(),
              u"The library cannot be saved: its file %1 is missing (%2 is a link to it: is the disk it is on "
              "mounted?). The downloads it holds cannot be listed until this is mended."_s.arg(elsewhere, link));
    EXPECT_TRUE(lib.librarySetAsideNote().isEmpty());
    const QString clip = file(u"clip.mp4"_s);
    ASSERT_TRUE(addedUnrecorded(clip));
    list.reset();
    EXPECT_EQ(QFile::symLinkTarget(link), elsewhere);
    EXPECT_FALSE(QFileInfo::exists(disk)) << "something was made where the link points";
    EXPECT_TRUE(QFileInfo::exists(link + u".unrecorded"_s));

    ASSERT_TRUE(QDir().rename(away, disk));
    for (const char *start : {"first start with the disk back", "the start after it"}) {
        SCOPED_TRACE(start);
        EXPECT_EQ(namesListedAfterLoading(), (QStringList {u"clip"_s, u"kept"_s}));
        EXPECT_TRUE(list->libraryProblem().isEmpty());
        list.reset();
    }
    EXPECT_FALSE(QFileInfo::exists(link + u".unrecorded"_s));
    EXPECT_EQ(QFile::symLinkTarget(link), elsewhere);
    DataBaseManager onDisk(disk);
    EXPECT_EQ(onDisk.getAllDownloadedItems().value_or(QList<std::shared_ptr<DownloadedItem>>()).size(), 2);
}

// What had to be set aside of the library's files is named where the list is, with where it was put: a
// FIFO in place of the library (a new library takes its place) and a damaged journal of downloads an
// earlier run could not record. The journal's whole records before the damage are listed and recorded,
// once; the damaged file is kept whole, and the downloads that land later do not remove it.
TEST_F(DownloadedLibrary, WhatWasSetAsideOfTheLibraryIsNamedAndADamagedJournalsRecordsAreKept)
{
    const QString library = dir.filePath(u"db/Library.db"_s);
    const QString journal = library + u".unrecorded"_s;
    const QString kept = file(u"kept.mp4"_s);
    ASSERT_TRUE(makeSpecialFile(library, SpecialFile::Fifo));
    // The journal as a run writes it, damaged inside its second record (the downloads after the damage
    // cannot be read back).
    const QByteArray damaged = R"([{"filePath":")" + kept.toUtf8()
        + R"(","time":3,"size":"10","status":5,"addDate":"2026-01-02 03:04:05 +0000"},{"filePath":"/lost/)"
        + QByteArray("\0\xff\xfe\x01", 4) + "garbage";
    {
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(damaged), damaged.size());
    }

    DownloadedViewCtrl &lib = makeList();
    lib.loadLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lib.isLoadingLibrary(); }, 20000));
    EXPECT_EQ(shownNames(), QStringList {u"kept"_s});
    const auto item = lib.findDownloadedItembyVideoPath(kept);
    ASSERT_TRUE(item);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->downloadID() > 0; }, 20000));
    EXPECT_TRUE(isOwnRegularFile(library));
    EXPECT_TRUE(lib.libraryProblem().isEmpty());
    const QStringList fifo = setAsideBeside(library);
    const QStringList journalAside = setAsideBeside(journal, u"damaged"_s);
    ASSERT_EQ(fifo.size(), 1);
    ASSERT_EQ(journalAside.size(), 1);
    const QString journalKept = dir.filePath(u"db/"_s + journalAside.first());
    EXPECT_EQ(lib.librarySetAsideNote(),
              u"%1 was a FIFO, not a regular file: it was set aside as %2, and a new library was made in its "
              "place.\n%3 was damaged: it was set aside as %4."_s.arg(library, dir.filePath(u"db/"_s + fifo.first()),
                                                                      journal, journalKept));
    IM_Logger::flush();
    QFile log(IM_Logger::logFolder() + u"/Vantiqa.log"_s);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(u"Downloaded table: the journal %1 is damaged at byte"_s.arg(journal)));

    const QString clip = file(u"clip.mp4"_s);
    fakeLoader->setItems(clip, {FakeMediaLoader::makeItem(clip, 4)});
    lib.addDownloadedItem(record(clip));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored().size() == 2; }, 20000));
    QFile keptJournal(journalKept);
    ASSERT_TRUE(keptJournal.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptJournal.readAll(), damaged);
    EXPECT_FALSE(QFileInfo::exists(journal));

    list.reset();
    EXPECT_EQ(namesListedAfterLoading(), (QStringList {u"clip"_s, u"kept"_s}));
}

// What the library has not taken by the time the program quits gets one more try then, and what still
// does not land (the library held all along, or the program killed) waits beside the library for the
// next start, which records and lists it once. No timed retry comes in between here.
TEST_F(DownloadedLibrary, ADownloadStillUnrecordedAtQuitIsRecordedAtQuitOrTheNextStart)
{
    DownloadedStore::retryMs() = 600000;
    const auto restore = qScopeGuard([] { DownloadedStore::retryMs() = 2000; });
    const QString library = dir.filePath(u"db/Library.db"_s);
    const auto finishWhileHeld = [&](const QString &clip, std::optional<LibraryHeldElsewhere> &held) {
        DownloadedViewCtrl &lib = makeList();
        lib.loadLibrary();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !lib.isLoadingLibrary(); }));
        held.emplace(library);
        EXPECT_TRUE(held->isHeld());
        EXPECT_TRUE(addedUnrecorded(clip));
    };
    const auto storedPaths = [&] {
        QStringList paths;
        for (const auto &row : stored())
            paths << row->filePath();
        return paths;
    };

    // Free again by the time the program quits.
    const QString first = file(u"first.mp4"_s);
    {
        std::optional<LibraryHeldElsewhere> held;
        finishWhileHeld(first, held);
        held.reset();
        list->saveStausWhenWindowClose();
        list.reset();
    }
    makeList();
    EXPECT_EQ(storedPaths(), QStringList {first});
    list.reset();

    // Held past the quit; free at the next start, or only after it.
    const QString second = file(u"second.mp4"_s);
    {
        std::optional<LibraryHeldElsewhere> held;
        finishWhileHeld(second, held);
        list.reset();
        EXPECT_TRUE(QFileInfo::exists(library + u".unrecorded"_s));
    }
    const QString third = file(u"third.mp4"_s);
    {
        std::optional<LibraryHeldElsewhere> held;
        finishWhileHeld(third, held);
        list.reset();
        DownloadedStore::retryMs() = 50;
        DownloadedViewCtrl &lib = makeList();
        lib.loadLibrary();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lib.isLoadingLibrary(); }, 20000));
        ASSERT_EQ(lib.downloadedNodeArr().size(), 3);
        const auto waiting = lib.findDownloadedItembyVideoPath(third);
        ASSERT_TRUE(waiting);
        EXPECT_EQ(waiting->taskFinishStr(), kUnrecordedNote);
        held.reset();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return waiting->downloadID() > 0 && waiting->taskFinishStr().isEmpty(); }, 20000));
    }
    list.reset();
    EXPECT_FALSE(QFileInfo::exists(library + u".unrecorded"_s));
    makeList();
    QStringList paths = storedPaths();
    paths.sort();
    EXPECT_EQ(paths, (QStringList {first, second, third}));
}

// A quit while another program holds the library: the changes still queued and the downloads the
// library has not taken get one short try, all within about a second, not the usual wait of each write;
// the log says what is kept for the next start, and where.
TEST_F(DownloadedLibrary, AQuitWithTheLibraryHeldWaitsAboutASecondAndSaysWhatItKept)
{
    DownloadedStore::retryMs() = 600000;
    const auto restore = qScopeGuard([] { DownloadedStore::retryMs() = 2000; });
    DownloadedViewCtrl &lib = makeList();
    for (int i = 0; i < 5; ++i) {
        auto item = record(file(u"stored%1.mp4"_s.arg(i)));
        item->setTime(3);
        ASSERT_GT(DataBaseManager::defaultManager().insertDownloadedItem(*item), 0);
    }
    lib.loadLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lib.isLoadingLibrary(); }, 20000));
    ASSERT_EQ(lib.downloadedNodeArr().size(), 5);
    const QString clip = file(u"clip.mp4"_s);
    LibraryHeldElsewhere held(dir.filePath(u"db/Library.db"_s));
    ASSERT_TRUE(held.isHeld());
    ASSERT_TRUE(addedUnrecorded(clip));
    // Each of these would wait for the library on its own.
    for (const auto &node : lib.downloadedNodeArr()) {
        const auto item = DownloadedViewCtrl::recordOf(node);
        item->setTime(item->time() + 1);
        lib.store().update(*item);
    }
    QElapsedTimer clock;
    clock.start();
    lib.saveStausWhenWindowClose();
    list.reset();
    EXPECT_LT(clock.elapsed(), 6000) << "the quit waited for the library as long as each write would";
    IM_Logger::flush();
    QFile log(IM_Logger::logFolder() + u"/Vantiqa.log"_s);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString journal = dir.filePath(u"db/Library.db.unrecorded"_s);
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(u"1 finished downloads could not be recorded; they are kept in %1 for the next start, "
                              "which lists and records them: %2"_s.arg(journal, clip)));
    EXPECT_TRUE(QFileInfo::exists(journal));
}

// A download that finishes while the program runs asks for its picture as soon as it is listed, and
// the picture is kept in the per-user data folder.
TEST_F(DownloadedLibrary, AFinishedDownloadGetsItsThumbnailAtOnceInTheDataFolder)
{
    RecordingThumbnailCenter &thumbnails = installRecordingThumbnails();
    DownloadedViewCtrl &lib = makeList();
    const QString clip = file(u"clip.mp4"_s);
    fakeLoader->setItems(clip, {FakeMediaLoader::makeItem(clip, 4)});
    lib.addDownloadedItem(record(clip));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lib.downloadedNodeArr().size() == 1 && !lib.isMeasuring(); }));
    // Asked at once (the delayed round for stored records comes ten seconds after the list is made).
    EXPECT_EQ(thumbnails.requested, QStringList {clip});

    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString made = dir.filePath(u"made-by-center.jpg"_s);
    ASSERT_TRUE(picture.save(made));
    thumbnails.pictures.insert(clip, made);
    ASSERT_EQ(thumbnails.targets.size(), 1);
    thumbnails.targets.first()->onThumbnailEnd(clip, 1.0, -1);
    const auto item = lib.findDownloadedItembyVideoPath(clip);
    ASSERT_TRUE(item);
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_FALSE(dataHome.isEmpty());
    EXPECT_EQ(item->thumbnailPath(), dataHome + u"/Vantiqa/Thumbnail/made-by-center.jpg"_s);
    EXPECT_TRUE(QFileInfo::exists(item->thumbnailPath()));
    EXPECT_FALSE(QDir(QDir::homePath() + u"/Library"_s).exists());
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first()->thumbnailPath(), item->thumbnailPath());
}

// What lies where a finished download's picture is kept, and is no picture of ours, is set aside rather
// than passed over or removed: a link that names nothing in place of its stored picture (a new one is
// asked for), and a FIFO under the new picture's name (the picture takes the name). Nothing is made
// where the link points.
TEST_F(DownloadedLibrary, ThingsInPlaceOfADownloadsPicturesAreSetAside)
{
    RecordingThumbnailCenter &thumbnails = installRecordingThumbnails();
    DownloadedViewCtrl &lib = makeList();
    const QString clip = file(u"clip.mp4"_s);
    fakeLoader->setItems(clip, {FakeMediaLoader::makeItem(clip, 4)});
    const QString stored = DownloadedViewCtrl::thumbnailFolder() + u"/stored.jpg"_s;
    ASSERT_TRUE(makeThing(stored, Thing::DanglingLink));
    const auto item = record(clip);
    item->setThumbnailPath(stored);
    lib.addDownloadedItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lib.downloadedNodeArr().size() == 1 && !lib.isMeasuring(); }));
    EXPECT_EQ(thumbnails.requested, QStringList {clip});
    EXPECT_TRUE(setAsideAsExpected(stored, Thing::DanglingLink));
    EXPECT_TRUE(noLinkTargetTouched(stored));

    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString made = dir.filePath(u"made.jpg"_s);
    ASSERT_TRUE(picture.save(made));
    const QString target = DownloadedViewCtrl::thumbnailFolder() + u"/made.jpg"_s;
    ASSERT_TRUE(makeThing(target, Thing::Fifo));
    thumbnails.pictures.insert(clip, made);
    ASSERT_EQ(thumbnails.targets.size(), 1);
    thumbnails.targets.first()->onThumbnailEnd(clip, 1.0, -1);
    EXPECT_TRUE(setAsideAsExpected(target, Thing::Fifo));
    EXPECT_TRUE(isOwnRegularFile(target));
    EXPECT_EQ(lib.findDownloadedItembyVideoPath(clip)->thumbnailPath(), target);
}

// A stored record's picture is looked for again a while after the library is read: a link that names
// nothing in its place is set aside then, and a new picture asked for.
TEST_F(DownloadedLibrary, AStoredRecordsPictureThatIsALinkToNothingIsSetAsideWhenLookedFor)
{
    RecordingThumbnailCenter &thumbnails = installRecordingThumbnails();
    const QString clip = file(u"clip.mp4"_s);
    const QString picture = DownloadedViewCtrl::thumbnailFolder() + u"/stored.jpg"_s;
    ASSERT_TRUE(makeThing(picture, Thing::DanglingLink));
    const auto item = record(clip);
    item->setTime(3);
    item->setStatus(5);
    item->setThumbnailPath(picture);
    ASSERT_GT(DataBaseManager::defaultManager().insertDownloadedItem(*item), 0);
    DownloadedViewCtrl &lib = makeList();
    lib.loadLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lib.isLoadingLibrary() && !lib.isMeasuring(); }));
    lib.delayGetThumbnail();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnails.requested.isEmpty(); }, 20000));
    EXPECT_EQ(thumbnails.requested, QStringList {clip});
    EXPECT_TRUE(setAsideAsExpected(picture, Thing::DanglingLink));
    EXPECT_TRUE(noLinkTargetTouched(picture));
}

// A stored record may name a picture anywhere (a library from another machine or an older version): one
// outside the app's own folders is the person's, in the table as in the journal of unrecorded downloads.
// What lies there and is no picture is left as it is, under its name; the record goes on without it
// (the row's placeholder, at once) and a new picture of its file is asked for.
TEST_F(DownloadedLibrary, AStoredRecordsPictureOutsideTheAppsFoldersIsLeftAsItIs)
{
    RecordingThumbnailCenter &thumbnails = installRecordingThumbnails();
    QStringList clips;
    QStringList pictures;
    QJsonArray journal;
    int index = 0;
    for (const Thing thing : {Thing::Fifo, Thing::LinkToZero, Thing::DanglingLink}) {
        for (const bool inJournal : {false, true}) {
            const QString clip = file(u"clip%1.mp4"_s.arg(index));
            const QString picture = QDir::homePath() + u"/Documents/private%1.png"_s.arg(index++);
            ASSERT_TRUE(makeThing(picture, thing)) << describe(thing);
            const auto item = record(clip);
            item->setTime(3);
            item->setStatus(5);
            item->setThumbnailPath(picture);
            item->setWebIconPath(picture);
            if (inJournal) {
                journal.append(QJsonObject {{u"filePath"_s, clip},
                                            {u"thumbnailPath"_s, picture},
                                            {u"webIconPath"_s, picture},
                                            {u"time"_s, 3},
                                            {u"status"_s, 5}});
            } else {
                ASSERT_GT(DataBaseManager::defaultManager().insertDownloadedItem(*item), 0);
            }
            clips << clip;
            pictures << picture;
        }
    }
    QFile written(dir.filePath(u"db/Library.db.unrecorded"_s));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(QJsonDocument(journal).toJson());
    written.close();

    const Watchdog watchdog(60s, "a record's picture outside the app's folders");
    DownloadedViewCtrl &lib = makeList();
    lib.loadLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lib.isLoadingLibrary() && !lib.isMeasuring(); }, 20000));
    ASSERT_EQ(lib.downloadedNodeArr().size(), clips.size());
    for (const auto &node : lib.downloadedNodeArr())
        EXPECT_EQ(DownloadedViewCtrl::recordOf(node)->thumbnail(), GolobFun::defaultThumbnail());
    lib.delayGetThumbnail();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails.requested.size() >= clips.size(); }, 20000));
    QStringList requested = thumbnails.requested;
    requested.sort();
    clips.sort();
    EXPECT_EQ(requested, clips);
    for (const QString &picture : std::as_const(pictures)) {
        EXPECT_TRUE(setAsideBeside(picture).isEmpty()) << qPrintable(picture);
        EXPECT_TRUE(QFileInfo(picture).isSymLink() || QFileInfo::exists(picture)) << qPrintable(picture);
        EXPECT_TRUE(noLinkTargetTouched(picture));
    }
}

// Loading the library looks at every record's file and picture (which records to measure, which need a
// picture): that is a disk check or two per record, never on the main thread. The records with a file
// and without a picture are asked for one, the others not.
TEST_F(DownloadedLibrary, TheLibrarysFilesAndPicturesAreLookedAtAwayFromTheMainThread)
{
    RecordingThumbnailCenter &thumbnails = installRecordingThumbnails();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString pictureFile = dir.filePath(u"has.jpg"_s);
    ASSERT_TRUE(picture.save(pictureFile));
    QStringList wanted;
    for (int i = 0; i < 40; ++i) {
        const bool present = i % 4 != 0;
        const QString path = present ? file(u"clip%1.mp4"_s.arg(i)) : dir.filePath(u"gone%1.mp4"_s.arg(i));
        const auto item = record(path);
        item->setTime(i % 2 == 0 ? 0 : 3); // half of them still to be measured
        item->setStatus(5);
        if (i % 3 == 0)
            item->setThumbnailPath(pictureFile);
        else if (present)
            wanted << path;
        ASSERT_GT(DataBaseManager::defaultManager().insertDownloadedItem(*item), 0);
    }
    std::mutex mutex;
    int checks = 0;
    int onMainThread = 0;
    DownloadedViewCtrl::setFileCheckForTesting([&](const QString &path) {
        std::lock_guard lock(mutex);
        ++checks;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++onMainThread;
        return QFileInfo::exists(path);
    });
    struct Restore
    {
        ~Restore() { DownloadedViewCtrl::setFileCheckForTesting({}); }
    } restore;

    DownloadedViewCtrl &lib = makeList();
    lib.loadLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lib.isLoadingLibrary(); }));
    ASSERT_EQ(lib.downloadedNodeArr().size(), 40);
    // The unmeasured records whose files are there are measured (the fake loader knows none of them,
    // so each is tried once and kept).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lib.isMeasuring(); }));
    lib.delayGetThumbnail();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails.requested.size() >= wanted.size(); }, 20000));
    QCoreApplication::processEvents();
    QStringList requested = thumbnails.requested;
    requested.sort();
    wanted.sort();
    EXPECT_EQ(requested, wanted);
    std::lock_guard lock(mutex);
    EXPECT_GE(checks, 40);
    EXPECT_EQ(onMainThread, 0);
}

// Thumbnails an older version kept under ~/Library move to the data folder on the first start, and the
// stored records follow them.
TEST_F(DownloadedLibrary, ThumbnailsOfTheOldHomeFolderMoveToTheDataFolder)
{
    const QString legacy = DownloadedViewCtrl::legacyThumbnailFolder();
    ASSERT_TRUE(legacy.startsWith(QDir::homePath() + u"/Library/"_s));
    ASSERT_TRUE(QDir().mkpath(legacy));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(legacy + u"/old.jpg"_s));
    const auto item = record(file(u"old.mp4"_s));
    item->setThumbnailPath(legacy + u"/old.jpg"_s);
    item->setTime(3);
    item->setStatus(5);
    ASSERT_GT(DataBaseManager::defaultManager().insertDownloadedItem(*item), 0);

    DownloadedViewCtrl &lib = makeList();
    lib.loadLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lib.isLoadingLibrary(); }));
    ASSERT_EQ(lib.downloadedNodeArr().size(), 1);
    const QString moved = DownloadedViewCtrl::thumbnailFolder() + u"/old.jpg"_s;
    EXPECT_TRUE(moved.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    EXPECT_EQ(DownloadedViewCtrl::recordOf(lib.downloadedNodeArr().first())->thumbnailPath(), moved);
    EXPECT_TRUE(QFileInfo::exists(moved));
    EXPECT_FALSE(QFileInfo::exists(legacy));
    EXPECT_EQ(stored().first()->thumbnailPath(), moved);
}

// Two finished downloads of one page become one playlist of the library, each with its file.
TEST_F(DownloadedLibrary, TheVideosOfOnePageAreListedAsOnePlaylist)
{
    DownloadedViewCtrl &lib = makeList();
    QStringList files;
    for (int i = 1; i <= 2; ++i) {
        const QString path = file(u"Two Videos (%1).mp4"_s.arg(i));
        fakeLoader->setItems(path, {FakeMediaLoader::makeItem(path, 2)});
        ZQMediaDownloadTask task;
        task.setPageUrl(u"http://127.0.0.1/two.html"_s);
        task.setTargetFileName(path);
        task.setPlaylist(u"Two Videos"_s, u"page-uuid"_s, i);
        lib.addDownloadedItem(DownloadedViewCtrl::createDownloadItemWithTask(task));
        files << path;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return lib.downloadedNodeArr().size() == 2 && !lib.isMeasuring(); }));
    EXPECT_EQ(lib.getPlaylistCountByID(u"page-uuid"_s), 2);
    EXPECT_EQ(lib.displayNodeArr().size(), 1); // one header row while collapsed
    EXPECT_EQ(lib.displayItemCount(), 2);
    QStringList kept;
    for (const auto &row : stored())
        kept << row->filePath();
    kept.sort();
    EXPECT_EQ(kept, files);
}

TEST_F(DownloadedLibrary, DownloadsThatCannotBeMeasuredAreKeptAndMeasuredLater)
{
    DownloadedViewCtrl &lib = makeList();
    const QString missing = dir.filePath(u"gone.mp4"_s);
    const QString unreadable = file(u"unreadable.mp4"_s);
    const QString waiting = file(u"waiting.mp4"_s);

    // A missing file enters at once, unmeasured; one the probe cannot read is kept all the same.
    lib.addDownloadedItem(record(missing));
    EXPECT_EQ(lib.downloadedNodeArr().size(), 1);
    lib.addDownloadedItem(record(unreadable));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lib.downloadedNodeArr().size() == 2 && !lib.isMeasuring(); }));

    // One still waiting for its probe when the program quits is stored too.
    fakeLoader->setItems(waiting, {FakeMediaLoader::makeItem(waiting, 7)});
    lib.addDownloadedItem(record(waiting));
    lib.saveStausWhenWindowClose();
    ASSERT_EQ(stored().size(), 3);

    // At the next start the unmeasured records whose files are there are measured.
    fakeLoader->setItems(unreadable, {FakeMediaLoader::makeItem(unreadable, 9)});
    list.reset();
    DownloadedViewCtrl &again = makeList();
    fakeLoader->setItems(unreadable, {FakeMediaLoader::makeItem(unreadable, 9)});
    fakeLoader->setItems(waiting, {FakeMediaLoader::makeItem(waiting, 7)});
    again.loadLibrary();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto a = again.findDownloadedItembyVideoPath(unreadable);
        const auto b = again.findDownloadedItembyVideoPath(waiting);
        return a && b && a->time() == 9 && b->time() == 7 && !again.isMeasuring();
    }));
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 3);
    for (const auto &row : rows) {
        if (row->filePath() == waiting) {
            EXPECT_DOUBLE_EQ(row->time(), 7);
        }
    }
}

TEST_F(DownloadedLibrary, PlaylistsShowOneHeaderRowAndItsItemsWhenExpanded)
{
    DownloadedViewCtrl &lib = makeList();
    for (int i = 3; i >= 1; --i)
        lib.addDownloadNodeWithItem(record(file(u"part%1.mp4"_s.arg(i)), u"Trip"_s, i));
    lib.addDownloadNodeWithItem(record(file(u"single.mp4"_s)));
    lib.refreshDownloadedTableView();

    EXPECT_EQ(lib.displayNodeArr().size(), 2);
    EXPECT_EQ(lib.displayItemCount(), 4);
    EXPECT_EQ(lib.getPlaylistCountByID(u"Trip-id"_s), 3);
    const qsizetype header = shownNames().indexOf(u"part1"_s);
    ASSERT_GE(header, 0);
    EXPECT_EQ(lib.heightOfRow(int(header)), DownloadedViewCtrl::kPlaylistRowHeight);
    EXPECT_EQ(lib.heightOfRow(int(1 - header)), DownloadedViewCtrl::kRowHeight);

    lib.setPlaylistExpanded(lib.displayNodeArr().at(header), true);
    EXPECT_EQ(lib.displayItemCount(), 4);
    const QStringList names = shownNames();
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names.mid(names.indexOf(u"part1"_s), 3), (QStringList {u"part1"_s, u"part2"_s, u"part3"_s}));

    // A search that matches only the second item makes it the playlist's row.
    lib.setSearchText(u"  part2\t"_s);
    EXPECT_EQ(shownNames(), QStringList {u"part2"_s});
    EXPECT_TRUE(lib.displayNodeArr().first()->isPlaylistNode());
    EXPECT_EQ(lib.displayItemCount(), 1);
}

namespace {
// A conversion task that only has a state.
struct StateTask : ConvertTaskLink
{
    explicit StateTask(int s)
        : value(s)
    {
    }
    int state() const override { return value; }
    int progressPercent() const override { return 0; }
    quint64 tmRemain() const override { return 0; }
    QString outputFile() const override { return {}; }
    QSizeF dstResolutionSize() const override { return {}; }
    void addDelegate(ConvertTaskObserver *) override { }
    void removeDelegate(ConvertTaskObserver *) override { }
    int value;
};
} // namespace

// The header of a collapsed playlist: its titles, its item count and the state of its items'
// conversions.
TEST_F(DownloadedLibrary, PlaylistHeadersShowTheirTotalsAndWaitingConversions)
{
    DownloadedViewCtrl &lib = makeList();
    QList<std::shared_ptr<DownloadedItem>> items;
    for (int i = 1; i <= 3; ++i) {
        items << record(file(u"part%1.mp4"_s.arg(i)), u"Trip"_s, i);
        lib.addDownloadNodeWithItem(items.last());
    }
    lib.refreshDownloadedTableView();
    ASSERT_EQ(lib.displayNodeArr().size(), 1);
    const auto header = lib.displayNodeArr().first();

    PlaylistHeaderLook look = PlaylistHeaderLook::of(*header);
    EXPECT_EQ(look.firstTitle, u"Trip"_s);
    EXPECT_EQ(look.secondTitle, u"part1"_s);
    EXPECT_EQ(look.total, 3);
    EXPECT_EQ(look.taskInfo, u"Total: 3 tasks"_s);
    EXPECT_TRUE(look.failedInfo.isEmpty());
    EXPECT_FALSE(look.animationVisible);

    // One conversion waits, one failed, one finished: the line counts what waits, the failure apart.
    const auto waiting = std::make_shared<StateTask>(ConvertTaskLink::Created);
    const auto failed = std::make_shared<StateTask>(ConvertTaskLink::Failed);
    const auto done = std::make_shared<StateTask>(ConvertTaskLink::Finished);
    items[0]->setConverterItem(waiting);
    items[1]->setConverterItem(failed);
    items[2]->setConverterItem(done);
    look = PlaylistHeaderLook::of(*header);
    EXPECT_EQ(look.waiting, 1);
    EXPECT_EQ(look.failed, 1);
    EXPECT_EQ(look.running, 0);
    EXPECT_EQ(look.taskInfo, u"Total: 1 task "_s);
    EXPECT_EQ(look.failedInfo, u"Failed: 1 task"_s);
    EXPECT_TRUE(look.animationVisible);

    // Nothing waits or runs any more: the total again, the failure still said.
    waiting->value = ConvertTaskLink::Finished;
    look = PlaylistHeaderLook::of(*header);
    EXPECT_EQ(look.taskInfo, u"Total: 3 tasks"_s);
    EXPECT_EQ(look.failedInfo, u"Failed: 1 task"_s);
    EXPECT_FALSE(look.animationVisible);

    // An ended task is let go by its record: the failure is still counted from the record's state.
    items[1]->setConverterItem(nullptr);
    items[1]->setTaskStatus(DownloadedItem::TaskFailed);
    look = PlaylistHeaderLook::of(*header);
    EXPECT_EQ(look.failed, 1);
    EXPECT_EQ(look.failedInfo, u"Failed: 1 task"_s);
    EXPECT_EQ(look.taskInfo, u"Total: 3 tasks"_s);
}

TEST_F(DownloadedLibrary, SearchIsAPlainSubstringWithoutCaseOrAccents)
{
    DownloadedViewCtrl &lib = makeList();
    for (const QString &name : {u"it's here"_s, u"back\\slash"_s, u"100% Café"_s, u"other"_s})
        lib.addDownloadNodeWithItem(record(dir.filePath(name + u".mp4"_s)));
    const struct
    {
        QString search;
        QStringList shown;
    } cases[] = {
        {u"'s"_s, {u"it's here"_s}},
        {u"k\\s"_s, {u"back\\slash"_s}},
        {u"% cafe"_s, {u"100% Café"_s}},
        {u"   "_s, {}}, // blanks only: everything
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.search));
        lib.setSearchText(c.search);
        if (c.shown.isEmpty())
            EXPECT_EQ(lib.displayNodeArr().size(), 4);
        else
            EXPECT_EQ(shownNames(), c.shown);
    }
}

TEST_F(DownloadedLibrary, SortsByEveryFieldBothWaysAndKeepsTheSelection)
{
    DownloadedViewCtrl &lib = makeList();
    const QDateTime now = QDateTime::currentDateTime();
    const struct
    {
        QString name;
        int ageDays;
        double seconds;
        qint64 size;
        QString page;
    } rows[] = {
        {u"b"_s, 1, 10.9, 300, u"https://beta.org/x"_s},
        {u"a"_s, 3, 30, 100, u"https://alpha.org/y"_s},
        {u"c"_s, 2, 20, 200, QString()},
    };
    for (const auto &r : rows) {
        auto item = record(dir.filePath(r.name + u".mp4"_s));
        item->setAddDate(now.addDays(-r.ageDays));
        item->setTime(r.seconds);
        item->setVideoSize(r.size);
        item->setPageURL(r.page);
        lib.addDownloadNodeWithItem(item);
    }
    // No stored choice: newest first, and the choice is written.
    lib.refreshDownloadedTableView();
    EXPECT_EQ(shownNames(), (QStringList {u"b"_s, u"c"_s, u"a"_s}));
    EXPECT_EQ(UserDefaults::standard().stringForKey(u"SortByKey"_s), u"Date"_s);
    EXPECT_EQ(UserDefaults::standard().stringForKey(u"SortByOrder"_s), u"Descending"_s);

    const struct
    {
        DownloadedViewCtrl::SortField field;
        QStringList ascending;
    } cases[] = {
        {DownloadedViewCtrl::SortField::Name, {u"a"_s, u"b"_s, u"c"_s}},
        {DownloadedViewCtrl::SortField::Date, {u"a"_s, u"c"_s, u"b"_s}},
        {DownloadedViewCtrl::SortField::Length, {u"b"_s, u"c"_s, u"a"_s}},
        {DownloadedViewCtrl::SortField::Size, {u"a"_s, u"c"_s, u"b"_s}},
        // Rows without a host go last in either direction.
        {DownloadedViewCtrl::SortField::Site, {u"a"_s, u"b"_s, u"c"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(DownloadedViewCtrl::sortTitle(c.field)));
        lib.setSortAscending(true);
        lib.sortBy(c.field);
        EXPECT_EQ(shownNames(), c.ascending);
        lib.setSelectedRows({0});
        lib.setSortAscending(false);
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        if (c.field == DownloadedViewCtrl::SortField::Site)
            descending = {u"b"_s, u"a"_s, u"c"_s};
        EXPECT_EQ(shownNames(), descending);
        // The selected row stays selected at its new place.
        ASSERT_EQ(lib.selectedRows().size(), 1);
        EXPECT_EQ(shownNames().at(lib.selectedRows().first()), c.ascending.first());
    }
    // A stored choice that is not a field falls back to newest first.
    UserDefaults::standard().setObject(u"SortByKey"_s, u"Format"_s);
    EXPECT_EQ(DownloadedViewCtrl::getSortDescriptor().field, DownloadedViewCtrl::SortField::Date);
    EXPECT_FALSE(DownloadedViewCtrl::getSortDescriptor().ascending);
}

TEST_F(DownloadedLibrary, RenameKeepsNamesValidAndFree)
{
    DownloadedViewCtrl &lib = makeList();
    const QString clip = file(u"Clip.mp4"_s);
    file(u"taken.mp4"_s);
    const auto node = lib.addDownloadNodeWithItem(record(clip));
    const auto item = DownloadedViewCtrl::recordOf(node);
    lib.refreshDownloadedTableView();

    lib.changeDidEnd(node, u"   "_s); // blanks: nothing, no message
    lib.changeDidEnd(node, u"Clip"_s); // the same name: nothing
    lib.changeDidEnd(node, u"a:b"_s);
    lib.changeDidEnd(node, u"taken"_s);
    EXPECT_EQ(item->filePath(), clip);
    EXPECT_EQ(dialogs.warnings.size(), 2);

    // Only the case changes.
    lib.changeDidEnd(node, u"clip"_s);
    EXPECT_EQ(item->filePath(), dir.filePath(u"clip.mp4"_s));
    EXPECT_TRUE(QFileInfo::exists(item->filePath()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left

    // Long names are cut to 200 characters.
    lib.changeDidEnd(node, QString(250, u'n'));
    EXPECT_EQ(QFileInfo(item->filePath()).completeBaseName().size(), 200);
    EXPECT_TRUE(QFileInfo::exists(item->filePath()));
    list->waitForStore();
}

TEST_F(DownloadedLibrary, DeletingAskedWithFilesTrashesAWholeCollapsedPlaylist)
{
    DownloadedViewCtrl &lib = makeList();
    QStringList files;
    for (int i = 1; i <= 3; ++i) {
        files << file(u"p%1.mp4"_s.arg(i));
        lib.addDownloadedItem(record(files.last(), u"List"_s, i));
    }
    const QString busyFile = file(u"busy.mp4"_s);
    for (const QString &f : files + QStringList {busyFile})
        fakeLoader->setItems(f, {FakeMediaLoader::makeItem(f, 2)});
    lib.addDownloadedItem(record(busyFile));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lib.downloadedNodeArr().size() == 4 && !lib.isMeasuring(); }));
    ASSERT_EQ(stored().size(), 4);

    // A record being converted is never deleted, whatever asks for it.
    const auto busy = lib.findDownloadedNodebyVideoPath(busyFile);
    DownloadedViewCtrl::recordOf(busy)->setStatus(1);
    dialogs.deleteAnswer = 2;
    lib.downloadedItemWillDelete(busy);
    lib.deleteAll();
    EXPECT_TRUE(QFileInfo::exists(busyFile));
    EXPECT_TRUE(lib.findDownloadedNodebyVideoPath(busyFile));
    // Everything else went, the playlist header taking its whole playlist with it.
    EXPECT_EQ(lib.downloadedNodeArr().size(), 1);
    for (const QString &f : files)
        EXPECT_FALSE(QFileInfo::exists(f)) << qPrintable(f);
    EXPECT_EQ(stored().size(), 1);
    EXPECT_TRUE(lib.playlistNodeArray().isEmpty());

    // Cancel deletes nothing.
    DownloadedViewCtrl::recordOf(busy)->setStatus(0);
    dialogs.deleteAnswer = 0;
    lib.deleteAll();
    EXPECT_EQ(lib.downloadedNodeArr().size(), 1);
}

// Delete with "Delete original file(s) as well" takes the rows off and moves their files to the Trash,
// regular files only: a row naming a folder of the person's (their ~/Music with songs and an album), a
// link or a FIFO leaves it as it is, and so does a file the Trash refuses. One message names each thing
// left, in the words the finished row's own delete uses.
TEST_F(DownloadedLibrary, DeletingWithFilesTrashesOnlyRegularFilesAndSaysWhatWasLeft)
{
    const QString music = QDir::homePath() + u"/Music"_s;
    ASSERT_TRUE(QDir().mkpath(music + u"/album"_s));
    const auto write = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("the person's") == 12;
    };
    ASSERT_TRUE(write(music + u"/song.mp3"_s));
    ASSERT_TRUE(write(music + u"/album/inside.mp3"_s));
    ASSERT_TRUE(QFile::link(music + u"/song.mp3"_s, dir.filePath(u"link.mp4"_s)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(u"pipe.mp4"_s)).constData(), 0600), 0);
    const QString regular = file(u"regular.mp4"_s);
    const QString refused = file(u"refused.mp4"_s);
    const QStringList before = snapshot(music) + snapshot(music + u"/album"_s);

    QStringList offered;
    FileOperations::setTrashMoverForTesting([&offered, refused](const QString &path, QString *error) {
        offered << path;
        if (path == refused) {
            *error = u"this disk has no trash"_s;
            return false;
        }
        return QFile::remove(path);
    });
    const auto reset = qScopeGuard([] { FileOperations::setTrashMoverForTesting({}); });

    DownloadedViewCtrl &lib = makeList();
    for (const QString &path : {music, dir.filePath(u"link.mp4"_s), dir.filePath(u"pipe.mp4"_s), regular, refused})
        lib.addDownloadNodeWithItem(record(path));
    lib.refreshDownloadedTableView();
    dialogs.deleteAnswer = 2;
    lib.deleteAll();

    EXPECT_TRUE(lib.downloadedNodeArr().isEmpty());
    offered.sort();
    EXPECT_EQ(offered, (QStringList {refused, regular}));
    EXPECT_FALSE(QFileInfo::exists(regular));
    EXPECT_TRUE(QFileInfo::exists(refused));
    EXPECT_EQ(snapshot(music) + snapshot(music + u"/album"_s), before);
    EXPECT_TRUE(QFileInfo(dir.filePath(u"link.mp4"_s)).isSymLink());
    ASSERT_EQ(dialogs.messages.size(), 1);
    QStringList told = dialogs.messages.first().split(u'\n');
    told.sort();
    EXPECT_EQ(told,
              (QStringList {u"\"Music\" is a folder, not a downloaded file, so it was left where it is."_s,
                            u"\"link.mp4\" is a link, not a downloaded file, so it was left where it is."_s,
                            u"\"pipe.mp4\" is not a file, so it was left where it is."_s,
                            u"\"refused.mp4\" could not be moved to the Trash, so it was kept where it is."_s}));
}

TEST_F(DownloadedLibrary, MenuRulesFollowTheSelection)
{
    DownloadedViewCtrl &lib = makeList();
    lib.addDownloadNodeWithItem(record(file(u"one.mp4"_s)));
    lib.addDownloadNodeWithItem(record(file(u"two.mp4"_s)));
    lib.refreshDownloadedTableView();
    using A = DownloadedViewCtrl::MenuAction;
    lib.setSelectedRows({0, 1});
    for (const A a : {A::Rename, A::CopyURL, A::GoToSourcePage, A::ShowInFinder})
        EXPECT_FALSE(lib.validateMenuItem(a));
    EXPECT_TRUE(lib.validateMenuItem(A::Play));
    EXPECT_TRUE(lib.validateMenuItem(A::Delete));
    DownloadedViewCtrl::recordOf(lib.displayNodeArr().at(1))->setStatus(2);
    EXPECT_FALSE(lib.validateMenuItem(A::Play));
    EXPECT_FALSE(lib.validateMenuItem(A::Delete));
    EXPECT_FALSE(lib.validateMenuItem(A::DeleteAll));
    lib.setSelectedRows({0});
    EXPECT_TRUE(lib.validateMenuItem(A::Rename));
    EXPECT_TRUE(lib.validateMenuItem(A::AddToConvert));
}

TEST_F(DownloadedLibrary, SendsRecordsToOtherPagesAndPlaysInLibraryOrder)
{
    DownloadedViewCtrl &lib = makeList();
    QStringList files;
    for (const QString &name : {u"x"_s, u"y"_s, u"z"_s}) {
        files << file(name + u".mp4"_s);
        lib.addDownloadNodeWithItem(record(files.last()));
    }
    lib.refreshDownloadedTableView();
    QStringList sent;
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        u"AddToConverterNotification"_s, nullptr, [&sent](const Notification &n) {
            for (const QVariant &v : n.userInfo.value(u"Items"_s).toList())
                sent << keyedObjectCast<DownloadedItem>(v)->filePath();
            EXPECT_TRUE(n.userInfo.contains(u"AminFrame"_s));
        });
    lib.downloadedItemAddToConverter(lib.findDownloadedNodebyVideoPath(files.at(1)), QRectF(1, 2, 3, 4));
    EXPECT_EQ(sent, QStringList {files.at(1)});

    QStringList played;
    lib.setPlayer([&played](const QString &path, const QStringList &) { played << path; });
    lib.playWillStart(lib.findDownloadedNodebyVideoPath(files.at(2)));
    EXPECT_EQ(played, QStringList {files.at(2)});
    EXPECT_FALSE(lib.nextPlayItemEnabled());
    EXPECT_EQ(lib.nextPlayItem(), files.at(0)); // wraps to the first
    EXPECT_EQ(lib.previousItem(), files.at(2));
}

TEST_F(DownloadedLibrary, RowActionsReachTheirTargets)
{
    DownloadedViewCtrl &lib = makeList();
    auto item = record(file(u"clip.mp4"_s));
    item->setPageURL(u"https://example.org/watch?v=1"_s);
    item->setCovertedFilePath(file(u"clip_converted.mp4"_s));
    lib.addDownloadNodeWithItem(item);
    lib.refreshDownloadedTableView();
    lib.setSelectedRows({0});

    QStringList revealed, copied, opened, transferred;
    lib.setRevealer([&](const QString &path) { revealed << path; });
    lib.setClipboard([&](const QString &text) { copied << text; });
    lib.setURLOpener([&](const QString &url) { opened << url; });
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        u"AddToTransferNotification"_s, nullptr, [&](const Notification &n) {
            for (const QVariant &v : n.userInfo.value(u"Items"_s).toList())
                transferred << keyedObjectCast<DownloadedItem>(v)->filePath();
        });
    lib.showInFinder();
    lib.locateFile();
    lib.copyURLAction();
    lib.goToSourcePage();
    lib.transferItem();
    EXPECT_EQ(revealed, (QStringList {item->filePath(), item->covertedFilePath()}));
    EXPECT_EQ(copied, QStringList {item->pageURL()});
    EXPECT_EQ(opened, QStringList {item->pageURL()});
    EXPECT_EQ(transferred, QStringList {item->filePath()});

    // A page address that is not a web page is never opened.
    item->setPageURL(u"file:///usr/bin/env"_s);
    lib.goToSourcePage();
    EXPECT_EQ(opened.size(), 1);
    // A converted copy that is gone is reported instead of revealed.
    QFile::remove(item->covertedFilePath());
    lib.locateFile();
    EXPECT_EQ(revealed.size(), 2);
    EXPECT_EQ(dialogs.messages, QStringList {u"The video could not be found."_s});
}

// A record whose file the person removed is never sent to the Convert or Transfer page (where it would
// be announced as added and then dropped): from one row the missing-file question asks to locate it or
// take the row off; from several rows, the files that are there still go and one message names each
// video left out.
TEST_F(DownloadedLibrary, RecordsWhoseFilesAreGoneAreNotSentAndThePersonIsTold)
{
    enum class Way { PageTransfer, PageConvert, RowTransfer, RowConvert };
    struct Case
    {
        const char *name;
        Way way;
        QList<int> selected; // rows of gone.mp4 (0), kept.mp4 (1), lost.mp4 (2)
        int answer; // to the missing-file question: 1 locate, 2 remove, 3 cancel
        QStringList sent;
        bool askedAboutGone; // the missing-file question, naming gone.mp4
        QStringList told;
        QStringList listed;
    };
    const QStringList all {u"gone.mp4"_s, u"kept.mp4"_s, u"lost.mp4"_s};
    const auto shown = [this](const QString &name) { return record(dir.filePath(name))->fileName(); };
    const QString goneAndLost = u"These videos could not be found and were not added:\n"_s + shown(u"gone.mp4"_s)
        + u"\n"_s + shown(u"lost.mp4"_s);
    const QString gone = u"This video could not be found and was not added:\n"_s + shown(u"gone.mp4"_s);
    const QList<Case> cases {
        {"transfer button, gone row", Way::PageTransfer, {0}, 3, {}, true, {}, all},
        {"convert button, gone row", Way::PageConvert, {0}, 3, {}, true, {}, all},
        {"row transfer, gone row, removed", Way::RowTransfer, {0}, 2, {}, true, {}, {u"kept.mp4"_s, u"lost.mp4"_s}},
        {"row convert, gone row", Way::RowConvert, {0}, 3, {}, true, {}, all},
        {"two gone rows", Way::PageConvert, {0, 2}, 3, {}, false, {goneAndLost}, all},
        {"a gone row and a kept row", Way::PageTransfer, {0, 1}, 3, {u"kept.mp4"_s}, false, {gone}, all},
        {"two gone rows and a kept row", Way::PageConvert, {0, 1, 2}, 3, {u"kept.mp4"_s}, false, {goneAndLost}, all},
        {"kept row", Way::RowConvert, {1}, 3, {u"kept.mp4"_s}, false, {}, all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DownloadedViewCtrl &lib = makeList();
        dialogs.questions3.clear();
        dialogs.messages.clear();
        dialogs.question3Answer = c.answer;
        for (const QString &name : all) {
            lib.addDownloadNodeWithItem(record(file(name)));
        }
        lib.refreshDownloadedTableView();
        QFile::remove(dir.filePath(u"gone.mp4"_s));
        QFile::remove(dir.filePath(u"lost.mp4"_s));
        QList<int> rows;
        for (const int index : c.selected)
            rows << int(lib.displayNodeArr().indexOf(lib.findDownloadedNodebyVideoPath(dir.filePath(all.at(index)))));
        lib.setSelectedRows(rows);
        QStringList sent;
        const auto collect = [&sent](const Notification &n) {
            for (const QVariant &v : n.userInfo.value(u"Items"_s).toList())
                sent << QFileInfo(keyedObjectCast<DownloadedItem>(v)->filePath()).fileName();
        };
        const ObserverToken toConvert
            = NotificationCenter::defaultCenter().addObserver(u"AddToConverterNotification"_s, nullptr, collect);
        const ObserverToken toTransfer
            = NotificationCenter::defaultCenter().addObserver(u"AddToTransferNotification"_s, nullptr, collect);
        const auto node = lib.findDownloadedNodebyVideoPath(dir.filePath(all.at(c.selected.first())));
        switch (c.way) {
        case Way::PageTransfer:
            lib.transferItem();
            break;
        case Way::PageConvert:
            lib.addToConverterItem();
            break;
        case Way::RowTransfer:
            lib.downloadedItemAddToTransfer(node, QRectF(1, 2, 3, 4));
            break;
        case Way::RowConvert:
            lib.downloadedItemAddToConverter(node, QRectF(1, 2, 3, 4));
            break;
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(dialogs.questions3,
                  c.askedAboutGone ? QStringList {record(dir.filePath(u"gone.mp4"_s))->fileName()} : QStringList());
        // The videos left out are named in the order of the list (which sorts by date): here by name.
        QStringList told;
        for (const QString &message : std::as_const(dialogs.messages)) {
            QStringList lines = message.split(u'\n');
            std::sort(lines.begin() + 1, lines.end());
            told << lines.join(u'\n');
        }
        EXPECT_EQ(told, c.told);
        QStringList listed;
        for (const auto &n : lib.downloadedNodeArr())
            listed << QFileInfo(DownloadedViewCtrl::recordOf(n)->filePath()).fileName();
        listed.sort();
        EXPECT_EQ(listed, c.listed);
        list.reset();
        for (const QString &name : all)
            QFile::remove(dir.filePath(name));
    }
}

// --- Download then convert, with the real engine ------------------------------------------------------

class ConvertAfterDownload : public DownloadedLibrary
{
protected:
    void SetUp() override
    {
        DownloadedLibrary::SetUp();
        EncFormatMgr::installSharedManagerForTesting(std::make_unique<EncFormatMgr>(
            QStringLiteral(VANTIQA_SOURCE_CATALOGUE), EncFormatMgr::defaultCustomFormatFile()));
    }
    void TearDown() override
    {
        list.reset();
        EncFormatMgr::installSharedManagerForTesting(nullptr);
        DownloadedLibrary::TearDown();
    }
    // The settings the download page stores for a target format: its defaults. Earlier versions
    // stored them with every size and rate left to the source (sourceSized).
    static QVariantMap target(const QString &title, bool sourceSized = false)
    {
        for (const auto &format : EncFormatMgr::sharedManager()->formatItems()) {
            if (format->title() != title)
                continue;
            tagEncodeParamEx param {};
            format->getDefaultSettings(&param);
            if (sourceSized) {
                for (const std::uint32_t bit : {2u, 4u, 8u, 64u, 32u, 16u})
                    SetAutomaticOfEncParam(&param, bit, true);
            }
            return {{u"formatID"_s, format->iD()},
                    {u"encParam"_s, QByteArray(reinterpret_cast<const char *>(&param), sizeof(param))},
                    {u"FormatTitle"_s, title}};
        }
        ADD_FAILURE() << "no format " << qPrintable(title);
        return {};
    }
    DownloadedViewCtrl &makeRealList()
    {
        ZQMediaLoader::setDefaultMediaLoader(nullptr);
        list = std::make_unique<DownloadedViewCtrl>();
        list->setDialogs(&dialogs);
        return *list;
    }
    // The bound on a conversion and the replacement after it. Alone, a conversion of the test clip
    // and the probes around it take a few seconds; with the machine loaded several times over its
    // cores, the conversions of one test (external processes, one after the other, and the sanitized
    // probes between them) have taken over two minutes. Only a conversion that never ends reaches it.
    static constexpr int kConversionMs = 300000;

    // Waits until the library lists count records, each with its conversion finished.
    static ::testing::AssertionResult allConverted(const DownloadedViewCtrl &lib, qsizetype count)
    {
        if (!QTest::qWaitFor([&] { return lib.downloadedNodeArr().size() == count; }, 20000))
            return ::testing::AssertionFailure() << lib.downloadedNodeArr().size() << " records listed";
        const auto finished = [&] {
            const auto &nodes = lib.downloadedNodeArr();
            return std::all_of(nodes.cbegin(), nodes.cend(), [](const auto &node) {
                return DownloadedViewCtrl::recordOf(node)->status() == DownloadedItem::StatusFinished;
            });
        };
        if (QTest::qWaitFor(finished, kConversionMs))
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "not all converted:";
        for (const auto &node : lib.downloadedNodeArr()) {
            const auto item = DownloadedViewCtrl::recordOf(node);
            failure << " " << qPrintable(QFileInfo(item->filePath()).fileName()) << " status " << item->status()
                    << " task " << item->taskStatus() << ";";
        }
        return failure;
    }
    QString copyOfClip(const QString &name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)), path));
        return path;
    }
};

// Each output takes its download's place, whatever "Remove resource file after conversion" says.
TEST_F(ConvertAfterDownload, EachFinishedDownloadIsConvertedAndReplacedByItsOutput)
{
    UserDefaults::standard().setObject(u"OneModeConvertSetingParam"_s, target(u"MP4"_s));
    UserDefaults::standard().setObject(u"values.DownAndConvertOneMode"_s, true);
    UserDefaults::standard().setObject(u"ConvertRemoveSrcFileItem"_s, false);
    DownloadedViewCtrl &lib = makeRealList();
    // Downloads in another container, so the outputs can take their names.
    const QString first = copyOfClip(u"first.mkv"_s);
    const QString second = copyOfClip(u"second.mkv"_s);
    lib.addDownloadedItem(record(first));
    lib.addDownloadedItem(record(second));

    // The outputs take the downloads' names; the downloads went to the trash.
    EXPECT_TRUE(allConverted(lib, 2));
    QStringList names;
    for (const auto &node : lib.downloadedNodeArr()) {
        const auto item = DownloadedViewCtrl::recordOf(node);
        names << QFileInfo(item->filePath()).fileName();
        EXPECT_TRUE(QFileInfo::exists(item->filePath()));
        EXPECT_GT(item->videoSize(), 0);
    }
    names.sort();
    EXPECT_EQ(names, (QStringList {u"first.mp4"_s, u"second.mp4"_s}));
    // Nothing else is left beside them: no "_320x240_MP4" output, no partial file.
    QStringList left = QDir(dir.path()).entryList({u"*.mp4"_s}, QDir::Files);
    left.sort();
    EXPECT_EQ(left, names);
    EXPECT_TRUE(QDir(dir.path()).entryList({u"*.mkv"_s}, QDir::Files).isEmpty());
    // H.264 and AAC into MP4: the streams are copied, packet for packet.
    const auto packets = [](const QString &path) {
        return TestMedia::runCapturing({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "packet=size", "-of", "csv=p=0", path.toStdString()})
            .out;
    };
    const std::string source = packets(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)));
    EXPECT_FALSE(source.empty());
    EXPECT_EQ(packets(dir.filePath(u"first.mp4"_s)), source);
    // The stored rows follow.
    for (const auto &row : stored())
        EXPECT_EQ(row->status(), DownloadedItem::StatusFinished);
}

// The converted file takes the download's place on the store's queue, never on the main thread: while
// the queue is held, the finished conversion waits with its files untouched and the row busy. A change
// made to the row meanwhile (its picture arrives) is stored too, after the replacement and without
// undoing it: the stored row ends finished, at the converted file.
TEST_F(ConvertAfterDownload, TheOneModeReplacementRunsOnTheStoresQueue)
{
    UserDefaults::standard().setObject(u"OneModeConvertSetingParam"_s, target(u"MP4"_s));
    UserDefaults::standard().setObject(u"values.DownAndConvertOneMode"_s, true);
    RecordingThumbnailCenter &thumbnails = installRecordingThumbnails();
    DownloadedViewCtrl &lib = makeRealList();
    const QString download = copyOfClip(u"held.mkv"_s);
    lib.addDownloadedItem(record(download));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lib.downloadedNodeArr().size() == 1; }, 20000));
    const auto item = DownloadedViewCtrl::recordOf(lib.downloadedNodeArr().first());
    // The end-of-tasks action is asked for when the library has nothing left to do: each post is
    // noted with whether a conversion was still going on.
    QList<bool> busyAtPost;
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        u"TimeForScheduledTask"_s, nullptr, [&](const Notification &) { busyAtPost << lib.isHasConvertingTask(); });

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    lib.store().perform([released] { released.wait_for(std::chrono::minutes(2)); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->taskStatus() == DownloadedItem::TaskConverted; }, kConversionMs));
    // Converted, but the files wait for the queue: the download is there, the output beside it.
    QCoreApplication::processEvents();
    EXPECT_EQ(item->filePath(), download);
    EXPECT_TRUE(QFileInfo::exists(download));
    EXPECT_TRUE(DownloadedViewCtrl::isBusyConverting(*item));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"held.mp4"_s)));
    EXPECT_FALSE(busyAtPost.contains(false)) << "asked for the end-of-tasks action while still replacing";
    // The picture asked for when the download was listed arrives now.
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString made = dir.filePath(u"held-picture.jpg"_s);
    ASSERT_TRUE(picture.save(made));
    thumbnails.pictures.insert(download, made);
    // Asked for when listed, and perhaps again by the round for records still without a picture.
    ASSERT_FALSE(thumbnails.requested.isEmpty());
    EXPECT_EQ(thumbnails.requested.count(download), thumbnails.requested.size());
    thumbnails.targets.first()->onThumbnailEnd(download, 1.0, -1);
    const QString thumbnail = item->thumbnailPath();
    EXPECT_TRUE(thumbnail.endsWith(u"/held-picture.jpg"_s)) << qPrintable(thumbnail);

    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->status() == DownloadedItem::StatusFinished; }, kConversionMs));
    // Once the converted file has taken the download's place, the action is asked for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return busyAtPost.contains(false); }, 20000));
    EXPECT_EQ(item->filePath(), dir.filePath(u"held.mp4"_s));
    EXPECT_FALSE(QFileInfo::exists(download));
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->filePath(), dir.filePath(u"held.mp4"_s));
    EXPECT_EQ(rows.first()->status(), DownloadedItem::StatusFinished);
    EXPECT_GT(rows.first()->videoSize(), 0);
    EXPECT_EQ(rows.first()->thumbnailPath(), thumbnail);
}

// A download on a disk without a Trash is kept beside its converted file, never removed for good, and
// its row says so. Where the converted file's name is the download's own, it takes the next free name.
TEST_F(ConvertAfterDownload, ADownloadTheTrashRefusesIsKeptBesideItsConvertedFile)
{
    FileOperations::setTrashMoverForTesting([](const QString &, QString *error) {
        *error = u"this disk has no trash"_s;
        return false;
    });
    struct Reset
    {
        ~Reset() { FileOperations::setTrashMoverForTesting({}); }
    } reset;
    UserDefaults::standard().setObject(u"OneModeConvertSetingParam"_s, target(u"MP4"_s));
    UserDefaults::standard().setObject(u"values.DownAndConvertOneMode"_s, true);
    DownloadedViewCtrl &lib = makeRealList();
    const QString other = copyOfClip(u"sunset.mkv"_s);
    const QString same = copyOfClip(u"beach.mp4"_s);
    const QByteArray original = [&] {
        QFile file(same);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    lib.addDownloadedItem(record(other));
    lib.addDownloadedItem(record(same));
    ASSERT_TRUE(allConverted(lib, 2));
    QStringList files;
    for (const auto &node : lib.downloadedNodeArr()) {
        const auto item = DownloadedViewCtrl::recordOf(node);
        files << QFileInfo(item->filePath()).fileName();
        EXPECT_EQ(item->taskFinishStr(),
                  u"Converted; the download was kept beside it, as the Trash could not take it"_s);
    }
    files.sort();
    EXPECT_EQ(files, (QStringList {u"beach(1).mp4"_s, u"sunset.mp4"_s}));
    EXPECT_TRUE(QFileInfo::exists(other));
    QFile kept(same);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original);
}

// A converted file whose name is the download's own takes the download's place: the download goes to
// the trash and no copy is left beside it.
TEST_F(ConvertAfterDownload, TheConvertedFileTakesTheDownloadsOwnPlace)
{
    UserDefaults::standard().setObject(u"OneModeConvertSetingParam"_s, target(u"MP4"_s));
    UserDefaults::standard().setObject(u"values.DownAndConvertOneMode"_s, true);
    DownloadedViewCtrl &lib = makeRealList();
    const QString download = copyOfClip(u"beach.mp4"_s);
    // The conversion is reported for the list of running downloads, by the download's path.
    QList<std::tuple<QString, int, bool>> reports;
    QObject::connect(&lib, &DownloadedViewCtrl::conversionAfterDownloadChanged,
                     [&](const QString &path, int percent, bool ended) {
                         reports.append({path, percent, ended});
                     });
    auto task = std::make_shared<ZQMediaDownloadTask>();
    task->setPageUrl(u"https://example.org/beach"_s);
    task->setTargetFileName(download);
    lib.addNodeByMediaDownloadTask(task);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lib.downloadedNodeArr().size() == 1; }, 20000));
    const auto item = DownloadedViewCtrl::recordOf(lib.downloadedNodeArr().first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->status() == DownloadedItem::StatusFinished; }, kConversionMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.isEmpty() && std::get<2>(reports.last()); }, 20000));
    EXPECT_EQ(std::count_if(reports.cbegin(), reports.cend(), [](const auto &r) { return std::get<2>(r); }), 1);
    EXPECT_TRUE(std::any_of(reports.cbegin(), reports.cend(),
                            [](const auto &r) { return !std::get<2>(r) && std::get<1>(r) >= 0; }));
    for (const auto &r : std::as_const(reports))
        EXPECT_EQ(std::get<0>(r), download);

    EXPECT_EQ(item->filePath(), download);
    EXPECT_TRUE(QFileInfo::exists(download));
    EXPECT_FALSE(DownloadedViewCtrl::hasConvertedCopy(*item));
    EXPECT_EQ(QDir(dir.path()).entryList({u"*.mp4"_s}, QDir::Files), QStringList {u"beach.mp4"_s});
    // The row's writes are all asked for by now: the store is read once it has done them.
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->status(), DownloadedItem::StatusFinished);
    EXPECT_EQ(rows.first()->filePath(), download);
}

// The format chosen on the download page reaches the conversion as a conversion row's format does:
// its size and codecs, not a copy at the download's own size; settings stored by earlier versions
// (every size and rate left to the source) mean the same.
TEST_F(ConvertAfterDownload, TheChosenFormatReachesTheConversionAsOnAConversionRow)
{
    const QString source = QString::fromStdString(TestMedia::cached("clip-1280x720.mp4", [](const std::string &out) {
        return TestMedia::run({"ffmpeg", "-v",      "error",     "-y",
                               "-f",     "lavfi",   "-i",        "testsrc2=size=1280x720:rate=25:d=1",
                               "-f",     "lavfi",   "-i",        "sine=d=1",
                               "-c:v",   "libx264", "-preset",   "ultrafast",
                               "-c:a",   "aac",     "-shortest", "-f",
                               "mp4",    out})
            == 0;
    }));
    for (const bool sourceSized : {false, true}) {
        SCOPED_TRACE(sourceSized);
        DataBaseManager::installDefaultForTesting(
            std::make_unique<DataBaseManager>(dir.filePath(sourceSized ? u"db-old"_s : u"db-new"_s)));
        UserDefaults::standard().setObject(u"OneModeConvertSetingParam"_s, target(u"480P MP4"_s, sourceSized));
        UserDefaults::standard().setObject(u"values.DownAndConvertOneMode"_s, true);
        DownloadedViewCtrl &lib = makeRealList();
        const QString download = dir.filePath(sourceSized ? u"old.mp4"_s : u"clip.mp4"_s);
        ASSERT_TRUE(QFile::copy(source, download));
        lib.addDownloadedItem(record(download));
        ASSERT_TRUE(QTest::qWaitFor([&] { return lib.downloadedNodeArr().size() == 1; }, 20000));
        const auto item = DownloadedViewCtrl::recordOf(lib.downloadedNodeArr().first());
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->status() == DownloadedItem::StatusFinished; }, kConversionMs));
        EXPECT_EQ(item->filePath(), download);
        const std::string probe
            = TestMedia::runCapturing({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                       "stream=codec_name,width,height", "-of", "csv=p=0", download.toStdString()})
                  .out;
        EXPECT_TRUE(probe == "h264,854,480\n" || probe == "h264,852,480\n") << probe;
        list.reset();
        QFile::remove(download);
    }
}

// Started from the row of a plain download, the conversion keeps the download and names its output
// after the size it really gets (the stored settings leave the size to the source).
TEST_F(ConvertAfterDownload, ARowConversionKeepsTheDownloadAndNamesTheOutputsRealSize)
{
    UserDefaults::standard().setObject(u"OneModeConvertSetingParam"_s, target(u"MP4"_s));
    DownloadedViewCtrl &lib = makeRealList();
    const QString clip = copyOfClip(u"clip.mkv"_s);
    const auto node = lib.addDownloadNodeWithItem(record(clip));
    const auto item = DownloadedViewCtrl::recordOf(node);
    lib.downloadedItemStartConverter(node);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->status() == DownloadedItem::StatusFinished; }, kConversionMs));
    EXPECT_EQ(item->filePath(), clip);
    EXPECT_TRUE(QFileInfo::exists(clip));
    EXPECT_EQ(QFileInfo(item->covertedFilePath()).fileName(), u"clip_320x240_MP4.mp4"_s);
    EXPECT_TRUE(QFileInfo::exists(item->covertedFilePath()));
}

// Stored records without a picture get one, kept in the library's thumbnail folder.
TEST_F(ConvertAfterDownload, StoredRecordsWithoutAPictureGetAThumbnail)
{
    DownloadedViewCtrl &lib = makeRealList();
    const QString clip = copyOfClip(u"clip.mp4"_s);
    const auto item = record(clip);
    item->setDownloadID(7);
    lib.addDownloadNodeWithItem(item);
    lib.delayGetThumbnail();
    // The picture is decoded from the clip: on a busy machine that can take a while.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item->thumbnailPath().isEmpty(); }, 120000));
    EXPECT_TRUE(item->thumbnailPath().startsWith(DownloadedViewCtrl::thumbnailFolder() + u'/'));
    EXPECT_FALSE(QImage(item->thumbnailPath()).isNull());
}

TEST_F(ConvertAfterDownload, UnusableSettingsAreRefusedAndAStopLeavesAPlainDownload)
{
    DownloadedViewCtrl &lib = makeRealList();
    const QString clip = copyOfClip(u"clip.mp4"_s);
    const auto node = lib.addDownloadNodeWithItem(record(clip));
    const auto item = DownloadedViewCtrl::recordOf(node);

    // A record of the wrong size (or an unknown format) never starts a conversion.
    QVariantMap bad = target(u"MP4"_s);
    bad[u"encParam"_s] = QByteArray(100, '\0');
    UserDefaults::standard().setObject(u"OneModeConvertSetingParam"_s, bad);
    lib.downloadedItemStartConverter(node);
    EXPECT_EQ(item->status(), 0);
    EXPECT_EQ(item->taskStatus(), DownloadedItem::TaskFailed);
    EXPECT_FALSE(lib.isHasConvertingTask());

    // Started, then stopped: the download is untouched and free to delete again.
    UserDefaults::standard().setObject(u"OneModeConvertSetingParam"_s, target(u"MP4"_s));
    lib.downloadedItemStartConverter(node);
    EXPECT_EQ(item->status(), 1);
    EXPECT_TRUE(lib.isHasConvertingTask());
    lib.taskItemWillDelete(node);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item->converterItem() && item->status() == 0; }, 20000));
    EXPECT_FALSE(lib.isHasConvertingTask());
    EXPECT_TRUE(QFileInfo::exists(clip));
    EXPECT_EQ(QDir(dir.path()).entryList({u"*.mp4"_s}, QDir::Files), QStringList {u"clip.mp4"_s});
}

TEST(ConvertAfterDownloadNaming, OutputsCarryTheSizeAndFormatAndNeverOverwrite)
{
    QTemporaryDir dir;
    EncFormatMgr::installSharedManagerForTesting(std::make_unique<EncFormatMgr>(
        QStringLiteral(VANTIQA_SOURCE_CATALOGUE), EncFormatMgr::defaultCustomFormatFile()));
    int mp4 = -1, mp3 = -1;
    for (const auto &format : EncFormatMgr::sharedManager()->formatItems()) {
        if (format->title() == u"MP4"_s && mp4 < 0)
            mp4 = format->iD();
        if (format->title() == u"MP3"_s && mp3 < 0)
            mp3 = format->iD();
    }
    ASSERT_GE(mp4, 0);
    ASSERT_GE(mp3, 0);
    const QString clip = dir.filePath(u"clip.webm"_s);
    EXPECT_EQ(DownloadedViewCtrl::targetFilePathWith(clip, QSize(1280, 720), mp4),
              dir.filePath(u"clip_1280x720_MP4.mp4"_s));
    QFile(dir.filePath(u"clip_1280x720_MP4.mp4"_s)).open(QIODevice::WriteOnly);
    EXPECT_EQ(DownloadedViewCtrl::targetFilePathWith(clip, QSize(1280, 720), mp4),
              dir.filePath(u"clip_1280x720(1)_MP4.mp4"_s));
    const QString song = dir.filePath(u"song.m4a"_s);
    EXPECT_EQ(DownloadedViewCtrl::targetFilePathWith(song, QSize(0, 0), mp3), dir.filePath(u"song_MP3.mp3"_s));
    QFile(dir.filePath(u"song_MP3.mp3"_s)).open(QIODevice::WriteOnly);
    EXPECT_EQ(DownloadedViewCtrl::targetFilePathWith(song, QSize(0, 0), mp3), dir.filePath(u"song(1)_MP3.mp3"_s));
    EXPECT_TRUE(DownloadedViewCtrl::currentFormatIsHttpMP4(u"HD MP4"_s));
    EXPECT_FALSE(DownloadedViewCtrl::currentFormatIsHttpMP4(u"mp4"_s));
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

} // namespace
