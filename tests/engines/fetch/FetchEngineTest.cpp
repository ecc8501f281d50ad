#include "AppPaths.h"
#include "DownloadIDs.h"
#include "FakeYtDlp.h"
#include "FetchRecorder.h"
#include "NameHold.h"
#include "PersonsThings.h"
#include "YtDlpTaskDispatcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class FetchEngine : public ::testing::Test
{
protected:
    QTemporaryDir root;
    FakeYtDlp fake {root.filePath(u"bin"_s)};
    FetchRecorder rec;

    QString downloads() const { return root.filePath(u"dl"_s); }
    QString db() const { return root.filePath(u"Library.db"_s); }

    std::unique_ptr<YtDlpTaskDispatcher> makeEngine(int maxTasks = 4, bool autoResume = true,
                                                    FetchRecorder *recorder = nullptr)
    {
        auto engine = std::make_unique<YtDlpTaskDispatcher>(fake.program(), QString());
        engine->setDelegate(recorder ? recorder : &rec);
        engine->setObjectForPreferenceKey(downloads(), u"download-directory"_s);
        engine->setObjectForPreferenceKey(maxTasks, u"download-max-tasks"_s);
        engine->setObjectForPreferenceKey(autoResume, u"download-auto-resume"_s);
        engine->loadMediaDownloadTasksCompatibleDatabase(db());
        // The library is read on a worker: seconds on a loaded machine.
        EXPECT_TRUE(QTest::qWaitFor([&] { return engine->isLoaded(); }, 60000));
        return engine;
    }
    // Every task has an ID of its own, reserved (above zero) and at least lowest.
    static void expectOwnIDs(const QList<ZQMediaDownloadTaskPtr> &tasks, qint32 lowest = 1)
    {
        QSet<qint32> ids;
        QStringList shown;
        for (const auto &task : tasks) {
            ids << task->downloadID();
            shown << QString::number(task->downloadID());
            EXPECT_GE(task->downloadID(), lowest) << qPrintable(task->pageUrl());
        }
        EXPECT_EQ(ids.size(), tasks.size()) << qPrintable(shown.join(u' '));
    }
    void runSql(const QByteArray &sql)
    {
        sqlite3 *handle = nullptr;
        ASSERT_EQ(sqlite3_open(db().toUtf8().constData(), &handle), SQLITE_OK);
        char *error = nullptr;
        const int rc = sqlite3_exec(handle, sql.constData(), nullptr, nullptr, &error);
        const QString message = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        sqlite3_close(handle);
        ASSERT_EQ(rc, SQLITE_OK) << qPrintable(message);
    }
    // A download the person paused, left in the stored queue by a quit; its GUID (empty when it did
    // not get that far).
    QString storePausedDownload(const QVariantMap &params = {})
    {
        auto engine = makeEngine(1);
        auto a = engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-a"_s, params);
        if (!QTest::qWaitFor([&] { return a->downloadStatus() == 5; }, 10000))
            return {};
        a->pause();
        if (!QTest::qWaitFor([&] { return a->downloadStatus() == 6; }, 5000))
            return {};
        engine->cancelAllTasks(); // quitting
        return a->logFileID();
    }
    // Starts the engine on a stored queue of one paused download and resumes it until it ends: the
    // download (null when the queue did not hold exactly one).
    ZQMediaDownloadTaskPtr resumeTheStoredDownload(std::unique_ptr<YtDlpTaskDispatcher> &engine)
    {
        rec = FetchRecorder();
        engine = makeEngine(1);
        const auto tasks = engine->tasks();
        EXPECT_EQ(tasks.size(), 1);
        if (tasks.size() != 1)
            return {};
        EXPECT_EQ(tasks[0]->downloadStatus(), ZQMediaDownloadTask::Paused);
        tasks[0]->resume();
        fake.release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rec.finished.isEmpty() || tasks[0]->downloadStatus() == 7; }, 20000));
        QFile::remove(root.filePath(u"bin/release"_s)); // the next download waits again
        EXPECT_EQ(tasks[0]->downloadStatus(), 9)
            << qPrintable(tasks[0]->lastError() ? tasks[0]->lastError()->message : QString());
        return tasks[0];
    }
    static void writeLocksStandIn(const QString &path)
    {
        QFile standIn(path);
        ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    }
    int storedRows()
    {
        sqlite3 *handle = nullptr;
        int count = -1;
        if (sqlite3_open_v2(db().toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *s = nullptr;
            if (sqlite3_prepare_v2(handle, "SELECT count(*) FROM Downloading", -1, &s, nullptr) == SQLITE_OK
                && sqlite3_step(s) == SQLITE_ROW)
                count = sqlite3_column_int(s, 0);
            sqlite3_finalize(s);
        }
        sqlite3_close_v2(handle);
        return count;
    }
};

} // namespace

TEST_F(FetchEngine, ADownloadGoesThroughItsStatesAndLandsInTheFolder)
{
    auto engine = makeEngine();
    auto task = engine->addMediaDownloadTask(u"http://127.0.0.1:9/video"_s, {{u"Contents"_s, 2}});
    ASSERT_TRUE(task);
    EXPECT_EQ(task->downloadStatus(), 1); // started at once: a slot was free
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rec.finished.isEmpty(); }, 15000));
    EXPECT_EQ(rec.statuses.first(), 1);
    EXPECT_TRUE(rec.events.contains(u"sniff-done"_s));
    EXPECT_TRUE(rec.events.contains(u"dl-start"_s));
    const qsizetype completed = rec.events.indexOf(u"completed"_s);
    ASSERT_GE(completed, 0);
    EXPECT_LT(completed, rec.events.indexOf(u"finished"_s));
    EXPECT_EQ(task->downloadStatus(), 9);
    EXPECT_EQ(task->mediaTitle(), u"video"_s);
    EXPECT_EQ(task->targetFileName(), QDir(downloads()).filePath(u"video.mp4"_s));
    EXPECT_EQ(QFileInfo(task->targetFileName()).size(), 3000);
    EXPECT_TRUE(engine->tasks().isEmpty());
    engine->synchronize();
    EXPECT_EQ(storedRows(), 0);

    // The same page again never overwrites the first file.
    engine->addMediaDownloadTask(u"http://127.0.0.1:9/video"_s, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.size() == 2; }, 15000));
    EXPECT_EQ(rec.finished[1]->targetFileName(), QDir(downloads()).filePath(u"video (1).mp4"_s));
    // Nothing of the work folders is left, not even the empty folder that held them.
    EXPECT_FALSE(QFileInfo::exists(QDir(downloads()).filePath(u".vantiqa-partial"_s)));
}

TEST_F(FetchEngine, FailuresSayWhatWentWrongAndWhichProgramVersion)
{
    auto engine = makeEngine();
    // The version is asked of the program itself: a process start, seconds on a loaded machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->ytDlpVersion().isEmpty(); }, 60000));
    auto analysis = engine->addMediaDownloadTask(u"http://127.0.0.1:9/bad"_s, {});
    auto download = engine->addMediaDownloadTask(u"http://127.0.0.1:9/dlfail"_s, {});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return analysis->downloadStatus() == 3 && download->downloadStatus() == 7; }, 15000));
    ASSERT_TRUE(analysis->lastError());
    EXPECT_EQ(analysis->lastError()->message, u"[generic] Unsupported URL: http://127.0.0.1:9/bad"_s);
    EXPECT_TRUE(analysis->lastError()->details.startsWith(u"yt-dlp 2099.01.01-fake"_s));
    EXPECT_EQ(download->lastError()->message, u"unable to download video data: HTTP Error 404: Not Found"_s);
    EXPECT_TRUE(rec.events.contains(u"sniff-fail"_s));
    EXPECT_TRUE(rec.events.contains(u"dl-fail"_s));
    // The failure log of each task names it for a problem report.
    QFile log(QDir(AppPaths::fromMacStylePath(u"~/Library/Application Support/QelFetchKit/aLogs"_s))
                  .filePath(analysis->logFileID() + u"-core.log"_s));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << qPrintable(log.fileName());
    EXPECT_TRUE(log.readAll().contains("2099.01.01-fake"));

    // Retrying goes back to the start.
    engine->retryTask(*analysis);
    EXPECT_EQ(analysis->downloadStatus(), 1);
    EXPECT_FALSE(analysis->lastError());
}

TEST_F(FetchEngine, APlaylistPageBecomesOneTaskPerEntry)
{
    auto engine = makeEngine();
    EXPECT_EQ(engine->userSelectedContentOfURL(u"http://h/playlist?list=1"_s), 16);
    EXPECT_EQ(engine->userSelectedContentOfURL(u"http://h/watch?v=1"_s), 2);
    EXPECT_EQ(engine->userSelectedContentOfURL(u"ftp://h/x"_s), 0);
    EXPECT_EQ(engine->userSelectedContentOfURL(u"not an address"_s), 0);

    auto probe = engine->addMediaDownloadTask(u"http://127.0.0.1:9/playlist"_s, {{u"Contents"_s, 20}});
    ASSERT_TRUE(probe);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.size() == 2; }, 15000));
    EXPECT_EQ(rec.removed.value(0), probe);
    EXPECT_TRUE(rec.events.contains(u"added-list:2"_s));
    const auto first = rec.finished[0]->indexInPlaylist() == 1 ? rec.finished[0] : rec.finished[1];
    EXPECT_EQ(first->playlistName(), u"My List"_s);
    EXPECT_EQ(first->pageUrl(), u"http://127.0.0.1:9/playlist/one"_s);
    EXPECT_EQ(first->playlistUUID(), rec.finished[1]->playlistUUID());
    // The entries keep what was asked (audio), without the playlist bit.
    EXPECT_EQ(first->downloadContent(), 4);
    EXPECT_TRUE(fake.log().contains(u"analyse http://127.0.0.1:9/playlist"_s));

    // A delegate that refuses playlists gets the page as one video.
    rec.allowPlaylist = false;
    auto single = engine->addMediaDownloadTask(u"http://127.0.0.1:9/playlist2"_s, {{u"Contents"_s, 16}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.contains(single); }, 15000));
}

TEST_F(FetchEngine, PrioritiesReorderTheQueueUnderTheRunningLimit)
{
    auto engine = makeEngine(1);
    auto a = engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-a"_s, {});
    auto b = engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-b"_s, {});
    auto c = engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-c"_s, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->downloadStatus() == 5; }, 10000));
    EXPECT_EQ(engine->runningCount(), 1);
    EXPECT_EQ(b->downloadStatus(), 0);
    engine->rearrange({a, c, b});
    EXPECT_EQ(engine->tasks(), (QList<ZQMediaDownloadTaskPtr> {a, c, b}));
    fake.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.size() == 3; }, 20000));
    QStringList order;
    for (const QString &line : fake.log())
        order << line.section(u'-', -1);
    EXPECT_EQ(order, (QStringList {u"a"_s, u"c"_s, u"b"_s}));
}

TEST_F(FetchEngine, PauseAndCancelStopTheProgramAndKeepTheTask)
{
    auto engine = makeEngine(2);
    auto a = engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-a"_s, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->downloadStatus() == 5; }, 10000));
    a->pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->downloadStatus() == 6; }, 5000));
    EXPECT_TRUE(rec.events.contains(u"will-pause"_s));
    EXPECT_EQ(engine->runningCount(), 0);
    // A queued task that is stopped is an analysis stopped; resume retries it.
    engine->setObjectForPreferenceKey(0, u"download-max-tasks"_s); // clamped to one
    auto b = engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-b"_s, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->downloadStatus() == 5; }, 10000));
    auto c = engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-c"_s, {});
    EXPECT_EQ(c->downloadStatus(), 0);
    c->pause();
    EXPECT_EQ(c->downloadStatus(), 2);
    c->resume();
    EXPECT_EQ(c->downloadStatus(), 0);
    // Resume all takes up the paused one again.
    engine->restartTasks(std::nullopt);
    EXPECT_EQ(a->downloadStatus(), 4);
    fake.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.size() == 3; }, 20000));
}

TEST_F(FetchEngine, TheQueueOutlivesTheProgram)
{
    {
        auto engine = makeEngine(1);
        auto a = engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-a"_s, {{u"Cookies"_s, u"k=v"_s}});
        engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-b"_s, {{u"Contents"_s, 4}});
        auto c = engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-c"_s, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return a->downloadStatus() == 5; }, 10000));
        c->pause(); // stopped by the user: stays stopped
        engine->cancelAllTasks(); // quitting
        EXPECT_EQ(engine->runningCount(), 0);
    }
    EXPECT_EQ(storedRows(), 3);
    rec = FetchRecorder();
    auto engine = makeEngine(1);
    const auto tasks = engine->tasks();
    ASSERT_EQ(tasks.size(), 3);
    EXPECT_EQ(tasks[0]->pageUrl(), u"http://127.0.0.1:9/slow-a"_s);
    EXPECT_EQ(tasks[1]->downloadContent(), 4);
    EXPECT_EQ(tasks[2]->downloadStatus(), 2);
    EXPECT_EQ(rec.events.count(u"loaded"_s), 3);
    // The interrupted one runs again at once (analysed before, so it goes straight on).
    EXPECT_EQ(engine->runningCount(), 1);
    EXPECT_EQ(tasks[0]->mediaTitle(), u"slow_a"_s);
    fake.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.size() == 2; }, 20000));
    EXPECT_EQ(engine->tasks(), (QList<ZQMediaDownloadTaskPtr> {tasks[2]}));
    // Cookies reached the program as a private file, never on its command line.
    QFile args(root.filePath(u"bin/args.log"_s));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QByteArray all = args.readAll();
    EXPECT_TRUE(all.contains("--cookies"));
    EXPECT_FALSE(all.contains("k=v"));
}

// The work folder a stored download names is the journal's word: a link in its place (to a folder of the
// person's) goes as the link when the download is removed, and what it points to stays as it was.
TEST_F(FetchEngine, ARemovedDownloadsWorkFolderIsRemovedAsItselfNeverThroughALink)
{
    QString workDir;
    {
        auto engine = makeEngine(1);
        auto a = engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-a"_s, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return a->downloadStatus() == 5; }, 10000));
        workDir = QDir(downloads()).filePath(u".vantiqa-partial/"_s + a->logFileID());
        engine->cancelAllTasks(); // quitting
    }
    const QString persons = root.filePath(u"persons"_s);
    ASSERT_FALSE(layPersonsThings(persons).isEmpty());
    const QStringList before = snapshot(persons);
    ASSERT_TRUE(QDir(workDir).removeRecursively());
    ASSERT_TRUE(QFile::link(persons, workDir));

    auto engine = makeEngine(1, false);
    const auto tasks = engine->tasks();
    ASSERT_EQ(tasks.size(), 1);
    engine->removeTasks(tasks);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo(workDir).isSymLink(); }, 10000));
    EXPECT_EQ(snapshot(persons), before);
}

// A paused download whose stored data lost its work folder (and, worse, its destination) resumes in a
// fresh work folder, as a new download would, and lands in the download folder.
TEST_F(FetchEngine, APausedDownloadStoredWithoutItsFoldersResumesInFreshOnes)
{
    struct Case
    {
        const char *name;
        QByteArray removed; // the keys taken out of the stored data
    };
    const QList<Case> cases {
        {"no work folder", "'$.workDir'"},
        {"no work folder and no destination", "'$.workDir', '$.destination'"},
    };
    int done = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(storePausedDownload().isEmpty());
        runSql("UPDATE Downloading SET ResumeData = json_remove(CAST(ResumeData AS TEXT), " + c.removed + ")");
        std::unique_ptr<YtDlpTaskDispatcher> engine;
        ASSERT_TRUE(resumeTheStoredDownload(engine));
        ++done;
        EXPECT_EQ(QDir(downloads()).entryList({u"slow_a*.mp4"_s}, QDir::Files).size(), done);
        EXPECT_FALSE(QFileInfo::exists(QDir(downloads()).filePath(u".vantiqa-partial"_s)));
    }
}

// A stored work folder is the journal's word, and a damaged, edited or carried-over row may name a folder
// of the person's: made private and written into (the cookies file), it would lose them their own files.
// Only a folder the app made in the download's partial folder is taken; anything else is left as it is,
// and the download resumes in a fresh folder of its own there.
TEST_F(FetchEngine, AStoredWorkFolderTheAppDidNotMakeIsLeftAsItIs)
{
    const QString music = QDir::homePath() + u"/Music"_s;
    const QString partial = QDir(downloads()).filePath(u".vantiqa-partial"_s);
    struct Case
    {
        const char *name;
        // Changes the stored row of the download whose work folder is workDir.
        std::function<void(const QString &workDir)> damage;
    };
    const auto setWorkDir = [this](const QString &value) {
        runSql("UPDATE Downloading SET ResumeData = json_set(CAST(ResumeData AS TEXT), '$.workDir', '" + value.toUtf8()
               + "')");
    };
    const QList<Case> cases {
        {"the person's folder", [&](const QString &) { setWorkDir(music); }},
        {"a way out of the partial folder",
         [&](const QString &) { setWorkDir(partial + u"/"_s + QDir(partial).relativeFilePath(music)); }},
        {"a link in the work folder's place",
         [&](const QString &workDir) {
             ASSERT_TRUE(QDir(workDir).removeRecursively());
             ASSERT_TRUE(QFile::link(music, workDir));
         }},
        {"a GUID that leads out, no work folder stored",
         [&](const QString &workDir) {
             ASSERT_TRUE(QDir(workDir).removeRecursively()); // a row carried over without its folder
             runSql("UPDATE Downloading SET GUID = '" + QDir(partial).relativeFilePath(music).toUtf8()
                    + "', ResumeData = json_remove(CAST(ResumeData AS TEXT), '$.workDir')");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(music));
        const auto write = [](const QString &path, const QByteArray &bytes) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        ASSERT_TRUE(write(music + u"/cookies.txt"_s, "the person's own cookies"));
        ASSERT_TRUE(write(music + u"/song.mp3"_s, "a song"));
        ASSERT_EQ(::chmod(QFile::encodeName(music).constData(), 0755), 0);
        const QStringList before = snapshot(music);
        const QString guid = storePausedDownload({{u"Cookies"_s, u"k=v"_s}});
        ASSERT_FALSE(guid.isEmpty());
        c.damage(QDir(partial).filePath(guid));
        QFile::remove(root.filePath(u"bin/args.log"_s));
        std::unique_ptr<YtDlpTaskDispatcher> engine;
        ASSERT_TRUE(resumeTheStoredDownload(engine));

        struct stat st
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(music).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0755u) << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(snapshot(music), before);
        // The program worked in a folder of the download's own in the partial folder.
        QFile args(root.filePath(u"bin/args.log"_s));
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        const QString used = QString::fromUtf8(args.readAll()).section(u" -P "_s, 1).section(u' ', 0, 0);
        EXPECT_EQ(QFileInfo(used).absolutePath(), partial) << qPrintable(used);
        EXPECT_FALSE(QFileInfo(used).fileName().contains(u".."_s)) << qPrintable(used);
        EXPECT_TRUE(QFileInfo::exists(rec.finished.value(0) ? rec.finished.value(0)->targetFileName() : QString()));
        EXPECT_EQ(QFileInfo(rec.finished.value(0) ? rec.finished.value(0)->targetFileName() : QString()).absolutePath(),
                  downloads());
        EXPECT_FALSE(QFileInfo::exists(partial));

        engine.reset();
        // Each case from a fresh queue, whatever the last one left.
        for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
            QFile::remove(db() + suffix);
        ASSERT_TRUE(QDir(partial).removeRecursively());
        ASSERT_TRUE(QDir(music).removeRecursively());
        for (const QString &name : QDir(downloads()).entryList(QDir::Files))
            QFile::remove(QDir(downloads()).filePath(name));
    }
}

// A library that cannot be written (a folder stands where SQLite keeps its write-ahead log) still
// lists the stored queue, but nothing in it resumes by itself: none of its progress could be kept.
TEST_F(FetchEngine, AStoredQueueThatCannotBeSavedIsListedButDoesNotResume)
{
    {
        auto engine = makeEngine(1);
        auto a = engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-a"_s, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return a->downloadStatus() == 5; }, 10000));
        engine->cancelAllTasks(); // quitting
    }
    ASSERT_TRUE(QDir().mkpath(db() + u"-wal"_s));
    rec = FetchRecorder();
    auto engine = makeEngine(1);
    const auto tasks = engine->tasks();
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0]->pageUrl(), u"http://127.0.0.1:9/slow-a"_s);
    EXPECT_EQ(tasks[0]->downloadStatus(), ZQMediaDownloadTask::Paused);
    EXPECT_EQ(engine->runningCount(), 0);
    engine.reset();
    ASSERT_TRUE(QDir(db() + u"-wal"_s).removeRecursively());
}

// Two instances on one home (two displays) share the queue's database. A second start leaves what the
// first has in its queue, downloading right now or not, to the first: two programs writing one partial
// file make a broken file. Once the first has quit, the next start takes the download up.
TEST_F(FetchEngine, ASecondInstanceLeavesTheFirstOnesDownloadsAlone)
{
    auto first = makeEngine(2);
    auto running = first->addMediaDownloadTask(u"http://127.0.0.1:9/slow-a"_s, {});
    auto waiting = first->addMediaDownloadTask(u"http://127.0.0.1:9/slow-b"_s, {});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return running->downloadStatus() == 5 && waiting->downloadStatus() == 5; }, 10000));
    waiting->pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting->downloadStatus() == 6; }, 10000));
    first->synchronize();
    ASSERT_EQ(storedRows(), 2);

    FetchRecorder secondRecorder;
    auto second = makeEngine(2, true, &secondRecorder);
    EXPECT_TRUE(second->tasks().isEmpty());
    EXPECT_TRUE(secondRecorder.events.isEmpty()) << qPrintable(secondRecorder.events.join(u' '));
    EXPECT_EQ(fake.log().count(u"download http://127.0.0.1:9/slow-a"_s), 1);
    second.reset();
    EXPECT_EQ(storedRows(), 2);

    first->cancelAllTasks(); // quitting, the download unfinished
    first.reset();
    rec = FetchRecorder();
    auto next = makeEngine(2);
    ASSERT_EQ(next->tasks().size(), 2);
    EXPECT_EQ(next->runningCount(), 1);
    fake.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.size() == 1; }, 20000));
    EXPECT_EQ(rec.finished.first()->pageUrl(), u"http://127.0.0.1:9/slow-a"_s);
}

// Where no hold can be made at all (here a file stands where the locks folder belongs, which no
// permission lets anyone get round), no instance holds a download against another: that is no sign of
// another instance, and the stored queue comes back as this instance's own at every start instead of
// being skipped for good.
TEST_F(FetchEngine, StoredDownloadsComeBackWhereNoHoldCanBeMade)
{
    {
        auto engine = makeEngine(1);
        engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-a"_s, {});
        engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-b"_s, {});
        engine->synchronize();
        engine->cancelAllTasks(); // quitting, both unfinished
    }
    ASSERT_EQ(storedRows(), 2);
    const QString locks = NameHold::locksFolder();
    ASSERT_TRUE(QDir(locks).removeRecursively());
    writeLocksStandIn(locks);
    const auto restore = qScopeGuard([&locks] {
        QFile::remove(locks);
        NameHold::locksFolder();
    });
    NameHold::Failure failure = NameHold::Failure::None;
    ASSERT_FALSE(NameHold::tryTake(u"probe"_s, NameHold::Kind::Exclusive, &failure).isHeld());
    ASSERT_EQ(failure, NameHold::Failure::CannotHold);

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        rec = FetchRecorder();
        auto engine = makeEngine(1);
        QStringList pages;
        for (const auto &task : engine->tasks())
            pages << task->pageUrl();
        pages.sort();
        EXPECT_EQ(pages, (QStringList {u"http://127.0.0.1:9/slow-a"_s, u"http://127.0.0.1:9/slow-b"_s}));
        engine->synchronize();
        engine->cancelAllTasks();
    }
    EXPECT_EQ(storedRows(), 2);
}

// Two instances on one home queue downloads at the same moment. Each had read the same highest ID
// from the shared file, yet every download gets an ID of its own and keeps its row: the queue's rows
// are written by ID, so a shared ID made one instance's download replace the other's. A burst larger
// than the IDs an instance reserves ahead (a long playlist) is no exception.
TEST_F(FetchEngine, TwoInstancesQueueingAtOnceNeverShareADownloadID)
{
    auto first = makeEngine(1);
    FetchRecorder secondRecorder;
    auto second = makeEngine(1, true, &secondRecorder);
    QList<ZQMediaDownloadTaskPtr> tasks;
    for (int i = 0; i < 3; ++i) {
        tasks << first->addMediaDownloadTask(u"http://127.0.0.1:9/slow-a%1"_s.arg(i), {});
        tasks << second->addMediaDownloadTask(u"http://127.0.0.1:9/slow-b%1"_s.arg(i), {});
    }
    for (int i = 0; i < 70; ++i)
        tasks << first->addMediaDownloadTask(u"http://127.0.0.1:9/slow-c%1"_s.arg(i), {});
    QCoreApplication::processEvents();
    for (int i = 0; i < 3; ++i)
        tasks << second->addMediaDownloadTask(u"http://127.0.0.1:9/slow-d%1"_s.arg(i), {});
    first->synchronize();
    second->synchronize();
    expectOwnIDs(tasks);
    EXPECT_EQ(storedRows(), tasks.size());
    first->cancelAllTasks();
    second->cancelAllTasks();
}

// A download given at start-up (on the command line, or by a link) is queued before the store has read
// the library. With the shared counter of IDs missing (a cleared cache, the first start after an
// update) it took the ID of a stored download and replaced its row: that download left the queue and
// its partial folder stayed behind. It waits for an ID above every stored one instead (finished
// downloads included), and the stored queue comes back beside it.
TEST_F(FetchEngine, ADownloadQueuedAtStartUpLeavesTheStoredQueueWhole)
{
    {
        auto engine = makeEngine(1);
        engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-a"_s, {});
        engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-b"_s, {});
        engine->cancelAllTasks(); // quitting, both unfinished
    }
    runSql("CREATE TABLE Downloaded(DownloadID int PRIMARY KEY,PageURL varchar,FilePath varchar,ThumbnailPath "
           "varchar,Time int,Size int,Status int,Resolution int,AddDate varchar,CovertedPath varchar);"
           "INSERT INTO Downloaded(DownloadID,PageURL,FilePath) VALUES(3,'http://127.0.0.1:9/done','/done.mp4')");
    ASSERT_EQ(storedRows(), 2);
    QStringList pages {u"http://127.0.0.1:9/slow-a"_s, u"http://127.0.0.1:9/slow-b"_s};
    for (const bool beforeLoading : {false, true}) {
        SCOPED_TRACE(beforeLoading ? "added before the library is asked for" : "added while it is read");
        QFile::remove(DownloadIDs::counterPath(db()));
        rec = FetchRecorder();
        auto engine = std::make_unique<YtDlpTaskDispatcher>(fake.program(), QString());
        engine->setDelegate(&rec);
        engine->setObjectForPreferenceKey(downloads(), u"download-directory"_s);
        const QString page = u"http://127.0.0.1:9/slow-new%1"_s.arg(pages.size());
        ZQMediaDownloadTaskPtr added;
        if (beforeLoading)
            added = engine->addMediaDownloadTask(page, {});
        engine->loadMediaDownloadTasksCompatibleDatabase(db());
        if (!beforeLoading)
            added = engine->addMediaDownloadTask(page, {});
        ASSERT_TRUE(added);
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->isLoaded() && added->downloadID() > 0; }, 5000));
        pages << page;
        QStringList queued;
        for (const auto &task : engine->tasks())
            queued << task->pageUrl();
        queued.sort();
        EXPECT_EQ(queued, pages);
        expectOwnIDs(engine->tasks());
        EXPECT_GT(added->downloadID(), 3);
        engine->cancelAllTasks();
        EXPECT_EQ(storedRows(), pages.size());
    }
    // All of them come back at the next start.
    rec = FetchRecorder();
    auto engine = makeEngine(1);
    EXPECT_EQ(engine->tasks().size(), pages.size());
    engine->cancelAllTasks();
}

// The shared counter of IDs holds a number past the 32-bit range (damage, a hand edit). Every
// reservation failed, and two instances fell back to IDs neither had reserved: their downloads shared
// IDs and replaced each other's rows. The damaged counter is set aside and the IDs go on from the
// library's. Where the library itself leaves no ID (its stored IDs reach the end of the range), no
// download takes one it did not reserve: each says why on its row, and none replaces another's.
TEST_F(FetchEngine, NoDownloadTakesAnIDItDidNotReserve)
{
    {
        auto engine = makeEngine(1);
        engine->addMediaDownloadTask(u"http://127.0.0.1:9/slow-stored"_s, {});
        engine->cancelAllTasks();
    }
    ASSERT_EQ(storedRows(), 1);
    struct Case
    {
        const char *name;
        const char *counter;
        const char *storedID;
        qint32 lowest; // of the IDs the new downloads get; 0: none is left for them
    };
    const Case cases[] = {
        {"a counter past the 32-bit range", "5000000000", "1", 2},
        {"the last IDs of the range", "2147483000", "2147483640", 2147483641},
        {"no ID left in the library", "2147483000", "2147483647", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runSql(QByteArray("DELETE FROM Downloading WHERE PageURL <> 'http://127.0.0.1:9/slow-stored';"
                          "UPDATE Downloading SET DownloadID = ")
               + c.storedID);
        QFile counter(DownloadIDs::counterPath(db()));
        ASSERT_TRUE(counter.open(QIODevice::WriteOnly | QIODevice::Truncate));
        counter.write(c.counter);
        counter.close();
        rec = FetchRecorder();
        FetchRecorder secondRecorder;
        auto first = makeEngine(1);
        auto second = makeEngine(1, true, &secondRecorder);
        ASSERT_EQ(first->tasks().size() + second->tasks().size(), 1);
        QList<ZQMediaDownloadTaskPtr> added;
        for (int i = 0; i < 3; ++i) {
            added << first->addMediaDownloadTask(u"http://127.0.0.1:9/slow-a%1"_s.arg(i), {});
            added << second->addMediaDownloadTask(u"http://127.0.0.1:9/slow-b%1"_s.arg(i), {});
        }
        first->synchronize();
        second->synchronize();
        if (c.lowest > 0) {
            expectOwnIDs(added, c.lowest);
            EXPECT_EQ(storedRows(), 7);
        } else {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return std::all_of(added.cbegin(), added.cend(),
                                       [](const auto &task) { return task->downloadStatus() == 3; });
                },
                5000));
            for (const auto &task : std::as_const(added)) {
                ASSERT_TRUE(task->lastError());
                EXPECT_EQ(task->lastError()->message, u"The library has no download ID left for this download."_s);
            }
            EXPECT_EQ(storedRows(), 1);
        }
        first->cancelAllTasks();
        second->cancelAllTasks();
    }
}

TEST_F(FetchEngine, AProgramReplacedByAnotherVersionIsReportedOnce)
{
    auto engine = makeEngine();
    // Each version is asked of the program itself: a process start, seconds on a loaded machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->ytDlpVersion() == u"2099.01.01-fake"_s; }, 60000));
    // Something else changing in the program's folder is no update.
    QFile other(root.filePath(u"bin/notes.txt"_s));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("x");
    other.close();
    QTest::qWait(1000);
    EXPECT_TRUE(rec.updates.isEmpty());

    fake.replaceWithVersion(u"2099.02.02-fake"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rec.updates.isEmpty(); }, 60000));
    EXPECT_EQ(rec.updates.first().value(u"oldVersion"_s).toString(), u"2099.01.01-fake"_s);
    EXPECT_EQ(rec.updates.first().value(u"version"_s).toString(), u"2099.02.02-fake"_s);
    EXPECT_EQ(engine->ytDlpVersion(), u"2099.02.02-fake"_s);
    // The same version put back in place again is not a second update; a newer one is.
    fake.replaceWithVersion(u"2099.02.02-fake"_s);
    QTest::qWait(1500);
    EXPECT_EQ(rec.updates.size(), 1);
    fake.replaceWithVersion(u"2099.03.03-fake"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.updates.size() == 2; }, 60000));
    EXPECT_EQ(rec.updates.last().value(u"version"_s).toString(), u"2099.03.03-fake"_s);
}

namespace {

bool processAlive(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z';
}

// Holds back a process's end from its parent: a process traced by another is handed to its parent
// only once the tracer has collected it. It stands in for a program that takes long to end.
class EndHolder
{
public:
    explicit EndHolder(pid_t pid)
        : m_thread([this, pid] { run(pid); })
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_answered; });
    }
    ~EndHolder()
    {
        release();
        m_thread.join();
    }
    bool seized()
    {
        std::lock_guard lock(m_mutex);
        return m_seized;
    }
    bool collected()
    {
        std::lock_guard lock(m_mutex);
        return m_collected;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    void run(pid_t pid)
    {
        const bool seized = ::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) == 0;
        {
            std::unique_lock lock(m_mutex);
            m_seized = seized;
            m_answered = true;
            m_changed.notify_all();
            if (!seized)
                return;
            m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_released; });
        }
        // Let it run on through its stops until it has ended, then its parent may have it.
        int status = 0;
        while (::waitpid(pid, &status, __WALL) == pid && !WIFEXITED(status) && !WIFSIGNALED(status))
            ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
        std::lock_guard lock(m_mutex);
        m_collected = true;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_answered = false;
    bool m_seized = false;
    bool m_released = false;
    bool m_collected = false;
    std::thread m_thread;
};

} // namespace

// Removing a download, or quitting, ends its program together with what the program started (as
// ffmpeg when it merges), and the caller never waits for a program to end: that is collected off its
// thread, then the removed download's partial files go.
TEST_F(FetchEngine, StoppedProgramsEndWithWhatTheyStartedAndNobodyWaitsForThem)
{
    auto engine = makeEngine();
    auto removed = engine->addMediaDownloadTask(u"http://127.0.0.1:9/helper-a"_s, {});
    auto quitting = engine->addMediaDownloadTask(u"http://127.0.0.1:9/helper-b"_s, {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return fake.pid(u"helper_a"_s, true) > 0 && fake.pid(u"helper_b"_s, true) > 0
                && removed->downloadStatus() == 5 && quitting->downloadStatus() == 5;
        },
        10000));
    const QList<qint64> programs {fake.pid(u"helper_a"_s), fake.pid(u"helper_b"_s)};
    const QList<qint64> helpers {fake.pid(u"helper_a"_s, true), fake.pid(u"helper_b"_s, true)};
    const QString workDir = QDir(downloads()).filePath(u".vantiqa-partial/"_s + removed->logFileID());
    ASSERT_TRUE(QFileInfo::exists(workDir));

    {
        // The first program's end is held back: removing its download does not wait for it.
        EndHolder holder {pid_t(programs[0])};
        ASSERT_TRUE(holder.seized());
        QElapsedTimer clock;
        clock.start();
        engine->removeTasks(ZQMediaDownloadTaskDispatcher::TaskList {removed});
        EXPECT_LT(clock.elapsed(), 1500);
        EXPECT_FALSE(holder.collected());
        EXPECT_EQ(engine->endingCount(), 1);
        EXPECT_EQ(engine->tasks(), ZQMediaDownloadTaskDispatcher::TaskList {quitting});
        holder.release();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->endingCount() == 0; }, 20000));
    EXPECT_FALSE(QFileInfo::exists(workDir));

    engine->cancelAllTasks(); // quitting
    engine.reset();
    for (const qint64 pid : programs + helpers)
        EXPECT_TRUE(QTest::qWaitFor([&] { return !processAlive(pid); }, 10000)) << pid;
}
