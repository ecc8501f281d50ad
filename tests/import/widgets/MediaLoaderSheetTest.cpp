// The import on screen (offscreen platform): the open panel and the progress sheet over the window the
// import belongs to, Cancel, and the messages.
#include "MediaLoaderSheetPresenter.h"

#include "ImportLoaderSupport.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "MGProgressIndicator.h"
#include "MediaLoaderCtr.h"
#include "MediaLoaderSheet.h"

#include <QAccessible>
#include <QFileDialog>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace ImportLoaderSupport;

// Each test drives the real controller and presenter over a visible window, while a fake loader
// supplies the items and a recording owner collects what the controller reports.
class MediaLoaderSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(800, 500);
        window.show();
        auto made = std::make_unique<MediaLoaderSheetPresenter>(&window);
        // The raw pointer is taken before the move, which empties the unique_ptr. From then on the
        // controller owns the presenter, and the tests only borrow it.
        presenter = made.get();
        ctr.setPresenter(std::move(made));
        ctr.setMediaLoader(&loader);
        ctr.setDelegate(&owner);
        // Calls done at once with an empty text, so that no test waits for disc information.
        ctr.setDiscInfoRunner([](const QString &, std::function<void(const QString &)> done) { done({}); });
    }

    SourceTree tree;
    QWidget window;
    FakeMediaLoader loader;
    RecordingOwner owner;
    MediaLoaderSheetPresenter *presenter = nullptr;
    // Declared last and therefore destroyed first, while the window, loader and owner it was given
    // pointers to still exist.
    MediaLoaderCtr ctr;
};

TEST_F(MediaLoaderSheetTest, SheetShowsItsTextsAndItsCancelAsks)
{
    int cancels = 0;
    // This action only counts. Nothing here ends the sheet in answer to it, so the test can see
    // whether the sheet closes by itself.
    presenter->setCancelAction([&] { ++cancels; });
    presenter->beginLoadSheet(QStringLiteral("Loading file..."));
    MediaLoaderSheet *sheet = presenter->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &window);
    EXPECT_TRUE(sheet->startLabel()->isVisible());
    EXPECT_FALSE(sheet->importLabel()->isVisible());
    EXPECT_TRUE(sheet->progressIndicator()->isAnimating());

    presenter->showFileProgress(QStringLiteral("Loading files(2/3):"), QStringLiteral("clip.mp4"));
    EXPECT_FALSE(sheet->startLabel()->isVisible());
    EXPECT_EQ(sheet->importLabel()->text(), QStringLiteral("Loading files(2/3):"));
    EXPECT_EQ(sheet->mediaLabel()->text(), QStringLiteral("clip.mp4"));

    presenter->beginRepairSheet(QStringLiteral("Repairing damaged VOB files..."));
    // Repairing reuses the same sheet but turns the indicator from a running animation into one
    // that shows a set value.
    EXPECT_FALSE(sheet->progressIndicator()->isAnimating());
    presenter->setProgressValue(50);
    EXPECT_EQ(sheet->progressIndicator()->doubleValue(), 50);

    MGHoverButton *cancel = sheet->cancelButton();
    EXPECT_EQ(cancel->accessibleName(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::keyClick(sheet, Qt::Key_Escape);
    // One from the click and one from Escape, which takes the same way as the button.
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(sheet->isVisible()) << "the import closes the sheet, not the key";

    // Ending may delete the sheet at once or only hide it until later. The guarded pointer allows
    // both, where a plain one could dangle.
    QPointer<MediaLoaderSheet> ended = sheet;
    presenter->endSheet();
    EXPECT_TRUE(!ended || !ended->isVisible());
    EXPECT_EQ(presenter->sheet(), nullptr);
}

TEST_F(MediaLoaderSheetTest, CancelOnTheSheetEndsTheImportWithTheFilesNotLoaded)
{
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << tree.touch(QStringLiteral("f%1.mp4").arg(i));
        loader.setItems(files.last(), {itemOf(files.last(), 2)});
    }
    // The user presses Cancel as soon as the sheet shows.
    struct PressingOwner : RecordingOwner
    {
        MediaLoaderSheetPresenter *presenter = nullptr;
        bool sheetShown = false;
        void mediaLoaderDidStartLoad(MediaImportFrontEnd &loader, const QStringList &paths) override
        {
            // The base class records the start first, so the record is in place before the click
            // cancels the import.
            RecordingOwner::mediaLoaderDidStartLoad(loader, paths);
            // Also proves the order: the sheet must already be up when the owner hears of the
            // start. The null check covers a presenter without a sheet.
            sheetShown = presenter->sheet() && presenter->sheet()->isVisible();
            if (sheetShown)
                QTest::mouseClick(presenter->sheet()->cancelButton(), Qt::LeftButton);
        }
    } pressing;
    pressing.presenter = presenter;
    ctr.setDelegate(&pressing);
    ctr.runSheet(0, {files.at(0), files.at(1), files.at(2)});
    ASSERT_TRUE(waitFor([&] { return !pressing.ends.isEmpty(); }));
    EXPECT_TRUE(pressing.sheetShown);
    EXPECT_TRUE(pressing.ends.first().items.isEmpty());
    // The cancel comes before anything is loaded, so all three paths are reported as cancelled, in
    // the order given, and the first is no exception.
    EXPECT_EQ(pressing.ends.first().cancelled, files);
    EXPECT_EQ(presenter->sheet(), nullptr);
}

TEST_F(MediaLoaderSheetTest, OpenPanelLoadsTheChosenFilesOrEndsEmpty)
{
    const QString clip = tree.touch(QStringLiteral("panel/clip.mp4"));
    // The file must exist on disk for the panel to choose it; this entry gives the fake loader the
    // item to return for that path.
    loader.setItems(clip, {itemOf(clip, 2)});

    // With no paths given, this request opens the panel instead of loading.
    ctr.runSheet(1, {});
    QFileDialog *panel = presenter->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Load"));
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
    panel->reject();
    // Dismissing the panel still ends the import, with no items and without a request to the
    // loader. Ends pile up over both runs, so the second wait looks for two.
    ASSERT_TRUE(waitFor([&] { return owner.ends.size() == 1; }));
    EXPECT_TRUE(owner.ends.first().items.isEmpty());
    EXPECT_TRUE(loader.requests.isEmpty());

    ctr.runSheet(1, {});
    panel = presenter->panel();
    ASSERT_NE(panel, nullptr);
    panel->setDirectory(QFileInfo(clip).path());
    panel->selectFile(clip);
    // QFileDialog makes accept protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(panel, "accept");
    ASSERT_TRUE(waitFor([&] { return owner.ends.size() == 2; }));
    ASSERT_EQ(owner.ends.last().items.size(), 1);
    EXPECT_EQ(owner.ends.last().items.first()->mediaPath(), clip);
}

TEST_F(MediaLoaderSheetTest, MessagesAreSheetsOverTheWindowAndTheDiscChoiceRunsFirst)
{
    const QString plain = tree.folder(QStringLiteral("plain"));
    ctr.runSheet(9, {plain});
    ASSERT_TRUE(waitFor([&] {
        const QPointer<MGMessageBox> box = MGMessageBox::lastOpened();
        return box && box->isVisible();
    }));
    // Fetched again because the pointer in the wait's lambda is local to it.
    const QPointer<MGMessageBox> box = MGMessageBox::lastOpened();
    EXPECT_TRUE(box->isSheet());
    EXPECT_EQ(box->messageLabel()->text(), QStringLiteral("Please select a standard DVD folder"));
    box->reject();

    QStringList asked;
    // Stands in for the disc choice dialog. It notes the path and calls done at once, which lets
    // the import go on to the loader.
    presenter->setDVDChoiceRunner([&](QWidget *parent, const QString &path, std::function<void()> done) {
        EXPECT_EQ(parent, &window);
        asked << path;
        done();
    });
    const QString disc = tree.dvdFolder(QStringLiteral("disc"));
    // Drops any end left by the plain folder, so that the wait below can only be met by the disc.
    owner.ends.clear();
    ctr.runSheet(0, {disc});
    ASSERT_TRUE(waitFor([&] { return !owner.ends.isEmpty(); }));
    EXPECT_EQ(asked, QStringList {disc});
    // The requests were not cleared, so a count of one also shows that the plain folder never
    // reached the loader.
    ASSERT_EQ(loader.requests.size(), 1);
    EXPECT_TRUE(loader.requests.first().isDVD);
}

// An assistive tool finds the open dialog among the application's windows by its role and name. The
// progress sheet is named by what it does; once it ended it is gone from those windows, so the message
// that follows it is the one dialog there, under its own words.
TEST_F(MediaLoaderSheetTest, AnEndedSheetLeavesNoDialogForAssistiveToolsToFind)
{
    // Walks the children of the application's accessible object and keeps only dialogs, which
    // leaves out the fixture's plain window. Without an accessible object the list is empty.
    const auto dialogNames = [] {
        QStringList names;
        QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
        for (int i = 0; app && i < app->childCount(); ++i) {
            QAccessibleInterface *window = app->child(i);
            if (window && window->role() == QAccessible::Dialog)
                names << window->text(QAccessible::Name);
        }
        return names;
    };
    presenter->beginLoadSheet(QStringLiteral("Loading file..."));
    EXPECT_EQ(dialogNames(), QStringList {QStringLiteral("Loading file...")});
    presenter->beginRepairSheet(QStringLiteral("Repairing damaged VOB files..."));
    // A single name shows that the sheet was renamed and no second dialog opened beside it.
    EXPECT_EQ(dialogNames(), QStringList {QStringLiteral("Repairing damaged VOB files...")});
    presenter->endSheet();
    // Objects given to deleteLater normally go when the event loop runs; this deletes them now, so
    // the check does not depend on timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialogNames().isEmpty());

    presenter->showMessage({QStringLiteral("3 files failed to load!"), {}, {}, {}, QStringLiteral("OK"), {}});
    EXPECT_EQ(dialogNames(), QStringList {QStringLiteral("3 files failed to load!")});
}

} // namespace
