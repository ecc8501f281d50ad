#include "ConvertTestSupport.h"
#include "ConverteredViewCtrl.h"
#include "KeyedUnarchiver.h"
#include "PersonsThings.h"
#include "RecordingThumbnailCenter.h"
#include "SparseFile.h"
#include "ThingsInPlace.h"
#include "ThumbnailCenter.h"
#include "Unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ConvertTestSupport;

namespace {

class ConvertedList : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        auto fake = std::make_unique<FakeMediaLoader>();
        loader = fake.get();
        ZQMediaLoader::setDefaultMediaLoader(std::move(fake));
        ASSERT_TRUE(files.isValid());
    }

    // A file on disk that the fake loader probes as a 2-second item.
    QString output(const QString &name)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
        loader->setItems(path, {fakeItem(path, 2.0)});
        return path;
    }
    void addAndWait(ConverteredViewCtrl &list, const QString &path)
    {
        const qsizetype before = list.mediaItemArray().size();
        list.addConvertedFile(path);
        ASSERT_TRUE(waitFor([&] { return list.mediaItemArray().size() > before && !list.isLoading(); }, 10000));
    }
    static QStringList paths(const QList<ConverteredViewCtrl::Node> &nodes)
    {
        QStringList list;
        for (const auto &node : nodes)
            list << QFileInfo(ConverteredViewCtrl::recordOf(node)->filePath()).fileName();
        return list;
    }

    FakeMediaLoader *loader = nullptr;
    QTemporaryDir files;
    ScriptedDialogs dialogs;
};

// Loads the converted list and deletes every entry (args: "Delete" or "Delete All", then how many
// entries the list holds); 0 when the list is then empty.
int deleteEveryEntry(const Unprivileged::Arguments &args, std::string &out)
{
    ScriptedDialogs dialogs;
    ConverteredViewCtrl list;
    list.setDialogs(&dialogs);
    list.loadFinishItem();
    if (list.mediaItemArray().size() != std::stoi(args.at(1))) {
        out = "the list holds " + std::to_string(list.mediaItemArray().size()) + " entries";
        return 2;
    }
    if (args.at(0) == "Delete All") {
        list.deleteAll();
    } else {
        QList<int> rows;
        for (int row = 0; row < list.displayItemArray().size(); ++row)
            rows << row;
        list.setSelectedRows(rows);
        list.deleteItem();
    }
    list.waitForSaves();
    return list.mediaItemArray().isEmpty() ? 0 : 1;
}

// The same in a child, with the settings and thumbnails the test has.
const Unprivileged::Body
    kDeleteEveryEntry("ConvertedList.deleteEveryEntry", [](const Unprivileged::Arguments &args, std::string &out) {
        UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(AppPaths::configFile()));
        installRecordingThumbnails();
        return deleteEveryEntry(args, out);
    });

} // namespace

TEST_F(ConvertedList, KeepsItsEntriesAcrossARestartNewestFirst)
{
    {
        ConverteredViewCtrl list;
        list.loadFinishItem();
        addAndWait(list, output(QStringLiteral("one.mp4")));
        addAndWait(list, output(QStringLiteral("two.mp4")));
        addAndWait(list, output(QStringLiteral("three.mp4")));
        EXPECT_EQ(paths(list.mediaItemArray()),
                  (QStringList {QStringLiteral("three.mp4"), QStringLiteral("two.mp4"), QStringLiteral("one.mp4")}));
        EXPECT_EQ(list.stateInfo(), QStringLiteral("3 items"));
        const auto newest = ConverteredViewCtrl::recordOf(list.mediaItemArray().first());
        EXPECT_EQ(newest->fileID(), 3);
        EXPECT_EQ(newest->videoSize(), 4);
        EXPECT_DOUBLE_EQ(newest->time(), 2.0);
        EXPECT_TRUE(newest->addDate().isValid());
    }
    EXPECT_TRUE(QFile::exists(ConverteredViewCtrl::finishedPlistPath()));
    EXPECT_TRUE(ConverteredViewCtrl::finishedPlistPath().endsWith(
        QStringLiteral("/Pelliqo/Vantiqa/ConverterFinishItem.plist")));

    ConverteredViewCtrl restarted;
    restarted.loadFinishItem();
    EXPECT_EQ(paths(restarted.mediaItemArray()),
              (QStringList {QStringLiteral("three.mp4"), QStringLiteral("two.mp4"), QStringLiteral("one.mp4")}));
    const auto record = ConverteredViewCtrl::recordOf(restarted.mediaItemArray().first());
    EXPECT_EQ(record->fileID(), 3);
    EXPECT_FALSE(record->addDate().isValid()); // not kept in the file
    // A new entry takes the next free identity, also after entries were removed.
    restarted.setSelectedRows({0});
    restarted.setDialogs(&dialogs);
    restarted.deleteItem();
    addAndWait(restarted, output(QStringLiteral("four.mp4")));
    EXPECT_EQ(ConverteredViewCtrl::recordOf(restarted.mediaItemArray().first())->fileID(), 3);
    const auto ids = [&] {
        QList<qint32> list;
        for (const auto &node : restarted.mediaItemArray())
            list << ConverteredViewCtrl::recordOf(node)->fileID();
        return list;
    }();
    EXPECT_EQ(ids, (QList<qint32> {3, 2, 1}));
}

// Read in the background, the file's entries come after any conversion that finished meanwhile.
TEST_F(ConvertedList, LoadsInTheBackgroundBelowNewEntries)
{
    {
        ConverteredViewCtrl first;
        first.loadFinishItem();
        addAndWait(first, output(QStringLiteral("old one.mp4")));
        addAndWait(first, output(QStringLiteral("old two.mp4")));
    }
    ConverteredViewCtrl list;
    int loaded = 0;
    QObject::connect(&list, &ConverteredViewCtrl::finishItemsLoaded, [&] { ++loaded; });
    list.loadFinishItemInBackground();
    EXPECT_TRUE(list.isLoadingFinishItems());
    list.addConvertedFile(output(QStringLiteral("new.mp4")));
    ASSERT_TRUE(waitFor([&] { return loaded == 1 && !list.isLoading() && list.mediaItemArray().size() == 3; }, 10000));
    EXPECT_FALSE(list.isLoadingFinishItems());
    EXPECT_EQ(paths(list.mediaItemArray()),
              (QStringList {QStringLiteral("new.mp4"), QStringLiteral("old two.mp4"), QStringLiteral("old one.mp4")}));
    EXPECT_EQ(ConverteredViewCtrl::recordOf(list.mediaItemArray().last())->thread(), list.thread());
    // A save asked for while the file was being read waited for it: nothing of the file is lost.
    list.waitForSaves();
    ConverteredViewCtrl restarted;
    restarted.loadFinishItem();
    EXPECT_EQ(paths(restarted.mediaItemArray()), paths(list.mediaItemArray()));
}

TEST_F(ConvertedList, AnEmptyListStillWritesAnEmptyArray)
{
    ConverteredViewCtrl list;
    list.setDialogs(&dialogs);
    list.loadFinishItem();
    addAndWait(list, output(QStringLiteral("a.mp4")));
    list.deleteAll();
    list.waitForSaves();
    const auto result = KeyedUnarchiver::unarchiveFile(ConverteredViewCtrl::finishedPlistPath());
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.value.typeId(), QMetaType::QVariantList);
    EXPECT_TRUE(result.value.toList().isEmpty());
    // The converted file itself stays.
    EXPECT_TRUE(QFile::exists(files.filePath(QStringLiteral("a.mp4"))));
}

// Delete All hands over the shown list itself, the list it removes from: every entry goes, not
// every other one.
TEST_F(ConvertedList, DeleteAllRemovesEveryShownEntry)
{
    ConverteredViewCtrl list;
    list.setDialogs(&dialogs);
    list.loadFinishItem();
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"})
        addAndWait(list, output(QString::fromLatin1(name)));
    ASSERT_EQ(list.displayItemArray().size(), 4);
    list.deleteAll();
    EXPECT_TRUE(list.displayItemArray().isEmpty());
    EXPECT_TRUE(list.mediaItemArray().isEmpty()) << paths(list.mediaItemArray()).join(QLatin1Char(',')).toStdString();
}

TEST_F(ConvertedList, ADamagedFileIsSetAsideNotOverwritten)
{
    const QString path = ConverteredViewCtrl::finishedPlistPath();
    QDir().mkpath(QFileInfo(path).path());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a property list");
    }
    ConverteredViewCtrl list;
    list.loadFinishItem();
    EXPECT_TRUE(list.mediaItemArray().isEmpty());
    addAndWait(list, output(QStringLiteral("a.mp4")));
    list.waitForSaves();
    const QStringList copies
        = QDir(QFileInfo(path).path()).entryList({QStringLiteral("ConverterFinishItem.plist.corrupt-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    QFile copy(QDir(QFileInfo(path).path()).filePath(copies.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("not a property list"));
}

// A list file far larger than any list (here 2 GB that hold no data) is refused by its size and set
// aside by a rename: the same file under the new name, no copy of it written, and the list's thread,
// which the quit waits for, is done at once.
TEST_F(ConvertedList, AnOversizedFileIsRenamedAsideNotCopied)
{
    const QString path = ConverteredViewCtrl::finishedPlistPath();
    ASSERT_TRUE(makeSparseFile(path, off_t(2) * 1024 * 1024 * 1024));
    const ino_t inode = inodeOf(path);
    const QDir folder(QFileInfo(path).path());
    const auto aside
        = [&] { return folder.entryList({QStringLiteral("ConverterFinishItem.plist.*")}, QDir::Files | QDir::Hidden); };
    QElapsedTimer clock;
    clock.start();
    {
        ConverteredViewCtrl list;
        list.loadFinishItem();
        ASSERT_TRUE(waitFor([&] { return !aside().isEmpty(); }, 20000));
        EXPECT_TRUE(list.mediaItemArray().isEmpty());
    } // the quit waits for the list's thread
    EXPECT_LT(clock.elapsed(), 15000);
    const QStringList kept = aside();
    ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(kept.first().startsWith(QStringLiteral("ConverterFinishItem.plist.corrupt-")));
    EXPECT_EQ(inodeOf(folder.filePath(kept.first())), inode) << "renamed, not copied";
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The list's own files meet things laid in their place as every own file does: a link that names
// nothing as the list file is set aside as the list is read (nothing made where it points), and a FIFO
// under the name an entry's new picture takes is set aside, not removed, and the picture takes the name.
TEST_F(ConvertedList, ThingsInPlaceOfItsFilesAreSetAside)
{
    RecordingThumbnailCenter &pictures = installRecordingThumbnails();
    const auto restore = qScopeGuard([] { ThumbnailCenter::setDefaultThumbnailCenter(nullptr); });

    const QString listFile = ConverteredViewCtrl::finishedPlistPath();
    ASSERT_TRUE(makeThing(listFile, Thing::DanglingLink));
    ConverteredViewCtrl list;
    list.loadFinishItem();
    EXPECT_TRUE(setAsideAsExpected(listFile, Thing::DanglingLink));
    EXPECT_TRUE(noLinkTargetTouched(listFile));

    QImage made(24, 16, QImage::Format_RGB32);
    made.fill(Qt::red);
    pictures.picture = files.filePath(QStringLiteral("made.png"));
    ASSERT_TRUE(made.save(pictures.picture));
    const QString target = ConverteredViewCtrl::thumbnailFolder() + QStringLiteral("/made.png");
    ASSERT_TRUE(makeThing(target, Thing::Fifo));
    const QString clip = output(QStringLiteral("clip.mp4"));
    addAndWait(list, clip);
    list.onThumbnailEnd(clip, 1.0, -1);
    EXPECT_TRUE(setAsideAsExpected(target, Thing::Fifo));
    EXPECT_TRUE(isOwnRegularFile(target));
    EXPECT_EQ(ConverteredViewCtrl::recordOf(list.mediaItemArray().first())->thumbnailPath(), target);
}

// An entry's picture is removed with the entry only when it is the app's own: a list carried over or
// edited may name the person's files and folders, of any kind, directly or by a way through the app's
// folder ("..", a link in it), and Delete or Delete All leaves each of them as it was, also for a user
// that could remove them. The app's own pictures still go.
TEST_F(ConvertedList, DeletingEntriesRemovesOnlyTheAppsOwnPictures)
{
    installRecordingThumbnails();
    const auto restore = qScopeGuard([] { ThumbnailCenter::setDefaultThumbnailCenter(nullptr); });
    const QString ownFolder = ConverteredViewCtrl::thumbnailFolder();
    const struct
    {
        const char *action;
        bool unprivileged;
    } runs[] = {
        // In the test, as root, the app could remove any of them; in a child, as the user they were
        // handed over to, it could too, as their owner: either way only its own rule keeps them.
        {"Delete", false},
        {"Delete All", false},
        {"Delete", true},
        {"Delete All", true},
    };
    int index = 0;
    for (const auto &run : runs) {
        SCOPED_TRACE(std::string(run.action) + (run.unprivileged ? ", as a user that may remove them" : ""));
        const QString persons = QDir::homePath() + QStringLiteral("/Pictures/run-%1").arg(index);
        const QList<PersonsThing> things = layPersonsThings(persons);
        ASSERT_FALSE(things.isEmpty());
        const QString own = ownFolder + QStringLiteral("/own-%1.png").arg(index);
        const QString linked = ownFolder + QStringLiteral("/linked-%1").arg(index);
        ASSERT_TRUE(QFile::link(persons, linked));
        QStringList pictures {own};
        for (const PersonsThing &thing : things)
            pictures << thing.path;
        // The way up out of the app's folder, and the way through a link in it.
        pictures << ownFolder + QLatin1Char('/') + QDir(ownFolder).relativeFilePath(things.first().path)
                 << linked + QStringLiteral("/holiday.png");
        // A list of its own: a user's Delete in a child of the test leaves the list file as it was.
        QFile::remove(ConverteredViewCtrl::finishedPlistPath());
        {
            ConverteredViewCtrl writer;
            writer.loadFinishItem();
            for (int i = 0; i < pictures.size(); ++i) {
                const QString clip = output(QStringLiteral("clip-%1-%2.mp4").arg(index).arg(i));
                addAndWait(writer, clip);
                ConverteredViewCtrl::recordOf(writer.mediaItemArray().first())->setThumbnailPath(pictures.at(i));
            }
            writer.saveFinishItem();
            writer.waitForSaves();
        }
        QFile picture(own);
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write("the app's picture");
        picture.close();
        Unprivileged::handOver(QDir::homePath().toStdString());
        const QStringList before = snapshot(persons);

        const Unprivileged::Arguments args {run.action, std::to_string(pictures.size())};
        if (run.unprivileged) {
            const Unprivileged::Result child = Unprivileged::run(kDeleteEveryEntry, args);
            ASSERT_EQ(child.status, 0) << child.output;
        } else {
            std::string out;
            EXPECT_EQ(deleteEveryEntry(args, out), 0) << out;
        }
        EXPECT_EQ(snapshot(persons), before);
        EXPECT_FALSE(QFileInfo::exists(own));
        EXPECT_TRUE(QFileInfo(linked).isSymLink());
        ++index;
    }
}

TEST_F(ConvertedList, ProbeFailuresMakeNoEntryAndTheQueueGoesOn)
{
    ConverteredViewCtrl list;
    list.loadFinishItem();
    list.addConvertedFile(files.filePath(QStringLiteral("unknown.mp4"))); // no script: the probe fails
    const QString good = output(QStringLiteral("good.mp4"));
    list.addConvertedFile(good);
    ASSERT_TRUE(waitFor([&] { return list.mediaItemArray().size() == 1 && list.waitLoadArray().isEmpty(); }, 10000));
    EXPECT_EQ(paths(list.mediaItemArray()), QStringList {QStringLiteral("good.mp4")});
}

TEST_F(ConvertedList, SearchIsTrimmedAndIgnoresCaseAndAccents)
{
    ConverteredViewCtrl list;
    list.loadFinishItem();
    for (const char *name : {"Bob's Holiday.mp4", "other.mp4", "Cafe\xcc\x81 Paris.mp4"})
        addAndWait(list, output(QString::fromUtf8(name)));
    list.setSearchText(QStringLiteral("  bob's  "));
    EXPECT_EQ(paths(list.displayItemArray()), QStringList {QStringLiteral("Bob's Holiday.mp4")});
    EXPECT_EQ(list.stateInfo(), QStringLiteral("1 item"));
    list.setSearchText(QString::fromUtf8("CAF\xc3\x89"));
    EXPECT_EQ(list.displayItemArray().size(), 1);
    list.setSearchText(QStringLiteral("nothing"));
    EXPECT_TRUE(list.displayItemArray().isEmpty());
    EXPECT_TRUE(list.stateInfo().isEmpty());

    // Delete All during a search deletes only what is shown.
    list.setDialogs(&dialogs);
    list.setSearchText(QStringLiteral("other"));
    list.deleteAll();
    list.setSearchText({});
    EXPECT_EQ(list.mediaItemArray().size(), 2);
}

TEST_F(ConvertedList, RenameMovesTheFileWhenTheNameIsGood)
{
    ConverteredViewCtrl list;
    list.setDialogs(&dialogs);
    list.loadFinishItem();
    addAndWait(list, output(QStringLiteral("taken.mp4")));
    addAndWait(list, output(QStringLiteral("clip.mp4")));
    const auto node = list.mediaItemArray().first();
    const auto record = ConverteredViewCtrl::recordOf(node);

    list.changeDidEnd(node, QStringLiteral("bad:name"));
    EXPECT_EQ(dialogs.warnings.last(),
              QString::fromUtf8("Invalid filename: A file name cannot contain any of the "
                                "following characters: ? \\ * | \xe2\x80\x9c < > : /"));
    list.changeDidEnd(node, QStringLiteral("taken"));
    EXPECT_EQ(dialogs.warnings.last(),
              QStringLiteral("Please choose a different name.: The file with the name you specified already exists."));
    const qsizetype warnings = dialogs.warnings.size();
    list.changeDidEnd(node, QStringLiteral("   "));
    EXPECT_EQ(dialogs.warnings.size(), warnings); // blank: silently back
    EXPECT_EQ(QFileInfo(record->filePath()).fileName(), QStringLiteral("clip.mp4"));

    list.changeDidEnd(node, QString(250, QLatin1Char('x')));
    EXPECT_EQ(QFileInfo(record->filePath()).completeBaseName().size(), 200);
    EXPECT_TRUE(QFile::exists(record->filePath()));
    EXPECT_FALSE(QFile::exists(files.filePath(QStringLiteral("clip.mp4"))));

    ConverteredViewCtrl restarted;
    restarted.loadFinishItem();
    EXPECT_EQ(ConverteredViewCtrl::recordOf(restarted.mediaItemArray().first())->filePath(), record->filePath());
}

// 200 characters of three bytes each are 600 bytes: more than a file name holds. The name is cut to
// the file system's limit at a character boundary, and the file moves.
TEST_F(ConvertedList, ALongNameInAWideScriptIsFittedToTheFileSystemsLimit)
{
    ConverteredViewCtrl list;
    list.setDialogs(&dialogs);
    list.loadFinishItem();
    addAndWait(list, output(QStringLiteral("wide.mp4")));
    const auto node = list.mediaItemArray().first();
    const auto record = ConverteredViewCtrl::recordOf(node);
    const QString typed = QString(210, QChar(0x65E5)); // 日

    list.changeDidEnd(node, typed);
    const QFileInfo renamed(record->filePath());
    EXPECT_NE(renamed.fileName(), QStringLiteral("wide.mp4")) << "the row snapped back";
    EXPECT_TRUE(renamed.exists());
    EXPECT_FALSE(QFile::exists(files.filePath(QStringLiteral("wide.mp4"))));
    EXPECT_LE(renamed.fileName().toUtf8().size(), 255);
    EXPECT_GT(renamed.fileName().toUtf8().size(), 245);
    EXPECT_TRUE(typed.startsWith(renamed.completeBaseName()));
    EXPECT_EQ(renamed.suffix(), QStringLiteral("mp4"));

    // Characters of four bytes, one of them across the 200th UTF-16 unit: never split either.
    QString faces = QStringLiteral("a");
    for (int i = 0; i < 120; ++i)
        faces += QString::fromUcs4(U"\U0001F600", 1);
    list.changeDidEnd(node, faces);
    const QString base = QFileInfo(record->filePath()).completeBaseName();
    EXPECT_TRUE(faces.startsWith(base));
    EXPECT_FALSE(base.isEmpty());
    EXPECT_FALSE(base.back().isHighSurrogate());
    EXPECT_TRUE(QFile::exists(record->filePath()));
}

TEST_F(ConvertedList, MissingFilesAreLocatedOrRemoved)
{
    QStringList revealed;
    ConverteredViewCtrl list;
    list.setDialogs(&dialogs);
    list.setRevealer([&](const QString &path) { revealed << path; });
    list.loadFinishItem();
    addAndWait(list, output(QStringLiteral("gone.mp4")));
    addAndWait(list, output(QStringLiteral("here.mp4")));
    QFile::remove(files.filePath(QStringLiteral("gone.mp4")));
    const auto gone = list.mediaItemArray().last();

    list.setSelectedRows({1});
    dialogs.question3Answer = 0; // closed: shows where the file was, like "Locate"
    EXPECT_FALSE(list.checkSelectedFilesExist(gone));
    EXPECT_EQ(revealed, QStringList {files.path()});
    dialogs.question3Answer = 3; // Cancel
    EXPECT_FALSE(list.checkSelectedFilesExist(gone));
    EXPECT_EQ(list.mediaItemArray().size(), 2);

    // With two rows selected nothing is asked and "Show in Finder" is off.
    list.setSelectedRows({0, 1});
    const qsizetype asked = dialogs.questions.size();
    EXPECT_FALSE(list.checkSelectedFilesExist(gone));
    EXPECT_EQ(dialogs.questions.size(), asked);
    EXPECT_FALSE(list.validateMenuItem(ConverteredViewCtrl::MenuAction::ShowInFinder));
    EXPECT_TRUE(list.validateMenuItem(ConverteredViewCtrl::MenuAction::Play));

    // Clearing invalid files takes the missing one away.
    dialogs.questionAnswers = {2};
    list.collateFile();
    EXPECT_EQ(paths(list.mediaItemArray()), QStringList {QStringLiteral("here.mp4")});
    list.setSelectedRows({});
    EXPECT_FALSE(list.validateMenuItem(ConverteredViewCtrl::MenuAction::Delete));
}

TEST_F(ConvertedList, AddToTransferPostsTheRecords)
{
    ConverteredViewCtrl list;
    list.loadFinishItem();
    addAndWait(list, output(QStringLiteral("a.mp4")));
    QVariantMap info;
    auto token = NotificationCenter::defaultCenter().addObserver(QStringLiteral("AddToTransferNotification"), nullptr,
                                                                 [&](const Notification &n) { info = n.userInfo; });
    list.downloadedItemAddToTransfer(list.mediaItemArray().first(), QRectF(10, 20, 50, 81));
    EXPECT_EQ(info.value(QStringLiteral("AminFrame")).toString(), QStringLiteral("{{10, 20}, {50, 81}}"));
    const QVariantList items = info.value(QStringLiteral("Items")).toList();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(keyedObjectCast<DownloadedItem>(items.first()),
              ConverteredViewCtrl::recordOf(list.mediaItemArray().first()));
}

// The play index names an entry of the shown list whatever was deleted: it follows the played entry,
// and once that entry is gone "next" goes on with the one that followed it.
TEST_F(ConvertedList, ThePlayIndexStaysOnTheListAfterDeletes)
{
    struct Case
    {
        const char *what;
        int played;
        QList<int> deleted; // rows of the shown list
        qint64 index;
        const char *next; // empty: nothing to play
    };
    const Case cases[] = {
        {"the played last entry goes", 3, {3}, 2, "a.mp4"}, {"the played entry goes", 1, {1}, 0, "c.mp4"},
        {"entries before it go", 3, {0, 1}, 1, "c.mp4"},    {"entries after it go", 0, {2, 3}, 0, "b.mp4"},
        {"everything goes", 2, {0, 1, 2, 3}, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ConverteredViewCtrl list;
        list.setDialogs(&dialogs);
        list.loadFinishItem();
        list.setSelectedRows(QList<int> {0, 1, 2, 3});
        list.deleteAll();
        for (const char *name : {"d.mp4", "c.mp4", "b.mp4", "a.mp4"})
            addAndWait(list, output(QString::fromLatin1(name)));
        ASSERT_EQ(paths(list.displayItemArray()).join(QLatin1Char(',')), QStringLiteral("a.mp4,b.mp4,c.mp4,d.mp4"));
        list.playWillStart(list.displayItemArray().at(c.played));
        ASSERT_EQ(list.playingIndex(), c.played);
        list.setSelectedRows(c.deleted);
        list.deleteItem();
        EXPECT_EQ(list.playingIndex(), c.index);
        EXPECT_GE(list.playingIndex(), -1);
        EXPECT_LT(list.playingIndex(), list.displayItemArray().size());
        EXPECT_EQ(QFileInfo(list.nextPlayItem()).fileName(), QString::fromLatin1(c.next));
    }
}

TEST(ConvertedListHelpers, SubtitlesBesideAFile)
{
    QTemporaryDir dir;
    for (const char *name : {"movie.mp4", "movie.en.srt", "Movie.ass", "movie.FR.SRT", "other.srt", "movie.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QStringList found
        = ConverteredViewCtrl::getExternalSubtitleWithFile(dir.filePath(QStringLiteral("movie.mp4")));
    EXPECT_EQ(
        found,
        (QStringList {dir.filePath(QStringLiteral("movie.en.srt")), dir.filePath(QStringLiteral("movie.FR.SRT"))}));
    EXPECT_FALSE(ConverteredViewCtrl::isRightFileName(QStringLiteral("a?b")));
    EXPECT_FALSE(ConverteredViewCtrl::isRightFileName(QStringLiteral("  ")));
    EXPECT_TRUE(ConverteredViewCtrl::isRightFileName(QStringLiteral("a b")));
}
