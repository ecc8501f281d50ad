#include "DeviceImportCopies.h"
#include "DeviceMediaExport.h"
#include "DeviceMediaTexts.h"
#include "DevicesTestSupport.h"
#include "FakeMediaLoader.h"
#include "PersonsThings.h"
#include "PropertyList.h"
#include "TestHelpers.h"
#include "ThingsInPlace.h"
#include "ThumbnailCenter.h"
#include "Unprivileged.h"
#include "ZQMobileDeviceDataSource.h"

namespace {

QList<ZQMediaNodePtr> nodesOfSize(int count, qint64 size)
{
    QList<ZQMediaNodePtr> nodes;
    for (int i = 0; i < count; ++i) {
        auto node = std::make_shared<ZQMediaNode>();
        node->setSize(size);
        nodes << node;
    }
    return nodes;
}

// Records thumbnail requests and makes no pictures.
class QuietThumbnails : public ThumbnailCenter
{
public:
    void thumbnailWithMediaPath(const QString &path, ThumbnailTarget *, const QSize &size) override
    {
        requested << path;
        sizes << size;
    }
    void thumbnailWithMediaPathLevel(const QString &, ThumbnailTarget *, int, double) override { }
    void thumbnailWithDVDPath(const QString &, ThumbnailTarget *, double, int, int) override { }
    QString pickThumbnailWithMediaPath(const QString &, double, int) override { return {}; }
    QStringList requested;
    QList<QSize> sizes;
};

// A loader that takes requests and never answers unless told.
class SilentLoader : public FakeMediaLoader
{
public:
    RequestId loadFiles(const QVariantList &files, int, ZQMediaLoaderDelegate *) override
    {
        asked << files;
        return RequestId(asked.size() + 100);
    }
    void cancelLoad(RequestId id) override { cancelled << id; }
    int mediaLoadState() const override { return 0; }
    QList<QVariantList> asked;
    QList<RequestId> cancelled;
};

// A phone with a loaded "Movies" album of clips of 1000 bytes, the first `ticked` of them ticked.
class ExportFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZQMobileDeviceDataSource::resetForTesting();
        auto thumbnails = std::make_unique<QuietThumbnails>();
        m_thumbnails = thumbnails.get();
        ThumbnailCenter::setDefaultThumbnailCenter(std::move(thumbnails));
    }
    void TearDown() override
    {
        ZQMediaLoader::setDefaultMediaLoader(nullptr);
        ThumbnailCenter::setDefaultThumbnailCenter(nullptr);
        ZQMobileDeviceDataSource::resetForTesting();
    }
    ZQMobileDeviceItemPtr phone(int clips, int ticked, int platform = IMobileDevice::Android)
    {
        m_device = std::make_shared<FakeMobileDevice>(platform, QStringLiteral("Pixel"), QStringLiteral("SER9"));
        for (int i = 0; i < clips; ++i) {
            const QString path = QStringLiteral("/sdcard/DCIM/clip%1.mp4").arg(i);
            m_device->store->files.insert(path, 1000);
            m_device->video->firstFolder()->append(
                std::make_shared<FakeMedia>(m_device->store, i + 1, path, 1000, true));
        }
        auto record = std::make_shared<ZQMobileDeviceItem>(m_device);
        record->syncLoadDeviceItemData();
        const auto nodes = record->cameraVideoNode()->mediaItems;
        for (int i = 0; i < nodes.size(); ++i)
            nodes[i]->setIsSelected(i < ticked);
        return record;
    }
    std::shared_ptr<FakeMobileDevice> m_device;
    QuietThumbnails *m_thumbnails = nullptr;
};

struct Seen
{
    QStringList titles;
    QList<int> percents;
    int finished = 0;
};

// The listener shares the record: an export's worker may report after the case that started it ended.
DeviceMediaExport::Listener listenerFor(const std::shared_ptr<Seen> &seen)
{
    DeviceMediaExport::Listener listener;
    listener.fileStarted = [seen](int index, int count, const QString &path) {
        seen->titles << DeviceMediaTexts::addingTitle(index, count, path);
    };
    listener.progress = [seen](int percent) { seen->percents << percent; };
    listener.finished = [seen] { ++seen->finished; };
    return listener;
}

// The sweep of the import's copies at a start, or at a quit when args says "quit"; what it returns.
const Unprivileged::Body kSweepCopies("DeviceImportCopies.removeUnused",
                                      [](const Unprivileged::Arguments &args, std::string &) {
                                          return DeviceImportCopies::removeUnused(args.at(0) == "quit");
                                      });

} // namespace

TEST(DeviceMediaTexts, StatusLineCountsAndSizesTheSelection)
{
    const auto five = nodesOfSize(5, 1'000'000);
    EXPECT_EQ(DeviceMediaTexts::selectionStatusText(five, {1, 3}), QStringLiteral("2 of 5 item(s), 2.0 MB"));
    EXPECT_EQ(DeviceMediaTexts::selectionStatusText(five, {}), QStringLiteral("5 items, 5.0 MB"));
    EXPECT_EQ(DeviceMediaTexts::selectionStatusText({}, {}), QString());
    // One item reads in the singular; none selected counts all of them.
    EXPECT_EQ(DeviceMediaTexts::selectionStatusText(nodesOfSize(1, 2'000'000), {}), QStringLiteral("1 item, 2.0 MB"));
    // A row that is not there is not counted.
    EXPECT_EQ(DeviceMediaTexts::selectionStatusText(five, {0, 7}), QStringLiteral("1 of 5 item(s), 1000.0 KB"));
    EXPECT_EQ(DeviceMediaTexts::addingTitle(0, 3, QStringLiteral("/sdcard/DCIM/a b.mp4")),
              QStringLiteral("Adding Files (1/3): a b.mp4"));
}

TEST(DeviceMediaTexts, FailureTextListsAtMostThreeFiles)
{
    const auto named = [](const QString &name) { return QVariant(QVariantMap {{QStringLiteral("name"), name}}); };
    const QString head = QStringLiteral("Loading completed. %1 failed to load! The failed %2:\r\n");
    struct Case
    {
        QVariantList failed;
        QString text;
    };
    const Case cases[] = {
        {{named(QStringLiteral("/m/one.mov"))},
         head.arg(QStringLiteral("1 file"), QStringLiteral("file is")) + QStringLiteral("one.mov")},
        {{named(QStringLiteral("/m/a.mov")), QStringLiteral("/m/b.mp4")},
         head.arg(QStringLiteral("2 files"), QStringLiteral("files are")) + QStringLiteral("a.mov\r\nb.mp4")},
        {{named(QStringLiteral("a")), named(QStringLiteral("b")), named(QStringLiteral("c"))},
         head.arg(QStringLiteral("3 files"), QStringLiteral("files are"))
             + QStringLiteral("a\r\nb\r\nc\r\n......\r\n")},
        {{named(QStringLiteral("a")), named(QStringLiteral("b")), named(QStringLiteral("c")),
          named(QStringLiteral("d"))},
         head.arg(QStringLiteral("4 files"), QStringLiteral("files are"))
             + QStringLiteral("a\r\nb\r\nc\r\n\r\n......\r\n")},
        {{QVariantMap {{QStringLiteral("FileNameID"), QStringLiteral("/x/id.mts")}}},
         head.arg(QStringLiteral("1 file"), QStringLiteral("file is")) + QStringLiteral("id.mts")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeviceMediaTexts::loadFailureText(c.failed), c.text) << c.text.toStdString();
}

TEST(DeviceMediaTexts, OneUsageLabelPerNamedFailedFile)
{
    TransferFiles files;
    const QString movie = files.make(QStringLiteral("big.mov"), 15 * 1024 * 1024);
    const QVariantList failed {QVariantMap {{QStringLiteral("name"), movie}},
                               QVariantMap {{QStringLiteral("name"), QString()}}, QVariant(42)};
    EXPECT_EQ(DeviceMediaTexts::failedFileLabels(failed, QStringLiteral("Device"), {QStringLiteral("mp3")}),
              QStringList {QStringLiteral("Device_V_mov_10-50M_F")});
}

TEST_F(ExportFixture, CopiesTheTickedFilesAndHandsTheLoadedItemsOver)
{
    auto loader = std::make_unique<FakeMediaLoader>();
    FakeMediaLoader *fake = loader.get();
    ZQMediaLoader::setDefaultMediaLoader(std::move(loader));
    const ZQMobileDeviceItemPtr record = phone(3, 2);
    const auto nodes = record->cameraVideoNode()->mediaItems;
    for (int i = 0; i < 2; ++i)
        fake->setItems(nodes[i]->localPath(), {FakeMediaLoader::makeItem(nodes[i]->localPath(), 1)});

    auto seen = std::make_shared<Seen>();
    auto work = DeviceMediaExport::create(record, listenerFor(seen));
    work->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen->finished == 1; }, 10000));
    EXPECT_EQ(seen->titles,
              (QStringList {QStringLiteral("Adding Files (1/2): clip0.mp4"),
                            QStringLiteral("Adding Files (2/2): clip1.mp4")}));
    EXPECT_FLOAT_EQ(work->deltaProgress(), 0.45f);
    EXPECT_FLOAT_EQ(work->curProgress(), 0.45f);
    ASSERT_EQ(work->items().size(), 2);
    EXPECT_EQ(work->items()[0]->mediaPath(), nodes[0]->localPath());
    EXPECT_TRUE(QFileInfo::exists(nodes[1]->localPath()));
    EXPECT_FALSE(QFileInfo::exists(nodes[2]->localPath())); // not ticked, not copied
    EXPECT_EQ(m_thumbnails->requested, (QStringList {nodes[0]->localPath(), nodes[1]->localPath()}));
    EXPECT_EQ(m_thumbnails->sizes.value(0), QSize(240, 135));
    ASSERT_EQ(fake->requests.size(), 1);
    EXPECT_EQ(fake->requests[0].files.size(), 2);
    // The last file's share ends at 90 % of the bar.
    EXPECT_DOUBLE_EQ(*work->barProgressFor(100, 0.5), 0.9f);
    // The wait for the loader (90 + n) after a tick showed the last copy's 100 % leaves the bar there.
    EXPECT_FALSE(work->barProgressFor(91, 0.9));
}

// The progress timer may fire while the worker moves on to the next file; whenever it does, the bar
// shows a percent of the file being copied on that file's own base, never the last file's 100 % on the
// next file's base (the bar would jump ahead, then back). The listener's call for a file's start stands
// for a tick at that moment.
TEST_F(ExportFixture, TheBarReadAsAFileStartsLiesInThatFilesShare)
{
    ZQMediaLoader::setDefaultMediaLoader(std::make_unique<SilentLoader>());
    const ZQMobileDeviceItemPtr record = phone(3, 3);
    auto holder = std::make_shared<std::weak_ptr<DeviceMediaExport>>();
    auto bars = std::make_shared<QList<std::pair<int, std::optional<double>>>>();
    DeviceMediaExport::Listener listener;
    listener.fileStarted = [holder, bars](int index, int, const QString &) {
        const auto work = holder->lock();
        const std::optional<int> percent = work ? work->tickExportProgress() : std::nullopt;
        bars->append({index, percent ? work->barProgressFor(*percent, 0.0) : std::nullopt});
    };
    auto work = DeviceMediaExport::create(record, std::move(listener));
    *holder = work;
    work->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bars->size() == 3; }, 10000));
    work->cancel();
    const double share = 0.9 / 3;
    int read = 0;
    for (const auto &[index, bar] : *bars) {
        SCOPED_TRACE(index);
        if (!bar)
            continue; // no file read: the bar stays as it is
        ++read;
        EXPECT_GE(*bar, index * share - 1e-6);
        EXPECT_LT(*bar, (index + 1) * share - 1e-6);
    }
    EXPECT_GE(read, 2);
}

// The copies an import makes live while something uses them: a copy whose file did not load goes with
// the import; a loaded one goes when the last item that uses it (a copy of the item included) goes.
TEST_F(ExportFixture, AnImportsCopiesGoOnceNothingUsesThem)
{
    auto loader = std::make_unique<FakeMediaLoader>();
    FakeMediaLoader *fake = loader.get();
    ZQMediaLoader::setDefaultMediaLoader(std::move(loader));
    const ZQMobileDeviceItemPtr record = phone(3, 3);
    const auto nodes = record->cameraVideoNode()->mediaItems;
    for (int i = 0; i < 2; ++i) // the third fails to load
        fake->setItems(nodes[i]->localPath(), {FakeMediaLoader::makeItem(nodes[i]->localPath(), 1)});
    const auto exists = [&nodes](int i) { return QFileInfo::exists(nodes[i]->localPath()); };

    auto seen = std::make_shared<Seen>();
    auto work = DeviceMediaExport::create(record, listenerFor(seen));
    work->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen->finished == 1; }, 10000));
    IM_MediaItemList items = work->items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(exists(0) && exists(1) && exists(2));

    work.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exists(2); }, 10000));
    DeviceImportCopies::waitForRemovals();
    EXPECT_TRUE(exists(0) && exists(1));

    IM_MediaItemPtr kept = items[0]->copy(); // a row's item copied (its own edits)
    items.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exists(1); }, 10000));
    DeviceImportCopies::waitForRemovals();
    EXPECT_TRUE(exists(0));
    EXPECT_EQ(DeviceImportCopies::removeUnused(false), 0); // still in use: not even a sweep takes it
    EXPECT_TRUE(exists(0));
    kept.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exists(0); }, 10000));
    DeviceImportCopies::waitForRemovals();
    EXPECT_FALSE(QFileInfo::exists(DeviceImportCopies::listPath()));
}

// What a run leaves (it was closed with items still holding their copies, or killed in the middle of a
// copy) goes at quit or at the next start; a copy a stored row names stays, however long.
TEST_F(ExportFixture, CopiesNothingUsesGoAtQuitAndAtStartButThoseStoredRowsName)
{
    ZQMediaLoader::setDefaultMediaLoader(std::make_unique<FakeMediaLoader>());
    const ZQMobileDeviceItemPtr record = phone(3, 0);
    const auto nodes = record->cameraVideoNode()->mediaItems;
    QStringList paths;
    for (const auto &node : nodes) {
        paths << node->localPath();
        writeFile(node->localPath(), "copy");
    }
    const QString named = paths[0];
    DeviceImportCopies::setStoredFiles([named] { return QSet<QString> {named}; });

    // Quit with every copy still held by the rows of the run.
    QList<DeviceImportCopies::Hold> holds;
    for (const QString &path : paths)
        holds << DeviceImportCopies::hold(path);
    EXPECT_EQ(DeviceImportCopies::removeUnused(true), 2);
    EXPECT_TRUE(QFileInfo::exists(paths[0]));
    EXPECT_FALSE(QFileInfo::exists(paths[1]));
    EXPECT_FALSE(QFileInfo::exists(paths[2]));
    holds.clear();
    DeviceImportCopies::waitForRemovals();
    EXPECT_TRUE(QFileInfo::exists(paths[0]));

    // A run killed in the middle of a pull: the copy's place was recorded, the pull's part is beside it.
    const QString part = paths[1] + QStringLiteral(".part-0f8fad5b-d9cb-469f-a165-70867728950e");
    const QString users = QFileInfo(paths[1]).dir().filePath(QStringLiteral("notes.txt"));
    writeFile(part, "half");
    writeFile(users, "the user's");
    ASSERT_TRUE(PropertyList::write(DeviceImportCopies::listPath(), QStringList {paths[0], paths[1]}));

    // The next start.
    EXPECT_EQ(DeviceImportCopies::removeUnused(false), 0);
    EXPECT_TRUE(QFileInfo::exists(paths[0]));
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_TRUE(QFileInfo::exists(users));

    // Once no stored row names it, the next sweep takes it.
    DeviceImportCopies::setStoredFiles({});
    EXPECT_EQ(DeviceImportCopies::removeUnused(false), 1);
    EXPECT_FALSE(QFileInfo::exists(paths[0]));
    EXPECT_FALSE(QFileInfo::exists(DeviceImportCopies::listPath()));
}

// The list of copies is a claim: carried over, damaged or edited, it may name the person's files and
// folders of any kind, directly or by a way through the copies' folder ("..", a link in it). The sweep
// at start and at quit, also as a user that could remove them, leaves each where it is and as it was,
// with what lies beside it and the folder around it, and forgets them; the import's own copy still goes,
// with its cut-off part and its folder. A path outside the copies' folder is never held either.
TEST(DeviceImportCopiesSweep, TheSweepTakesOnlyTheImportsOwnCopies)
{
    DeviceImportCopies::setStoredFiles({});
    const QString copies = DeviceImportCopies::copiesFolder();
    enum class Sweep { Start, Quit, HoldLetGo };
    const struct
    {
        const char *name;
        Sweep sweep;
        bool unprivileged;
    } runs[] = {
        {"a start", Sweep::Start, false},
        {"a quit", Sweep::Quit, false},
        {"a hold let go", Sweep::HoldLetGo, false},
        {"a start, as a user that may remove them", Sweep::Start, true},
        {"a quit, as a user that may remove them", Sweep::Quit, true},
    };
    int index = 0;
    for (const auto &run : runs) {
        SCOPED_TRACE(run.name);
        const QString persons = QDir::homePath() + QStringLiteral("/Documents/run-%1").arg(index);
        const QList<PersonsThing> things = layPersonsThings(persons);
        ASSERT_FALSE(things.isEmpty());
        const QString ownFolder = copies + QStringLiteral("/SER%1/Video/key").arg(index);
        const QString own = ownFolder + QStringLiteral("/clip.mp4");
        const QString part = own + QStringLiteral(".part-0f8fad5b-d9cb-469f-a165-70867728950e");
        writeFile(own, "copy");
        writeFile(part, "half");
        const QString linked = copies + QStringLiteral("/linked-%1").arg(index);
        ASSERT_TRUE(QFile::link(persons, linked));
        QStringList listed {own};
        for (const PersonsThing &thing : things)
            listed << thing.path;
        listed << copies + QLatin1Char('/') + QDir(copies).relativeFilePath(things.first().path)
               << linked + QStringLiteral("/holiday.png");
        ASSERT_TRUE(PropertyList::write(DeviceImportCopies::listPath(), listed));
        Unprivileged::handOver(QDir::homePath().toStdString());
        const QStringList before = snapshot(persons);

        const auto sweep = [&run, &listed] {
            if (run.sweep == Sweep::HoldLetGo) {
                QList<DeviceImportCopies::Hold> holds;
                for (const QString &path : listed)
                    holds << DeviceImportCopies::hold(path);
                // Only the copy is held: what lies elsewhere is no copy.
                const int held = int(std::count_if(holds.begin(), holds.end(), [](const auto &h) { return bool(h); }));
                holds.clear();
                DeviceImportCopies::waitForRemovals();
                DeviceImportCopies::removeUnused(false);
                return held == 1 ? 0 : 10 + held;
            }
            return DeviceImportCopies::removeUnused(run.sweep == Sweep::Quit);
        };
        if (run.unprivileged) {
            const Unprivileged::Result child
                = Unprivileged::run(kSweepCopies, {run.sweep == Sweep::Quit ? "quit" : "start"});
            EXPECT_EQ(child.status, 1) << child.output;
        } else {
            EXPECT_EQ(sweep(), run.sweep == Sweep::HoldLetGo ? 0 : 1);
        }
        EXPECT_EQ(snapshot(persons), before);
        EXPECT_TRUE(QFileInfo(linked).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(own));
        EXPECT_FALSE(QFileInfo::exists(part));
        EXPECT_FALSE(QFileInfo::exists(ownFolder));
        EXPECT_FALSE(QFileInfo::exists(DeviceImportCopies::listPath())) << "what lies elsewhere is forgotten";
        ++index;
    }
}

// A list of copies that cannot be read may name copies still in the cache: it is set aside whole, never
// written over, and the list starts again with the copy at hand.
TEST(DeviceImportCopiesSweep, ADamagedListIsSetAsideAndStartsAgainEmpty)
{
    DeviceImportCopies::setStoredFiles({});
    const QString list = DeviceImportCopies::listPath();
    const QByteArray damaged = QByteArrayLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>/x");
    writeFile(list, damaged);
    const QString copy = DeviceImportCopies::copiesFolder() + QStringLiteral("/SER/Video/key/clip.mp4");
    DeviceImportCopies::Hold hold = DeviceImportCopies::hold(copy);
    ASSERT_TRUE(hold);
    const QStringList aside = QFileInfo(list).dir().entryList(
        {QFileInfo(list).fileName() + QStringLiteral(".damaged-*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(list).dir().filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_EQ(PropertyList::read(list).value.toStringList(), QStringList {copy});
    hold.reset();
    DeviceImportCopies::waitForRemovals();
}

// A link that names nothing in place of the list of copies is set aside by the start's sweep, as any
// other thing that is no file; nothing is made where it points.
TEST_F(ExportFixture, ALinkThatNamesNothingInPlaceOfTheListIsSetAsideAtStart)
{
    const QString list = DeviceImportCopies::listPath();
    ASSERT_TRUE(makeThing(list, Thing::DanglingLink));
    EXPECT_EQ(DeviceImportCopies::removeUnused(false), 0);
    EXPECT_TRUE(setAsideAsExpected(list, Thing::DanglingLink));
    EXPECT_TRUE(noLinkTargetTouched(list));
}

TEST_F(ExportFixture, NothingTickedEndsAtOnceWithNothing)
{
    auto loader = std::make_unique<SilentLoader>();
    SilentLoader *silent = loader.get();
    ZQMediaLoader::setDefaultMediaLoader(std::move(loader));
    auto seen = std::make_shared<Seen>();
    auto work = DeviceMediaExport::create(phone(2, 0), listenerFor(seen));
    work->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen->finished == 1; }, 5000));
    EXPECT_TRUE(work->items().isEmpty());
    EXPECT_TRUE(silent->asked.isEmpty());
    EXPECT_TRUE(seen->percents.isEmpty());
}

TEST_F(ExportFixture, ALoaderThatNeverAnswersIsWaitedForTenStepsPerFile)
{
    auto loader = std::make_unique<SilentLoader>();
    ZQMediaLoader::setDefaultMediaLoader(std::move(loader));
    auto seen = std::make_shared<Seen>();
    auto work = DeviceMediaExport::create(phone(1, 1), listenerFor(seen));
    work->setWaitStepForTesting(std::chrono::milliseconds(5));
    work->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen->finished == 1; }, 5000));
    EXPECT_EQ(seen->percents, (QList<int> {91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101}));
    EXPECT_TRUE(work->items().isEmpty());
}

TEST_F(ExportFixture, CancellingWhileWaitingCancelsOnlyThisLoadAndHandsNothingOver)
{
    auto loader = std::make_unique<SilentLoader>();
    SilentLoader *silent = loader.get();
    ZQMediaLoader::setDefaultMediaLoader(std::move(loader));
    auto seen = std::make_shared<Seen>();
    auto work = DeviceMediaExport::create(phone(2, 2), listenerFor(seen));
    work->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent->asked.size() == 1; }, 5000));
    work->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent->cancelled.size() == 1; }, 5000));
    EXPECT_EQ(silent->cancelled.first(), ZQMediaLoader::RequestId(101));
    EXPECT_EQ(silent->cancelCalls, 0); // other windows' loads go on
    QTest::qWait(50);
    EXPECT_EQ(seen->finished, 0);
}

TEST_F(ExportFixture, AnAndroidCopyCreepsToNinetyPercentOfItsShare)
{
    ZQMediaLoader::setDefaultMediaLoader(std::make_unique<SilentLoader>());
    const ZQMobileDeviceItemPtr record = phone(3, 3);
    // The first copy does not end until the test lets it.
    std::unique_lock hold(m_device->store->mutex);
    auto seen = std::make_shared<Seen>();
    auto work = DeviceMediaExport::create(record, listenerFor(seen));
    EXPECT_FALSE(work->tickExportProgress()); // nothing being copied yet
    work->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen->titles.size() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return work->tickExportProgress().has_value(); }, 5000));
    std::optional<int> percent;
    for (int i = 0; i < 200; ++i)
        percent = work->tickExportProgress();
    EXPECT_EQ(percent, 90);
    // Read while the first copy is still held: once it ends, the bar's share moves to the next file.
    EXPECT_NEAR(*work->barProgressFor(*percent, 0.0), 0.27, 1e-6);
    EXPECT_FALSE(work->barProgressFor(0, 0.0)); // 0 on an empty bar changes nothing
    hold.unlock();
    work->cancel();
}
