// The import front end without a display: what each import type hands the loader, what it refuses
// (always answered), and what it does with the loader's results.
#include "MediaLoaderCtr.h"

#include "Localizer.h"

#include "ImportLoaderSupport.h"
#include "MediaTypeLists.h"
#include "RecordingCatalogueSink.h"
#include "TestMedia.h"
#include "VOBRepairRun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace ImportLoaderSupport;

// The fixture puts one controller between three doubles: the loader answers requests, the
// presenter stands in for sheets, panels and messages, and the owner records starts and ends. ctr
// is declared after tree, loader and owner, so it is destroyed before them; it holds bare pointers
// to the loader and the owner.
class MediaLoaderCtrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The raw pointer is taken before the move, because the controller owns the presenter
        // afterwards. It stays usable as long as ctr keeps this presenter, which is the whole test
        // body.
        auto recording = std::make_unique<RecordingPresenter>();
        presenter = recording.get();
        ctr.setPresenter(std::move(recording));
        ctr.setMediaLoader(&loader);
        ctr.setDelegate(&owner);
        // A codec by that name is one the engine has no decoder for.
        ctr.setDecoderCheck([](const QString &codec) { return codec != QLatin1String("undecodable"); });
        // The first callback, which tells whether a folder is a camcorder's, is left empty; the
        // tests that need to control that answer set their own. The second one records the folder
        // instead of starting a camera import, so a test can compare the list.
        ctr.setCameraFolders({{}, [this](const QString &folder) { cameraFolders << folder; }});
        // Answers before it returns, with whatever discInfoOutput holds at that moment. A test
        // that wants a certain answer must therefore set discInfoOutput before it starts the
        // import.
        ctr.setDiscInfoRunner([this](const QString &path, std::function<void(const QString &)> done) {
            discInfoRuns << path;
            done(discInfoOutput);
        });
        // Repaired copies go inside the temporary tree, so a repair writes nothing outside the
        // test's own files.
        ctr.vobRepair().setRepairFolder(tree.path(QStringLiteral("repair")));
    }

    // Runs one import to its end; false when the owner did not hear exactly one end.
    bool run(int type, const QStringList &paths)
    {
        QVariantList files;
        for (const QString &path : paths)
            files << path;
        ctr.runSheet(type, files);
        const bool ended = waitFor([&] { return !owner.ends.isEmpty(); });
        // The wait above stops at the first end. These extra 50 ms give a wrong second end time to
        // arrive, which the size check then catches.
        settle(50);
        return ended && owner.ends.size() == 1;
    }

    SourceTree tree;
    FakeMediaLoader loader;
    RecordingOwner owner;
    RecordingPresenter *presenter = nullptr;
    MediaLoaderCtr ctr;
    QStringList cameraFolders;
    QStringList discInfoRuns;
    // Empty unless a test fills it, so by default the disc info run tells the controller nothing
    // about a region.
    QString discInfoOutput;
};

TEST_F(MediaLoaderCtrTest, EachImportTypeHandsTheLoaderTheRightSources)
{
    const QString mp4 = tree.touch(QStringLiteral("a.mp4"));
    const QString mp3 = tree.touch(QStringLiteral("b.mp3"));
    const QString txt = tree.touch(QStringLiteral("notes.txt"));
    const QString clips = tree.folder(QStringLiteral("clips"));
    // Of the clips folder this is the file expected to load. The text file beside it is no media,
    // and e.mp4 lies a level further down than the import looks, so neither may appear in a
    // request.
    const QString mkv = tree.touch(QStringLiteral("clips/c.mkv"));
    tree.touch(QStringLiteral("clips/d.txt"));
    tree.touch(QStringLiteral("clips/deeper/e.mp4"));
    const QString disc = tree.dvdFolder(QStringLiteral("disc"));
    const QString ifo = tree.path(QStringLiteral("disc/VIDEO_TS/VTS_01_0.IFO"));
    const QString vob1 = tree.path(QStringLiteral("disc/VIDEO_TS/VTS_01_1.VOB"));
    const QString vob2 = tree.path(QStringLiteral("disc/VIDEO_TS/VTS_01_2.VOB"));
    const QString iso = tree.touch(QStringLiteral("img.iso"));
    const QString bundle = tree.folder(QStringLiteral("movie.dvdmedia"));
    const QString camera = tree.folder(QStringLiteral("cam"));
    tree.touch(QStringLiteral("cam/AVCHD/BDMV/STREAM/00000.MTS"));
    const QString png = tree.touch(QStringLiteral("pic.png"));
    // A path that is named but never created. The first case gives it along with three real files
    // and expects two back: the text file goes for its type, this one because it does not exist.
    const QString missing = tree.path(QStringLiteral("gone.mp4"));

    // The optional has three meanings. No value means the loader got no request and the end
    // carried no items; an empty list means a request was made with no files in it, as the
    // camcorder rows expect; a filled list is the exact content and order of the first request.
    struct Case
    {
        const char *name;
        int type;
        QStringList paths;
        // The one loader request expected (none when refused or answered without the loader).
        std::optional<QStringList> files;
        // The defaults let a row for plain files stop after its file list. A disc row adds true,
        // and a camera row has to spell out false to reach the folder list.
        bool isDVD = false;
        QStringList camera = {};
    };
    // Rows come in contrasting pairs: a disc alone is a disc request, but next to a file the file
    // goes first; a type that takes a path is set against one that refuses it. Two VOB pieces of
    // one title must give a single IFO path, not two.
    const QList<Case> cases = {
        {"files by kind", 0, {mp4, mp3, txt, missing}, QStringList {mp4, mp3}},
        {"folder one level deep", 0, {clips}, QStringList {mkv}},
        {"burn list takes video only", 11, {mp4, mp3}, QStringList {mp4}},
        {"DVD folder alone loads as a disc", 0, {disc}, QStringList {disc}, true},
        {"VIDEO_TS folder itself",
         0,
         {tree.path(QStringLiteral("disc/VIDEO_TS"))},
         QStringList {tree.path(QStringLiteral("disc/VIDEO_TS"))},
         true},
        {"DVD folder with another path: the file first", 0, {disc, mp4}, QStringList {mp4}},
        {"burn list refuses a DVD folder", 11, {disc}, std::nullopt},
        {"disc image alone loads as a disc", 0, {iso}, QStringList {iso}, true},
        {"disc image with another path: the file first", 0, {iso, mp4}, QStringList {mp4}},
        {"files chosen in a panel", 1, {mp4, txt}, QStringList {mp4}},
        {"burn list refuses a disc image", 10, {iso}, std::nullopt},
        {"burn drag refuses a disc image", 11, {iso}, std::nullopt},
        {"DVD bundle alone loads as a disc", 0, {bundle}, QStringList {bundle}, true},
        {"one video file chosen", 12, {mp4}, QStringList {mp4}},
        {"burn list skips a DVD bundle", 11, {bundle, mp4}, QStringList {mp4}},
        {"VOB pieces become their IFO file once", 0, {vob1, vob2}, QStringList {ifo}},
        {"camcorder folder goes to the camera manager", 0, {camera}, QStringList {}, false, {camera}},
        {"camera mode skips files", 0, {mp4, camera}, QStringList {}, false, {camera}},
        {"one item: a media file", 6, {mp4}, QStringList {mp4}},
        {"one item: a DVD folder", 6, {disc}, QStringList {disc}, true},
        {"one item: two paths are refused", 6, {mp4, mp3}, std::nullopt},
        {"one item: a text file is refused", 6, {txt}, std::nullopt},
        {"whole disc: a DVD folder", 9, {disc}, QStringList {disc}, true},
        {"whole disc: two paths are refused", 9, {iso, disc}, std::nullopt},
        {"whole disc: a plain folder is refused", 9, {clips}, std::nullopt},
        {"whole disc: a file that is no image", 9, {mp4}, std::nullopt},
        {"the disc-path type only answers drag tests", 15, {iso}, std::nullopt},
        {"images from files and folders", 14, {png, tree.folder(QStringLiteral("clips")), txt}, QStringList {png}},
        {"unknown type", 17, {mp4}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The doubles live through all rows, so what the last row left is cleared first. Without
        // that, run would count the old end and the checks below would read the old request.
        owner.ends.clear();
        loader.requests.clear();
        cameraFolders.clear();
        // Panel types get the paths from their panel.
        presenter->panelAnswer = c.paths;
        ASSERT_TRUE(run(c.type, c.paths)) << "the owner hears one end";
        if (!c.files) {
            EXPECT_TRUE(loader.requests.isEmpty());
            EXPECT_TRUE(owner.ends.first().items.isEmpty());
        } else {
            // Asserted before first() is used, since reading the first entry of an empty list is
            // undefined. More than one request is allowed here: a disc given with a file follows
            // in a request of its own, which the next test checks.
            ASSERT_GE(loader.requests.size(), 1);
            QStringList requested;
            for (const QVariant &file : loader.requests.first().files)
                requested << file.toString();
            EXPECT_EQ(requested, *c.files);
            EXPECT_EQ(loader.requests.first().isDVD, c.isDVD);
        }
        // Compared for the rows without a camera too, where the expected list is empty. That
        // proves ordinary folders and discs are not handed to the camera manager.
        EXPECT_EQ(cameraFolders, c.camera);
    }
}

// Files given together with discs (a drop, the command line, Add Files): the files load, then each
// disc opens as it would alone (its choice sheet, its titles), and the owner hears one end with all
// of them. A cancel stops before the discs.
TEST_F(MediaLoaderCtrTest, DiscsGivenWithFilesOpenAfterThem)
{
    QStringList clips;
    for (int i = 0; i < 10; ++i) {
        clips << tree.touch(QStringLiteral("clip%1.mp4").arg(i));
        // The loader answers a path with the items set for it. Two seconds for a clip, and 60 and
        // 90 seconds for the discs below, are long enough that no length limit removes an item
        // from the expected lists.
        loader.setItems(clips.last(), {itemOf(clips.last(), 2.0)});
    }
    const QString iso = tree.touch(QStringLiteral("film.iso"));
    loader.setItems(iso, {itemOf(iso, 60.0)});
    const QString disc = tree.dvdFolder(QStringLiteral("disc"));
    loader.setItems(disc, {itemOf(disc, 90.0)});

    struct Case
    {
        const char *name;
        int type;
        QStringList paths;
        QStringList discs; // in the order they open
    };
    const QList<Case> cases = {
        {"ten files and an image, dropped", 0, clips + QStringList {iso}, {iso}},
        {"an image first, chosen with Add Files", 1, QStringList {iso} + clips.mid(0, 2), {iso}},
        {"a DVD folder and an image among files", 0, QStringList {disc, clips.at(0), iso}, {disc, iso}},
        {"only discs", 0, {iso, disc}, {iso, disc}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        owner.ends.clear();
        loader.requests.clear();
        presenter->dvdChoices.clear();
        presenter->panelAnswer = c.paths;
        ASSERT_TRUE(run(c.type, c.paths)) << "the owner hears one end";
        // run has already seen one end. Waiting for the loader's state to read 0 and then a little
        // longer makes the count below cover the discs as well, so an end sent per disc rather
        // than per import would show.
        ASSERT_TRUE(waitFor([&] { return loader.mediaLoadState() == 0; }));
        settle(50);
        EXPECT_EQ(owner.ends.size(), 1);
        // What remains of the given paths once the discs are taken out, in the order given. For a
        // DVD folder, clip 0 and an image this leaves clip 0 alone; for the row with only discs it
        // is empty.
        const QStringList files = [&] {
            QStringList plain = c.paths;
            for (const QString &d : c.discs)
                plain.removeAll(d);
            return plain;
        }();
        // A request is reduced to its first file, marked when it is a disc request. For a DVD
        // folder, a clip and an image the list reads clip, disc:folder, disc:image. Ten files sent
        // together make one entry, so their number is checked separately below.
        QStringList requested;
        for (const auto &request : std::as_const(loader.requests))
            requested << (request.isDVD ? QStringLiteral("disc:") : QString()) + request.files.first().toString();
        QStringList expected;
        if (!files.isEmpty())
            expected << files.first();
        for (const QString &d : c.discs)
            expected << QStringLiteral("disc:") + d;
        EXPECT_EQ(requested, expected);
        if (!files.isEmpty()) {
            EXPECT_EQ(loader.requests.first().files.size(), files.size());
        }
        // One choice sheet per disc, in the order the discs open, just as if each had been given
        // alone.
        EXPECT_EQ(presenter->dvdChoices, c.discs);
        QStringList loaded;
        for (const auto &item : owner.ends.first().items)
            loaded << item->mediaPath();
        // The items come files first and then discs, whatever the order given: an image chosen
        // ahead of two clips is still last in the owner's list.
        EXPECT_EQ(loaded, files + c.discs);
    }

    // Cancelled while the files load: no disc opens, and the owner still hears the end.
    owner.ends.clear();
    loader.requests.clear();
    // Makes the cancel happen once, at the first file progress event. That is the moment when the
    // file request is running and the image is still waiting for its turn.
    bool pressed = false;
    presenter->onEvent = [&](const QString &event) {
        if (!pressed && event.startsWith(QStringLiteral("file:"))) {
            pressed = true;
            presenter->pressCancel();
        }
    };
    ctr.runSheet(0, {clips.at(0), clips.at(1), iso});
    ASSERT_TRUE(waitFor([&] { return !owner.ends.isEmpty(); }));
    // Leaves time for a disc request that should not come. One request in total, the one for the
    // two clips, shows that the image was never opened.
    settle(100);
    // The handler refers to a local variable, while the presenter lives on in the fixture. It is
    // taken off before that variable goes out of scope.
    presenter->onEvent = {};
    EXPECT_TRUE(pressed);
    EXPECT_EQ(owner.ends.size(), 1);
    EXPECT_EQ(loader.requests.size(), 1);
}

TEST_F(MediaLoaderCtrTest, DiscLoadsAskForTheDiscChoiceWhileTheSettingSaysSo)
{
    const QString disc = tree.dvdFolder(QStringLiteral("disc"));
    // No setting is written before this run, so it relies on the choice sheet being on by default.
    ASSERT_TRUE(run(0, {disc}));
    EXPECT_EQ(presenter->dvdChoices, QStringList {disc});
    EXPECT_EQ(discInfoRuns, QStringList {disc});

    UserDefaults::standard().setObject(QStringLiteral("ShowLoadDVDPreferencesWindow"), false);
    owner.ends.clear();
    ASSERT_TRUE(run(0, {disc}));
    // The recorded choices are not cleared between the runs, so 1 is the sheet of the first run
    // and the second added none. The two requests below show that the disc loaded both times.
    EXPECT_EQ(presenter->dvdChoices.size(), 1);
    EXPECT_EQ(loader.requests.size(), 2);
}

// A whole-disc import of an image does not go through the loader at all: the controller makes the
// item itself from the path. Its output name is the file name without the extension, so
// Holiday.iso becomes Holiday.
TEST_F(MediaLoaderCtrTest, WholeDiscImageIsOneUnprobedItem)
{
    const QString iso = tree.touch(QStringLiteral("Holiday.iso"));
    ASSERT_TRUE(run(9, {iso}));
    EXPECT_TRUE(loader.requests.isEmpty());
    ASSERT_EQ(owner.ends.first().items.size(), 1);
    const IM_MediaItemPtr item = owner.ends.first().items.first();
    EXPECT_EQ(item->mediaPath(), iso);
    EXPECT_EQ(item->dstName(), QStringLiteral("Holiday"));
}

TEST_F(MediaLoaderCtrTest, NonStandardDVDFolderIsRefusedWithAMessage)
{
    const QString plain = tree.folder(QStringLiteral("plain"));
    ASSERT_TRUE(run(9, {plain}));
    // run returns on the owner's end, and the message may come after it, so it is waited for
    // separately. The text is compared through the localizer, so the check holds in whatever
    // language is active.
    ASSERT_TRUE(waitFor([&] { return !presenter->messages.isEmpty(); }));
    EXPECT_EQ(presenter->messages.first().text,
              Localizer::string(QStringLiteral("Please select a standard DVD Folder")));
}

TEST_F(MediaLoaderCtrTest, OpenPanelsAnswerTheOwnerAndRememberTheFolder)
{
    const QString iso = tree.touch(QStringLiteral("discs/film.iso"));
    const QString ifo = tree.touch(QStringLiteral("dvd/VIDEO_TS/VTS_01_0.IFO"));

    // An empty answer stands for a panel closed without a choice. The owner must still hear an
    // end, with no items, and the loader must not be asked.
    presenter->panelAnswer = {};
    ASSERT_TRUE(run(1, {}));
    EXPECT_TRUE(owner.ends.first().items.isEmpty());
    EXPECT_TRUE(loader.requests.isEmpty());
    ASSERT_EQ(presenter->panels.size(), 1);
    EXPECT_TRUE(presenter->panels.first().allowsMultipleSelection);
    // Disc images are offered among the files.
    EXPECT_EQ(presenter->panels.first().fileTypes, QStringList(MediaTypeLists::mediaList()) << QStringLiteral("iso"));
    EXPECT_FALSE(presenter->panels.first().foldersOnly);
    // Nothing has been remembered yet, so the panel opens in the movies folder.
    EXPECT_EQ(presenter->panels.first().startFolder, AppPaths::moviesFolder());

    // An ISO chosen through type 3 loads as type 2 (a file list) and remembers the video folder.
    owner.ends.clear();
    presenter->panelAnswer = {iso};
    // Type 3 takes the path from the panel, so run is given none. Though the file is a disc image,
    // the request is not a disc request: the import has become type 2 and the image is loaded as a
    // file.
    ASSERT_TRUE(run(3, {}));
    ASSERT_EQ(loader.requests.size(), 1);
    EXPECT_EQ(loader.requests.last().files, QVariantList {iso});
    EXPECT_FALSE(loader.requests.last().isDVD);
    EXPECT_EQ(ctr.importType(), 2);
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("DefaultOpenVideoPathKey")), QFileInfo(iso).path());
    // Still the movies folder, because this panel opened before its own choice was remembered. The
    // remembered folder can only affect a later panel.
    EXPECT_EQ(presenter->panels.last().startFolder, AppPaths::moviesFolder());

    // An IFO file chosen through type 4 loads as type 1; the next disc panel starts in the disc folder.
    owner.ends.clear();
    presenter->panelAnswer = {ifo};
    ASSERT_TRUE(run(4, {}));
    EXPECT_EQ(loader.requests.last().files, QVariantList {ifo});
    EXPECT_EQ(ctr.importType(), 1);
    owner.ends.clear();
    presenter->panelAnswer = {tree.path(QStringLiteral("dvd"))};
    ASSERT_TRUE(run(2, {}));
    // What is remembered is the folder that holds the chosen disc folder, not the disc folder
    // itself. For dvd inside the tree that is the root of the tree, so the next panel shows the
    // disc among its neighbours.
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("DefaultOpenDVDPathKey")), tree.path({}));
    owner.ends.clear();
    presenter->panelAnswer = {};
    // Type 5 is given no choice here, so the panel itself is what is checked: it starts in the
    // folder remembered by the type 2 import and offers DVD bundles as its one file type.
    ASSERT_TRUE(run(5, {}));
    EXPECT_EQ(presenter->panels.last().startFolder, tree.path({}));
    EXPECT_EQ(presenter->panels.last().fileTypes, QStringList {QStringLiteral("dvdmedia")});
}

TEST_F(MediaLoaderCtrTest, AChosenFolderLoadsItsMediaOrItsDisc)
{
    const QString clip = tree.touch(QStringLiteral("trip/clip.mp4"));
    tree.touch(QStringLiteral("trip/notes.txt"));
    loader.setItems(clip, {itemOf(clip, 2.0)});

    presenter->panelAnswer = {tree.path(QStringLiteral("trip"))};
    // Type 16 opens a panel for a single folder and then goes on as type 0. The folder is
    // therefore handled like a dropped one: its clip is requested and the text file left out.
    ASSERT_TRUE(run(16, {}));
    ASSERT_EQ(presenter->panels.size(), 1);
    EXPECT_TRUE(presenter->panels.first().foldersOnly);
    EXPECT_TRUE(presenter->panels.first().canChooseFolders);
    EXPECT_FALSE(presenter->panels.first().allowsMultipleSelection);
    EXPECT_EQ(ctr.importType(), 0);
    ASSERT_EQ(loader.requests.size(), 1);
    EXPECT_EQ(loader.requests.first().files, QVariantList {clip});

    // A DVD folder chosen so loads as its disc.
    const QString film = tree.dvdFolder(QStringLiteral("film"));
    owner.ends.clear();
    presenter->panelAnswer = {film};
    ASSERT_TRUE(run(16, {}));
    // The requests are not cleared between the two imports, so the count is 2 and last() is the
    // one for the DVD folder.
    ASSERT_EQ(loader.requests.size(), 2);
    EXPECT_TRUE(loader.requests.last().isDVD);
    EXPECT_EQ(loader.requests.last().files, QVariantList {film});
}

// The second call finds the first import still running and is answered at once with nothing, so
// the empty end comes first in the list. The running import is not disturbed: it ends afterwards
// with its item, and the loader sees one request.
TEST_F(MediaLoaderCtrTest, ARequestWhileAnImportRunsIsAnsweredEmpty)
{
    const QString mp4 = tree.touch(QStringLiteral("a.mp4"));
    loader.setItems(mp4, {FakeMediaLoader::makeItem(mp4, 2)});
    ctr.runSheet(0, {mp4});
    ctr.runSheet(0, {mp4});
    ASSERT_TRUE(waitFor([&] { return owner.ends.size() == 2; }));
    settle(50);
    ASSERT_EQ(owner.ends.size(), 2);
    EXPECT_TRUE(owner.ends.at(0).items.isEmpty());
    EXPECT_EQ(owner.ends.at(1).items.size(), 1);
    EXPECT_EQ(loader.requests.size(), 1);
}

// A dropped folder of thousands of files is listed away from the main thread: the window goes on
// meanwhile (a long listing shows the progress sheet, whose Cancel ends the import with nothing), and
// what loads is what it held before, each file once, in the order given and a folder's in name order.
TEST_F(MediaLoaderCtrTest, GivenFoldersAreListedAwayFromTheMainThread)
{
    // Numbers are padded to four digits, clip0000 to clip1999, so name order equals the order of
    // creation. That lets this list serve as the expected order of the folder's files; unpadded,
    // clip10 would sort before clip2.
    QStringList clips;
    for (int i = 0; i < 2000; ++i)
        clips << tree.touch(QStringLiteral("big/clip%1.mp4").arg(i, 4, 10, QLatin1Char('0')));
    tree.touch(QStringLiteral("big/notes.txt"));
    const QString big = tree.path(QStringLiteral("big"));
    const QString single = tree.touch(QStringLiteral("single.mkv"));
    tree.dvdFolder(QStringLiteral("disc"));
    const QString ifo = tree.path(QStringLiteral("disc/VIDEO_TS/VTS_01_0.IFO"));

    // Every folder given is first asked whether it is a camcorder's: that shows where the paths are
    // looked at, and holds the look until the test lets it go (never longer than a bound, so that a
    // look on the main thread ends too and fails below rather than hangs).
    std::atomic<int> asked {0};
    std::atomic<int> askedOnMain {0};
    std::atomic<bool> hold {true};
    ctr.setCameraFolders({[&](const QString &) {
                              ++asked;
                              if (QThread::currentThread() == QCoreApplication::instance()->thread())
                                  ++askedOnMain;
                              QDeadlineTimer bound(10000);
                              while (hold && !bound.hasExpired())
                                  QThread::msleep(5);
                              return false;
                          },
                          [this](const QString &folder) { cameraFolders << folder; }});

    // Held: the progress sheet shows, and its Cancel ends the import before anything loads.
    ctr.runSheet(0, {big});
    // The callback is still held while this wait succeeds, so the main thread keeps handling
    // events and can show the sheet while the paths are being looked at.
    EXPECT_TRUE(waitFor([&] { return presenter->events.contains(QStringLiteral("load:Loading file...")); }));
    EXPECT_TRUE(owner.ends.isEmpty());
    presenter->pressCancel();
    ASSERT_TRUE(waitFor([&] { return !owner.ends.isEmpty(); }));
    EXPECT_TRUE(owner.ends.first().items.isEmpty());
    // A cancelled import reports the paths as they were given, so the list holds the folder and
    // not the files inside it.
    EXPECT_EQ(owner.ends.first().cancelled, QStringList {big});
    EXPECT_EQ(presenter->events.last(), QStringLiteral("end"));
    // The look that was cancelled is still waiting in the callback. Letting it go now shows that
    // its late answer is ignored: no second end and no request may follow.
    hold = false;
    settle(200);
    EXPECT_EQ(owner.ends.size(), 1);
    EXPECT_TRUE(loader.requests.isEmpty());

    // Let go: the folder, a file given after it, one of its own files and itself again, and the
    // pieces of a DVD title given beside them.
    owner.ends.clear();
    presenter->events.clear();
    const QStringList vobs = {tree.path(QStringLiteral("disc/VIDEO_TS/VTS_01_1.VOB")),
                              tree.path(QStringLiteral("disc/VIDEO_TS/VTS_01_2.VOB"))};
    // The big folder gives 2000 clips, single.mkv adds one, the clip at index 5 and the folder
    // given again add nothing, and the two VOB pieces become one IFO path. The request must hold
    // 2002 paths in that order.
    ctr.runSheet(0, {big, single, clips.at(5), big, vobs.at(0), vobs.at(1)});
    ASSERT_TRUE(waitFor([&] { return !loader.requests.isEmpty(); }));
    QStringList requested;
    for (const QVariant &file : loader.requests.first().files)
        requested << file.toString();
    EXPECT_EQ(requested, clips + QStringList({single, ifo}));
    // For the title pieces the disc info is asked of the folder holding the IFO file, and once,
    // although two pieces were given.
    EXPECT_EQ(discInfoRuns, QStringList {QFileInfo(ifo).path()});
    // The request is all that matters here, so the import is cancelled rather than left to go
    // through 2000 files. The end is still waited for, so the import is over before the locals
    // used by the callback go away.
    ctr.cancelButtonClick();
    ASSERT_TRUE(waitFor([&] { return !owner.ends.isEmpty(); }));
    // At least one call from the cancelled import and one from the second. Without this lower
    // bound the check for the main thread would also pass if the callback had never been asked.
    EXPECT_GE(asked, 2);
    EXPECT_EQ(askedOnMain, 0);
}

// Where a drop comes from (a DVD folder or another folder) is told by listing the dropped folder:
// that is decided on the worker that looks at the paths, and the start facts follow its answer.
TEST_F(MediaLoaderCtrTest, TheSourceOfADroppedFolderIsDecidedAwayFromTheMainThread)
{
    for (int i = 0; i < 50; ++i)
        tree.touch(QStringLiteral("many/clip%1.mp4").arg(i));
    const QString many = tree.path(QStringLiteral("many"));
    const QString disc = tree.dvdFolder(QStringLiteral("disc"));
    std::atomic<bool> hold {true};
    // Blocks the look at the paths until the test releases it, so there is a moment at which no
    // fact can have been decided. It answers false, so neither folder is taken for a camcorder's
    // and the second callback can stay empty.
    ctr.setCameraFolders({[&](const QString &) {
                              QDeadlineTimer bound(10000);
                              while (hold && !bound.hasExpired())
                                  QThread::msleep(5);
                              return false;
                          },
                          {}});
    const struct
    {
        QString folder;
        const char *from;
    } cases[] = {{many, "Load_From/Floder"}, {disc, "Load_From/DvdFloder"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // Made anew for each case, so the facts of the first folder cannot pass for those of the
        // second.
        CatalogueSinkScope catalogue;
        const auto facts = [&] {
            QStringList out;
            for (const auto &event : catalogue.sink->events())
                out << event.action + QLatin1Char('/') + event.label;
            return out;
        };
        // The case before left this false. It must be true again before the import starts, or the
        // worker would run through and the check for no early facts would mean nothing.
        hold = true;
        owner.ends.clear();
        ctr.runSheet(0, {c.folder});
        settle(50);
        // Even the module fact, which does not depend on the folder's content, has to wait,
        // because the facts are sent in a fixed order: module, source, start.
        EXPECT_TRUE(facts().isEmpty()) << "told before the paths were looked at: " << facts().join(u',').toStdString();
        hold = false;
        ASSERT_TRUE(waitFor([&] { return facts().contains(QString::fromLatin1(c.from)); }))
            << facts().join(u',').toStdString();
        EXPECT_EQ(facts().mid(0, 3),
                  (QStringList {QStringLiteral("Load_Module/Converter"), QString::fromLatin1(c.from),
                                QStringLiteral("Load_State/Start")}));
        // The import has to end before the next case begins, since a request made while one is
        // running is answered empty.
        ASSERT_TRUE(waitFor([&] { return !owner.ends.isEmpty(); }));
        settle(50);
    }
}

TEST_F(MediaLoaderCtrTest, LoadShowsProgressAndKeepsWhatThePageCanUse)
{
    const QString ok = tree.touch(QStringLiteral("ok.mp4"));
    const QString blip = tree.touch(QStringLiteral("blip.mp4"));
    const QString unknownLength = tree.touch(QStringLiteral("stream.mp4"));
    const QString real = tree.touch(QStringLiteral("old.rmvb"));
    // No items are set for this path, so the loader has nothing to give back and the file counts
    // as failed.
    const QString broken = tree.touch(QStringLiteral("broken.mp4"));
    loader.setItems(ok, {itemOf(ok, 2.0)});
    loader.setItems(blip, {itemOf(blip, 0.1)});
    loader.setItems(unknownLength, {itemOf(unknownLength, 0)});
    loader.setItems(real, {itemOf(real, 5.0)});
    const QString odd = tree.touch(QStringLiteral("odd.mkv"));
    // This codec name is the one the decoder check in SetUp turns down. The file itself loads; its
    // item is removed afterwards.
    loader.setItems(odd, {itemWithVideoCodec(odd, 5.0, QStringLiteral("undecodable"))});

    CatalogueSinkScope catalogue;
    QStringList events;
    ctr.setStrLoadType(QStringLiteral("Mac"));
    ctr.setAnalyticsSender([&](const QString &category, const QString &action, const QString &label, int) {
        events << category + QLatin1Char('/') + action + QLatin1Char('/') + label;
    });
    ASSERT_TRUE(run(0, {ok, blip, unknownLength, real, odd, broken}));
    // One event for the whole import of six files, not one per file. Its label begins with the
    // load type set above.
    EXPECT_EQ(events, QStringList {QStringLiteral("Convert/LoadTypeState/Mac_V_mp4_0-10M_F")});
    // The catalogue: where the files came from, for which module, the start and the outcome.
    QStringList facts;
    for (const auto &event : catalogue.sink->events())
        facts << event.action + QLatin1Char('/') + event.label + QLatin1Char('/') + event.value;
    // Start counts the six paths given. Success says 4 although the owner gets three items, so it
    // must not be taken for the length of the owner's list.
    EXPECT_EQ(facts,
              (QStringList {QStringLiteral("Load_Module/Converter/"), QStringLiteral("Load_From/Files/"),
                            QStringLiteral("Load_State/Start/6"), QStringLiteral("Load_State/Success/4"),
                            QStringLiteral("Load_State/Failed/")}));
    ASSERT_EQ(owner.starts.size(), 1);
    // The start is announced with the paths as given, including those that later fail or are
    // dropped.
    EXPECT_EQ(owner.starts.first(), (QStringList {ok, blip, unknownLength, real, odd, broken}));
    QStringList paths;
    for (const auto &item : owner.ends.first().items)
        paths << item->mediaPath();
    // Too short dropped, unknown length kept, RealMedia kept (the engine converts it), the codec the
    // engine cannot decode removed with its message.
    EXPECT_EQ(paths, (QStringList {ok, unknownLength, real}));
    EXPECT_EQ(presenter->events.first(), QStringLiteral("load:Loading file..."));
    // The localized format is put in first and its counters filled in afterwards, so the check
    // follows the translation. With the English text this gives file:Loading files(1/6):|ok.mp4.
    EXPECT_TRUE(presenter->events.contains(QStringLiteral("file:%1|ok.mp4")
                                               .arg(Localizer::string(QStringLiteral("Loading files(%d/%d):")))
                                               .replace(QStringLiteral("%d/%d"), QStringLiteral("1/6"))));
    EXPECT_EQ(presenter->events.last(), QStringLiteral("end"));

    QStringList texts;
    for (const auto &message : presenter->messages)
        texts << (message.details.isEmpty() ? message.text : message.text + u'\n' + message.details.join(u'\n'));
    // One failure out of six files: the clip that was too short and the one with the unusable
    // codec are not counted as failed to load.
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Loading completed. 1 file failed to load! The failed file is:\nbroken.mp4")))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Corvanta Vantiqa does not support this type of codec.")))
        << texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(MediaLoaderCtrTest, ProtectedFilesGetTheProtectionMessage)
{
    const QString song = tree.touch(QStringLiteral("song.m4p"));
    ASSERT_TRUE(run(0, {song}));
    EXPECT_TRUE(owner.ends.first().items.isEmpty());
    // Exactly one message, so the protection text takes the place of the general list of failed
    // files and does not come on top of it.
    ASSERT_EQ(presenter->messages.size(), 1);
    EXPECT_EQ(presenter->messages.first().text,
              Localizer::string(QStringLiteral(
                  "This file was downloaded from iTunes and has DRM Protection which can't be removed. ")));
}

TEST_F(MediaLoaderCtrTest, DVDKeepsItsMainTitleWhenOnlyTheMainMovieIsWanted)
{
    const QString disc = tree.dvdFolder(QStringLiteral("disc"));
    UserDefaults::standard().setObject(QStringLiteral("ShowLoadDVDPreferencesWindow"), false);
    // Three titles around the 3 s limit. With the choice sheet off, the ConvertExportContent
    // setting decides which are kept: 0 gives the longest, 9.0; 1 gives 4.0 and 9.0 in disc order
    // and drops 2.5.
    loader.setItems(disc, {itemOf(disc, 4.0, true, 1), itemOf(disc, 9.0, true, 1), itemOf(disc, 2.5, true, 1)});

    UserDefaults::standard().setObject(QStringLiteral("ConvertExportContent"), 0);
    ASSERT_TRUE(run(0, {disc}));
    ASSERT_EQ(owner.ends.first().items.size(), 1);
    EXPECT_EQ(owner.ends.first().items.first()->length(), 9.0);

    // All movies: the titles of 3 s or more.
    owner.ends.clear();
    UserDefaults::standard().setObject(QStringLiteral("ConvertExportContent"), 1);
    ASSERT_TRUE(run(0, {disc}));
    QList<double> lengths;
    for (const auto &item : owner.ends.first().items)
        lengths << item->length();
    EXPECT_EQ(lengths, (QList<double> {4.0, 9.0}));

    // A main title shorter than 3 s gives nothing.
    owner.ends.clear();
    UserDefaults::standard().setObject(QStringLiteral("ConvertExportContent"), 0);
    // The only title is also the longest, but 2.0 is under the limit, which applies to the main
    // title too. The owner gets an empty end.
    loader.setItems(disc, {itemOf(disc, 2.0, true, 1)});
    ASSERT_TRUE(run(0, {disc}));
    EXPECT_TRUE(owner.ends.first().items.isEmpty());
}

// The disc becomes one item that points at its folder and carries the folder's name. Its length is
// that of the longest title, 9.0, and not the sum of both.
TEST_F(MediaLoaderCtrTest, WholeDiscImportMakesOneItemNamedAfterTheDisc)
{
    const QString disc = tree.dvdFolder(QStringLiteral("Summer"));
    loader.setItems(disc, {itemOf(disc, 4.0, true, 1), itemOf(disc, 9.0, true, 1)});
    UserDefaults::standard().setObject(QStringLiteral("ConvertExportContent"), 0);
    ASSERT_TRUE(run(9, {disc}));
    ASSERT_EQ(owner.ends.first().items.size(), 1);
    const IM_MediaItemPtr item = owner.ends.first().items.first();
    EXPECT_EQ(item->mediaPath(), disc);
    EXPECT_EQ(item->displayName(), QStringLiteral("Summer"));
    EXPECT_EQ(item->length(), 9.0);
    // Either outcome is accepted, a choice sheet for this disc or none at all. What is ruled out
    // is a second sheet or one for another path.
    EXPECT_TRUE(presenter->dvdChoices.isEmpty() || presenter->dvdChoices == QStringList {disc});
}

TEST_F(MediaLoaderCtrTest, FailedDiscInADriveOfAnotherRegionSaysSo)
{
    const QString disc = tree.dvdFolder(QStringLiteral("drive"));
    // Reports the folder as a disc in a drive. No items are set for it, so the load fails and the
    // message depends on the disc info alone.
    ctr.setDiscList([&] { return QStringList {disc}; });
    UserDefaults::standard().setObject(QStringLiteral("ShowLoadDVDPreferencesWindow"), false);
    struct Case
    {
        QString output;
        QString expected;
    };
    // Of the three outputs only the first leads to the region message. The second, and no output
    // at all, fall back to the general failure message, which names the disc by its folder.
    const QList<Case> cases = {
        {QStringLiteral("discRegion:2 area:253"),
         Localizer::string(
             QStringLiteral("Your imported DVD region code does not match your area, please modify and try again."))},
        {QStringLiteral("discRegion:255 area:0"),
         QStringLiteral("Loading completed. 1 file failed to load! The failed file is:\ndrive")},
        {QString(), QStringLiteral("Loading completed. 1 file failed to load! The failed file is:\ndrive")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        // Set before the run, because the runner hands this text over as soon as the controller
        // asks for it.
        discInfoOutput = c.output;
        presenter->messages.clear();
        owner.ends.clear();
        ASSERT_TRUE(run(0, {disc}));
        ASSERT_EQ(presenter->messages.size(), 1);
        const auto &message = presenter->messages.first();
        EXPECT_EQ(message.details.isEmpty() ? message.text : message.text + u'\n' + message.details.join(u'\n'),
                  c.expected);
    }
}

TEST_F(MediaLoaderCtrTest, CancelStopsOnlyThisImport)
{
    QStringList mine, theirs;
    for (int i = 0; i < 4; ++i) {
        mine << tree.touch(QStringLiteral("mine%1.mp4").arg(i));
        theirs << tree.touch(QStringLiteral("theirs%1.mp4").arg(i));
        loader.setItems(mine.last(), {itemOf(mine.last(), 2.0)});
        loader.setItems(theirs.last(), {itemOf(theirs.last(), 2.0)});
    }
    // A second controller on the same loader, started first so that its request is ahead of the
    // fixture's. It has no presenter, so the cancel pressed below can reach only the fixture's
    // controller.
    MediaLoaderCtr other;
    RecordingOwner otherOwner;
    other.setMediaLoader(&loader);
    other.setDelegate(&otherOwner);
    other.runSheet(0, {theirs.at(0), theirs.at(1), theirs.at(2), theirs.at(3)});
    ctr.runSheet(0, {mine.at(0), mine.at(1), mine.at(2), mine.at(3)});
    // Cancelled while its request waits behind the other one's.
    presenter->pressCancel();
    ASSERT_TRUE(waitFor([&] { return !owner.ends.isEmpty() && !otherOwner.ends.isEmpty(); }));
    EXPECT_TRUE(owner.ends.first().items.isEmpty());
    // The cancelled import names its own four files, while the other still delivers all of its
    // four items. The loader's queue must therefore be cleared by requester and not as a whole.
    EXPECT_EQ(owner.ends.first().cancelled, mine);
    EXPECT_EQ(otherOwner.ends.first().items.size(), 4);
    // Files that were cancelled are not failures, so no message about failed files may appear.
    EXPECT_TRUE(presenter->messages.isEmpty());
}

TEST_F(MediaLoaderCtrTest, DamagedVOBIsRepairedBeforeItLoads)
{
    // A VOB without its IFO file is repaired into the repair folder; the copy is loaded.
    const QString vob = tree.touch(QStringLiteral("rescued/VIDEO_TS/VTS_01_1.VOB"), "damaged");
    // A repairer that finishes inside startRepair: it writes the copy and makes both callbacks
    // before it returns. The controller must cope with a repair that is already over when the
    // start call comes back.
    struct NamedRepair : VOBRepairer
    {
        QString dst;
        CallBack callBack;
        void setCallBack(CallBack c) override { callBack = std::move(c); }
        bool startRepair() override
        {
            QFile out(dst);
            if (out.open(QIODevice::WriteOnly))
                out.write("repaired");
            // Closed before the callbacks, so the content is written out by the time the
            // controller hears of the repair and can go on to load the copy.
            out.close();
            callBack(0, 100);
            callBack(1, 100);
            return true;
        }
        void stopRepair() override { }
    };
    ctr.vobRepair().setRepairerFactory([](const QString &, const QString &dst) {
        auto repair = std::make_unique<NamedRepair>();
        repair->dst = dst;
        return repair;
    });
    // The place of the copy is known before the repair runs, so the loader can be given its items
    // in advance. The damaged file gets none, so loading it instead would bring no item.
    const QString copy = ctr.vobRepair().copyPath(vob);
    loader.setItems(copy, {itemOf(copy, 2.0)});
    ASSERT_TRUE(run(0, {vob}));
    // The repair's sheet comes before anything loads (a slow look at the paths may show the loading
    // sheet ahead of it).
    const QStringList events = presenter->events;
    ASSERT_FALSE(events.isEmpty());
    const qsizetype repair = events.indexOf(QStringLiteral("repair:Repairing damaged VOB files..."));
    EXPECT_GE(repair, 0);
    // The search starts at index 1 to pass over a loading sheet shown ahead of the repair. Events
    // load, repair, load compare 1 with 2; repair, load compare 0 with 1. If no loading sheet
    // follows, indexOf gives -1 and the check fails.
    EXPECT_LT(repair, events.indexOf(QStringLiteral("load:Loading file..."), 1)) << events.join(u'|').toStdString();
    ASSERT_EQ(loader.requests.size(), 1);
    EXPECT_EQ(loader.requests.first().files, QVariantList {copy});
    EXPECT_EQ(owner.ends.first().items.size(), 1);
    EXPECT_TRUE(copy.startsWith(tree.path(QStringLiteral("repair")) + QLatin1Char('/')));
}

TEST(MediaLoaderCtrSources, TheSourceOfAnImportIsToldByItsFirstPath)
{
    ImportLoaderSupport::SourceTree tree;
    const QString folder = tree.path(QStringLiteral("clips"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = tree.touch(QStringLiteral("a.mp4"));
    // The rows show which fact wins. A folder before a file gives 1 where the file alone gives 0,
    // the browser flag turns that same file into 7, and a path inside a listed disc gives 4. No
    // paths at all give 0.
    const struct
    {
        QStringList paths;
        bool browser;
        QStringList discs;
        int expected;
    } cases[] = {
        {{file}, false, {}, 0},
        {{folder, file}, false, {}, 1},
        {{QStringLiteral("/media/u/DISC/VIDEO_TS/VTS_01_1.VOB")}, false, {QStringLiteral("/media/u/DISC")}, 4},
        {{QStringLiteral("/x/Movie.ISO")}, false, {}, 8},
        {{QStringLiteral("/x/VIDEO_TS.IFO")}, false, {}, 6},
        {{file}, true, {}, 7},
        {{}, false, {}, 0},
    };
    // The paths under /media and /x are judged by their text and the given disc list, with no file
    // made for them. The upper-case ending in Movie.ISO shows that letter case does not matter.
    for (const auto &c : cases)
        EXPECT_EQ(MediaLoaderCtr::loadSourceOf(c.paths, c.browser, c.discs), c.expected)
            << c.paths.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(MediaLoaderCtr::loadModuleOf(10), 1);
    EXPECT_EQ(MediaLoaderCtr::loadModuleOf(1), 0);
}

TEST(MediaLoaderDragTest, DropsAreAcceptedByWhatTheImportTakes)
{
    SourceTree tree;
    const QString mp4 = tree.touch(QStringLiteral("a.mp4"));
    const QString mp3 = tree.touch(QStringLiteral("b.mp3"));
    const QString iso = tree.touch(QStringLiteral("c.iso"));
    const QString disc = tree.dvdFolder(QStringLiteral("disc"));
    // Despite its name this folder holds a text file, so it stands for a folder with nothing to
    // import rather than one with no entries.
    const QString empty = tree.folder(QStringLiteral("empty"));
    tree.touch(QStringLiteral("empty/readme.txt"));
    const QString audioOnly = tree.folder(QStringLiteral("audio"));
    tree.touch(QStringLiteral("audio/x.mp3"));
    const QString camera = tree.folder(QStringLiteral("cam"));
    tree.touch(QStringLiteral("cam/AVCHD/BDMV/STREAM/00000.MTS"));
    struct Case
    {
        const char *name;
        int type;
        QStringList paths;
        bool accepted;
    };
    // This test answers while a drag is still in the air and can differ from the import itself. A
    // DVD folder with a file is refused here though runSheet loads both, and type 15 accepts a DVD
    // folder here while runSheet refuses that type. Type 1 takes its files from a panel, so it
    // refuses drags.
    const QList<Case> cases = {
        {"a media file", 0, {mp4}, true},
        {"audio on a burn list", 11, {mp3}, false},
        {"a disc image", 0, {iso}, true},
        {"a disc image on a burn list", 11, {iso}, false},
        {"a DVD folder alone", 0, {disc}, true},
        {"a DVD folder with a file", 0, {disc, mp4}, false},
        {"a folder without media decides, even before a good path", 0, {empty, mp4}, false},
        {"a folder with audio", 0, {audioOnly}, true},
        {"a folder with audio on a burn list", 11, {audioOnly}, false},
        {"a camcorder folder", 0, {camera}, true},
        {"nothing", 0, {}, false},
        {"disc path: a DVD folder", 15, {disc}, true},
        {"disc path: a media file", 15, {mp4}, false},
        {"one item: a media file", 6, {mp4}, true},
        {"one item: two files", 6, {mp4, mp3}, false},
        {"other types refuse", 1, {mp4}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MediaLoaderCtr::isShouldAcceptDragWithType(c.type, c.paths), c.accepted) << c.name;
}

} // namespace

namespace {

// The real loader on a generated disc: the main title alone, or every title long enough.
TEST(MediaLoaderCtrWithTheRealLoader, GeneratedDVDKeepsItsMainTitle)
{
    // No loader is set on the controllers below, so they use their own. The disc is a generated
    // one with known title lengths, and the tree supplies no files here.
    SourceTree tree;
    const QString disc = QString::fromStdString(TestMedia::path(TestMedia::Kind::DvdFolder));
    UserDefaults::standard().setObject(QStringLiteral("ShowLoadDVDPreferencesWindow"), false);
    struct Case
    {
        int exportContent;
        QList<int> titleLengths; // whole seconds, in order
    };
    // Both settings give the same list on this disc: the 4 s title is the main one, and it is also
    // the only one long enough when all titles are wanted.
    for (const Case &c : {Case {0, {4}}, Case {1, {4}}}) {
        UserDefaults::standard().setObject(QStringLiteral("ConvertExportContent"), c.exportContent);
        // A new controller and owner for each setting, so no clearing is needed between the two
        // runs.
        MediaLoaderCtr ctr;
        RecordingOwner owner;
        ctr.setDelegate(&owner);
        ctr.setDiscInfoRunner([](const QString &, std::function<void(const QString &)> done) { done({}); });
        ctr.runSheet(0, {disc});
        // Reading a real disc takes far longer than the fake loader's answers, hence the limit of
        // two minutes.
        ASSERT_TRUE(waitFor([&] { return !owner.ends.isEmpty(); }, 120000));
        QList<int> lengths;
        for (const auto &item : owner.ends.first().items) {
            EXPECT_TRUE(item->isDVDTitle());
            // Rounded because a real title is seldom exactly a whole number of seconds long.
            lengths << qRound(item->length());
        }
        // The 2 s title is below the 3 s a DVD title needs either way.
        EXPECT_EQ(lengths, c.titleLengths) << c.exportContent;
    }
}

} // namespace
