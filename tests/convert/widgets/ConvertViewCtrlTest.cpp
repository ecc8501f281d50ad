// The convert page on the offscreen platform: its tabs and badge, the bottom bar's switches and output
// folder, the add and disc menus, and whole runs with the real engine driven from its buttons.

#include "AccessibleMenuItems.h"
#include "ConvertViewCtrl.h"

#include "Localizer.h"

#include "CMMenu.h"
#include "CMMenuItem.h"
#include "CommonFunUI.h"
#include "ConvertPageSettings.h"
#include "ConvertTestSupport.h"
#include "ConverteredViewCtrl.h"
#include "ConvertingViewCtrl.h"
#include "IM_MediaItemExtended.h"
#include "MGHoverButton.h"
#include "MGPopupButton.h"
#include "MGPullDownButton.h"
#include "TempHome.h"
#include "tagEncodeParamEx.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace ConvertTestSupport;

namespace {

class ConvertPage : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        ASSERT_TRUE(out.isValid());
        // Settings come before makePage(): the output folder test expects the menu to show this
        // folder's name as soon as the page is up.
        CommonFunUI::setDir(out.path(), QStringLiteral("convertedPath"));
        UserDefaults::standard().setObject(QStringLiteral("ConvertTaskNumber"), 3);
        page = makePage();
    }
    // Runs even when SetUp stopped at its assertion, in which case page is still null and the
    // reset does nothing.
    void TearDown() override
    {
        // The page goes first because it was given a pointer to dialogs and callbacks that use
        // this fixture, and the base fixture must not be taken down under a living page.
        page.reset();
        ConvertFixture::TearDown();
    }

    // Gives a new page wired to the fixture's scripted answers. A test that replaces its page
    // calls this again, so the counters and answers carry over from one page to the next.
    std::unique_ptr<ConvertViewCtrl> makePage()
    {
        auto made = std::make_unique<ConvertViewCtrl>();
        made->setDialogs(&dialogs);
        // Counts the call, then answers with explainAnswer as it stands at that moment: 0 leaves
        // high speed off, 1 switches it on.
        made->setHighSpeedExplainer([this](QWidget *) {
            ++explained;
            return explainAnswer;
        });
        // Answers at once, inside the call, with whatever chosenFolder holds then. An empty string
        // plays the part of a cancelled panel.
        made->setFolderChooser([this](QWidget *, std::function<void(const QString &)> done) { done(chosenFolder); });
        made->resize(1000, 600);
        // A child widget counts as visible once its window is shown, and click() and many checks
        // depend on isVisible().
        made->show();
        return made;
    }

    // Searches the page's whole widget tree and gives the first match, or nullptr. T narrows the
    // search as well as the name, which matters where two widgets share a name, as "Add Files"
    // does; subclasses of T match too.
    template<typename T> T *child(const QString &accessibleName) const
    {
        for (T *widget : page->findChildren<T *>()) {
            if (widget->accessibleName() == accessibleName)
                return widget;
        }
        return nullptr;
    }
    // Presses a button as a user could, so it must exist, be shown and be enabled. A failed
    // assertion here leaves this helper, not the calling test.
    void click(const QString &accessibleName) const
    {
        QAbstractButton *button = child<QAbstractButton>(accessibleName);
        ASSERT_NE(button, nullptr) << accessibleName.toStdString();
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << accessibleName.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Generated files handed to the page as another page would, loaded when it is shown.
    void addClips(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names)
            paths << clip(1.0, name);
        // Handing over the paths is not enough: startShowView() must follow for them to be loaded.
        page->addFilesFromOtherModel(paths);
        page->startShowView();
        // Compares the total number of rows with the names given, so the conversion list must be
        // empty before the call. With two rows already there, adding two more would give 4, never
        // 2, and the wait would run out.
        ASSERT_TRUE(waitFor([&] { return page->convertingList().getMediaNodeArray().size() == names.size(); }, 30000));
        // A quicker setting than the 0 that the cancel test puts in its place, to keep whole runs
        // short.
        for (const auto &row : page->convertingList().getMediaNodeArray())
            row->mediaItem()->encodeParam()->VideoParam.VideoEncodeSpeed = 3;
    }
    // Names of the files directly in the output folder, without subfolders. Hidden files are
    // included so that a leftover under a dot name is counted as well, which the cancel test
    // needs.
    QStringList outputs() const
    {
        QStringList files;
        QDirIterator it(out.path(), QDir::Files | QDir::Hidden);
        while (it.hasNext())
            files << QFileInfo(it.next()).fileName();
        // The iterator promises no order; sorting gives callers a stable list.
        files.sort();
        return files;
    }
    // A run is over when the list has stopped converting and the page has no task left; both must
    // hold in the same poll. Gives false after two minutes.
    bool waitForRunEnd() const
    {
        return waitFor([&] { return !page->convertingList().isConvertAllRuning() && !page->isHasTask(); }, 120000);
    }

    QTemporaryDir out;
    ScriptedDialogs dialogs;
    std::unique_ptr<ConvertViewCtrl> page;
    // How often the high speed explanation was asked for.
    int explained = 0;
    int explainAnswer = 0;
    QString chosenFolder;
};

// Files brought from a phone arrive as loaded items without a picture: their rows get one, as the
// rows of a camcorder's clips do.
TEST_F(ConvertPage, RowsAddedFromADeviceGetThumbnails)
{
    const QString copied = clip(1.0, QStringLiteral("copied-from-phone.mp4"));
    page->addMediaItemFormDevice({fakeItem(copied)});
    ASSERT_EQ(page->convertingList().getMediaNodeArray().size(), 1);
    const auto row = page->convertingList().getMediaNodeArray().first();
    // The row exists as soon as the item is added, but its picture is made later, so the path is
    // waited for.
    ASSERT_TRUE(waitFor([&] { return !row->thunmbnailPath().isEmpty(); }, 30000));
    // Loading the file proves that the path leads to a readable picture and is not just a name.
    EXPECT_FALSE(QImage(row->thunmbnailPath()).isNull());
}

TEST_F(ConvertPage, ConvertAllFinishesRowsIntoTheConvertedListThatSurvivesARestart)
{
    addClips({QStringLiteral("page-a.mp4"), QStringLiteral("page-b.mp4"), QStringLiteral("page-c.mp4")});
    click(QStringLiteral("Convert All"));
    // While the run goes, the bar offers Cancel All instead and adding is locked.
    ASSERT_TRUE(waitFor([&] { return child<QAbstractButton>(QStringLiteral("Cancel All"))->isVisible(); }, 10000));
    EXPECT_FALSE(child<QAbstractButton>(QStringLiteral("Convert All"))->isVisible());
    // The bar's button (the empty list's own "Add Files" button is gone with the rows).
    EXPECT_FALSE(child<MGPopupButton>(QStringLiteral("Add Files"))->isEnabled());
    ASSERT_TRUE(waitForRunEnd());

    // The buttons may change back a little after the run ends, hence another wait.
    EXPECT_TRUE(waitFor([&] { return child<QAbstractButton>(QStringLiteral("Convert All"))->isVisible(); }, 5000));
    EXPECT_EQ(outputs().size(), 3) << outputs().join(QLatin1Char(' ')).toStdString();
    // Each finished file is probed before it shows in the Converted list.
    EXPECT_TRUE(waitFor([&] { return page->convertedList().mediaItemArray().size() == 3; }, 30000));
    // Finished while the conversion list was shown: the Converted tab says so until it is opened.
    EXPECT_TRUE(page->convertedBadgeShown());
    click(QStringLiteral("Converted"));
    EXPECT_TRUE(page->isShowingConverted());
    EXPECT_FALSE(page->convertedBadgeShown());

    // The old page is destroyed before the new one is built, as in a restart. Assigning makePage()
    // directly would have both alive at once, and the entries must come back from what was saved.
    page.reset();
    page = makePage();
    EXPECT_TRUE(waitFor([&] { return page->convertedList().mediaItemArray().size() == 3; }, 10000));
}

TEST_F(ConvertPage, MergeModeGivesOneFile)
{
    addClips({QStringLiteral("merge-a.mp4"), QStringLiteral("merge-b.mp4")});
    click(QStringLiteral("Merge All Videos:"));
    EXPECT_TRUE(ConvertPageSettings::mergeMode());
    EXPECT_TRUE(page->convertingList().blMegerVideo());
    click(QStringLiteral("Convert All"));
    ASSERT_TRUE(waitForRunEnd());
    const QStringList files = outputs();
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    // Two clips of length 1.0 must add up to 2.0. The tolerance accepts about 1.7 to 2.3, so a
    // file holding just one of them fails.
    EXPECT_NEAR(probedDuration(out.filePath(files.first())), 2.0, 0.3);
}

TEST_F(ConvertPage, CancelAllAsksAndOnlyTheCancelAnswerStopsEverythingWithoutPartialFiles)
{
    addClips({QStringLiteral("cancel-a.mp4"), QStringLiteral("cancel-b.mp4")});
    for (const auto &row : page->convertingList().getMediaNodeArray())
        row->mediaItem()->encodeParam()->VideoParam.VideoEncodeSpeed = 0; // slowest: still running when asked
    click(QStringLiteral("Convert All"));
    ASSERT_TRUE(waitFor([&] { return child<QAbstractButton>(QStringLiteral("Cancel All"))->isVisible(); }, 10000));

    // Answer 2 declines: the question was asked once, the task goes on and the button stays
    // enabled for another try.
    dialogs.questionAnswers = {2};
    click(QStringLiteral("Cancel All"));
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(page->isHasTask());
    EXPECT_TRUE(child<QAbstractButton>(QStringLiteral("Cancel All"))->isEnabled());

    // Answer 1 confirms. The run must then end with nothing in the output folder, hidden files
    // included, and nothing in the converted list.
    dialogs.questionAnswers = {1};
    click(QStringLiteral("Cancel All"));
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_TRUE(outputs().isEmpty()) << outputs().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(page->convertedList().mediaItemArray().isEmpty());
    EXPECT_TRUE(waitFor([&] { return child<QAbstractButton>(QStringLiteral("Convert All"))->isVisible(); }, 5000));
}

TEST_F(ConvertPage, TheBadgeIsOnlySetWhileTheConvertedListIsHidden)
{
    page->switchDispalyContent(true);
    addClips({QStringLiteral("badge-a.mp4")});
    EXPECT_FALSE(page->isShowingConverted()) << "loading shows the conversion list";
    // Loading the clip switched the page back to the conversion list, so the converted list is
    // opened again before the run starts.
    page->switchDispalyContent(true);
    page->clickConverterAll();
    ASSERT_TRUE(waitForRunEnd());
    // The entry must have arrived before the badge is checked, or an unset badge would prove
    // nothing.
    EXPECT_TRUE(waitFor([&] { return page->convertedList().mediaItemArray().size() == 1; }, 30000));
    EXPECT_FALSE(page->convertedBadgeShown());
}

TEST_F(ConvertPage, OutputFolderMenuFollowsTheChoice)
{
    MGPullDownButton &button = page->outputButton();
    // Chooses an item as a click in the menu does, and lets the page bring the menu up to date.
    const auto choose = [&](int tag) {
        button.cmmenu()->itemWithTag(tag)->performAction();
        QTest::qWait(20);
    };
    // This tag marks the item of the folder in use, whichever folder that is; its title is the
    // last part of the folder's path.
    EXPECT_EQ(button.selectedTag(), ConvertPageSettings::DefaultFolderItem);
    EXPECT_EQ(button.titleOfSelectedItem(), QFileInfo(out.path()).fileName());
    EXPECT_TRUE(child<QAbstractButton>(QStringLiteral("Open output folder"))->isVisible());

    choose(ConvertPageSettings::SameAsSourceItem);
    EXPECT_TRUE(ConvertPageSettings::sameAsSource());
    EXPECT_EQ(button.selectedTag(), ConvertPageSettings::SameAsSourceItem);
    EXPECT_FALSE(child<QAbstractButton>(QStringLiteral("Open output folder"))->isVisible());

    // "Other..." with a folder that cannot take outputs: warned, and nothing changes.
    chosenFolder = out.filePath(QStringLiteral("missing/below"));
    choose(ConvertPageSettings::OtherFolderItem);
    ASSERT_EQ(dialogs.warnings.size(), 1);
    EXPECT_TRUE(dialogs.warnings.first().contains(Localizer::string(
        QStringLiteral("No write privilege for the target directory, please specify a new directory."))));
    EXPECT_TRUE(ConvertPageSettings::sameAsSource());
    EXPECT_EQ(button.selectedTag(), ConvertPageSettings::SameAsSourceItem);

    // A usable folder is remembered and outputs stop going beside their sources.
    QTemporaryDir other;
    chosenFolder = other.path();
    choose(ConvertPageSettings::OtherFolderItem);
    EXPECT_FALSE(ConvertPageSettings::sameAsSource());
    EXPECT_EQ(ConvertPageSettings::outputFolder(), other.path());
    EXPECT_EQ(button.titleOfSelectedItem(), QFileInfo(other.path()).fileName());

    // Cancelling the panel keeps the choice.
    chosenFolder.clear();
    choose(ConvertPageSettings::OtherFolderItem);
    // The click was on "Other...", yet the mark returns to the folder in use: that item is a
    // command and does not stay selected.
    EXPECT_EQ(button.selectedTag(), ConvertPageSettings::DefaultFolderItem);
    EXPECT_EQ(ConvertPageSettings::outputFolder(), other.path());

    // The default folder stays in the menu beside the chosen one, and takes the outputs back.
    const auto titles = [&] {
        QStringList list;
        for (CMMenuItem *item : button.cmmenu()->itemArray())
            list << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
        return list;
    };
    const QString converted = QFileInfo(Extended::defaultConvertedFolder()).fileName();
    EXPECT_EQ(converted, QStringLiteral("Converted"));
    EXPECT_EQ(titles(),
              (QStringList {QStringLiteral("Same As Source Folder"), QStringLiteral("-"), converted,
                            QFileInfo(other.path()).fileName(), QStringLiteral("-"), QStringLiteral("Other...")}));
    // With the default folder in use there is no separate chosen folder to list, so the menu
    // shrinks from six entries to five and the mark moves to the remaining folder item.
    choose(ConvertPageSettings::ConvertedFolderItem);
    EXPECT_FALSE(ConvertPageSettings::sameAsSource());
    EXPECT_EQ(ConvertPageSettings::outputFolder(), Extended::defaultConvertedFolder());
    EXPECT_EQ(button.selectedTag(), ConvertPageSettings::DefaultFolderItem);
    EXPECT_EQ(button.titleOfSelectedItem(), converted);
    EXPECT_EQ(titles(),
              (QStringList {QStringLiteral("Same As Source Folder"), QStringLiteral("-"), converted,
                            QStringLiteral("-"), QStringLiteral("Other...")}));
}

TEST_F(ConvertPage, HighSpeedIsExplainedBeforeItIsSwitchedOnButNotOff)
{
    click(QStringLiteral("High Speed Conversion"));
    EXPECT_EQ(explained, 1);
    EXPECT_FALSE(ConvertPageSettings::highSpeed()) << "closed without turning it on";

    explainAnswer = 1;
    click(QStringLiteral("High Speed Conversion"));
    EXPECT_EQ(explained, 2);
    EXPECT_TRUE(ConvertPageSettings::highSpeed());

    // Switching off asks nothing, so the count stays at 2 although explainAnswer is still 1.
    click(QStringLiteral("High Speed Conversion"));
    EXPECT_EQ(explained, 2);
    EXPECT_FALSE(ConvertPageSettings::highSpeed());
}

TEST_F(ConvertPage, MenusHoldTheirItemsInOrder)
{
    const auto titles = [](CMMenu &menu) {
        QStringList list;
        for (CMMenuItem *item : menu.itemArray())
            list << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
        return list;
    };
    EXPECT_EQ(titles(page->loadFileMenu()),
              QStringList({QStringLiteral("Add Files"), QStringLiteral("Add Folder"), QStringLiteral("-"),
                           QStringLiteral("Add from Device"), QStringLiteral("Add from Camcorder")}));
    EXPECT_EQ(titles(page->loadDVDMenu()),
              QStringList({QStringLiteral("Load DVD Folder"), QStringLiteral("Load ISO Files"),
                           QStringLiteral("Load IFO Files")}));
    // A disc's path is shown by its last part, so "/media/u/HOLIDAY" gives "HOLIDAY", with a
    // separator that is absent when no disc is listed.
    page->setDiscList([] { return QStringList {QStringLiteral("/media/u/HOLIDAY")}; });
    EXPECT_EQ(titles(page->loadDVDMenu()),
              QStringList({QStringLiteral("HOLIDAY"), QStringLiteral("-"), QStringLiteral("Load DVD Folder"),
                           QStringLiteral("Load ISO Files"), QStringLiteral("Load IFO Files")}));

    int deviceRequests = 0;
    // The handler counts into a local variable by reference, so that variable must outlive the
    // observer.
    const ObserverToken token
        = NotificationCenter::defaultCenter().addObserver(QStringLiteral("AddMediaItemFromMobileDevicesNotification"),
                                                          nullptr, [&](const Notification &) { ++deviceRequests; });
    page->loadFileMenu().itemWithTitle(QStringLiteral("Add from Device"))->performAction();
    // Checked without waiting: the notification has to be sent within performAction().
    EXPECT_EQ(deviceRequests, 1);
    EXPECT_EQ(page->convertingList().strLoadType(), QStringLiteral("Device"));
}

// The add menu opens as a pop-up window, which assistive tools do not list: its rows are found under
// the Add Files button, by role and name, and pressing one runs it.
TEST_F(ConvertPage, TheAddMenuRowsAreFoundUnderTheAddButtonAndPressed)
{
    MGPopupButton *add = child<MGPopupButton>(QStringLiteral("Add Files"));
    ASSERT_NE(add, nullptr);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(add);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->state().hasPopup);
    QStringList rows;
    for (QAccessibleInterface *row : accessibleMenuItems(face))
        rows << row->text(QAccessible::Name);
    QAccessibleInterface *device = accessibleMenuItem(face, QStringLiteral("Add from Device"));
    // Four rows against the menu's five entries: the separator is not offered to assistive tools.
    EXPECT_EQ(rows,
              QStringList({QStringLiteral("Add Files"), QStringLiteral("Add Folder"), QStringLiteral("Add from Device"),
                           QStringLiteral("Add from Camcorder")}));
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->actionInterface(), nullptr);
    ASSERT_TRUE(device->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    int deviceRequests = 0;
    const ObserverToken token
        = NotificationCenter::defaultCenter().addObserver(QStringLiteral("AddMediaItemFromMobileDevicesNotification"),
                                                          nullptr, [&](const Notification &) { ++deviceRequests; });
    device->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Unlike performAction(), an accessible press may take effect later, so its result is waited
    // for.
    EXPECT_TRUE(waitFor([&] { return deviceRequests == 1; }, 5000));
}

TEST_F(ConvertPage, AddFilesAndAddFolderAskInAPanelAndLoadWhatWasChosen)
{
    const QString source = clip(1.0, QStringLiteral("panel-a.mp4"));
    // Waits up to five seconds for a visible file panel, and gives nullptr if none turned up. The
    // last one found is taken because a panel closed earlier may still be a child of the page.
    const auto openPanel = [&]() -> QFileDialog * {
        QFileDialog *found = nullptr;
        waitFor(
            [&] {
                const QList<QFileDialog *> panels = page->findChildren<QFileDialog *>();
                found = panels.isEmpty() ? nullptr : panels.last();
                return found && found->isVisible();
            },
            5000);
        return found;
    };

    // The call returns while the panel is open, which is what lets the test go on and operate it.
    page->loadFileMenu().itemWithTitle(QStringLiteral("Add Files"))->performAction();
    QFileDialog *panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    // Disc images are media files here, and any file can be tried.
    ASSERT_EQ(panel->nameFilters().size(), 2);
    EXPECT_TRUE(panel->nameFilters().first().contains(QStringLiteral("*.iso")));
    EXPECT_EQ(panel->nameFilters().last(), QStringLiteral("All files (*)"));
    panel->reject();
    // Lets pending events run, so that a file loaded despite the rejection would have a chance to
    // appear before the list is checked.
    QTest::qWait(50);
    EXPECT_TRUE(page->convertingList().getMediaNodeArray().isEmpty());

    // Add Folder asks for a folder and loads the media in it.
    page->loadFileMenu().itemWithTitle(QStringLiteral("Add Folder"))->performAction();
    panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    const QString folder = QDir(QString::fromStdString(TempHome::path())).filePath(QStringLiteral("add-folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copied = folder + QStringLiteral("/panel-a.mp4");
    ASSERT_TRUE(QFile::copy(source, copied));
    // Opening for writing creates an empty file that is not media. The folder then holds two files
    // but must give one row.
    QFile(folder + QStringLiteral("/readme.txt")).open(QIODevice::WriteOnly);
    // The panel is placed in the parent so that the folder itself can be selected as an entry
    // there.
    panel->setDirectory(QFileInfo(folder).absolutePath());
    panel->selectFile(folder);
    // accept() is protected in QFileDialog, but as a slot it can be called by name.
    QMetaObject::invokeMethod(panel, "accept");
    ASSERT_TRUE(waitFor([&] { return page->convertingList().getMediaNodeArray().size() == 1; }, 30000));
    // The clip and its copy share a file name, so the full path is compared to show that the one
    // in the chosen folder was loaded.
    EXPECT_EQ(page->convertingList().rowAt(0)->mediaItem()->mediaPath(), copied);
}

} // namespace
