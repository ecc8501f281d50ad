/*
 * Drives the subtitle menus the way a user would, by performing their entries and by accepting or
 * rejecting the open panel, on real media copied into temporary folders. After a step the tests
 * compare what should agree: the media item's subtitle choice, the ticked entry, the button's
 * title and the number of changes reported to the delegate. A manager is given its item first,
 * since that call builds the menu the later steps act on. The encoding pop-ups are checked on
 * their own, with the stored default encoding set before their entries are built.
 */
#include "CMMenu.h"
#include "ConvertTestSupport.h"
#include "EncodingPopUpButton.h"
#include "LoadSubtitleManager.h"
#include "MGPullDownButton.h"
#include "SubtitleDefaultEncoding.h"
#include "TrackTestMedia.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

using namespace ConvertTestSupport;

// Counts the change reports. The fixture holds one listener for managers that live inside test
// bodies, so the count runs on from one manager to the next until a test sets it back to 0.
class Listener : public LoadSubtitleManagerDelegate
{
public:
    int changes = 0;
    void loadSubTitleDidChange() override { ++changes; }
};

// The menu as a list that can be compared in one step, order included, with a separator shown as
// "-". A null menu gives an empty list, so the comparison fails instead of the test crashing.
QStringList titlesOf(const CMMenu *menu)
{
    QStringList titles;
    if (!menu)
        return titles;
    for (CMMenuItem *entry : menu->itemArray())
        titles << (entry->isSeparatorItem() ? QStringLiteral("-") : entry->title());
    return titles;
}

// Joins the titles of all ticked entries, so comparing with a single title also proves that
// nothing else is ticked: two ticks would give "A|B". Unlike titlesOf, it needs a non-null menu.
QString tickedOf(const CMMenu *menu)
{
    QStringList titles;
    for (CMMenuItem *entry : menu->itemArray()) {
        if (entry->state() == CMMenuItem::OnState)
            titles << entry->title();
    }
    return titles.join(QLatin1Char('|'));
}

class SubtitleMenuTest : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
    Listener listener;
};

TEST_F(SubtitleMenuTest, EncodingPopUpNeverSelectsTheLastEntryByIndex)
{
    // The accepted range is -1 to count - 2. With 61 entries 59 is taken and 60 refused; with one
    // entry just -1 is left, and with none even -1 is refused.
    const struct
    {
        int count;
        int index;
        bool accepted;
    } cases[] = {{61, 0, true}, {61, 59, true}, {61, 60, false}, {61, -1, true}, {61, -2, false},
                 {1, -1, true}, {1, 0, false},  {0, -1, false},  {0, 0, false},  {2, 0, true}};
    for (const auto &c : cases) {
        EncodingPopUpButton button;
        for (int i = 0; i < c.count; ++i)
            button.addItem(QString::number(i), i);
        // Starts from a known entry, so a refused index can be seen to leave the selection where
        // it was.
        button.setCurrentIndex(c.count > 0 ? 0 : -1);
        const int before = button.currentIndex();
        EXPECT_EQ(button.selectItemAtIndex(c.index), c.accepted) << c.count << " " << c.index;
        EXPECT_EQ(button.currentIndex(), c.accepted ? c.index : before) << c.count << " " << c.index;
    }
}

TEST_F(SubtitleMenuTest, EncodingPopUpKeepsTheEnabledStateOfItsEntries)
{
    EncodingPopUpButton button;
    // Stored first, because current() is read on the next line to build the entries.
    SubtitleDefaultEncoding::setCurrent(2562);
    button.setEncodingEntries(SubtitleDefaultEncoding::menuEntries(SubtitleDefaultEncoding::defaultEncodingList(),
                                                                   SubtitleDefaultEncoding::current()));
    ASSERT_EQ(button.count(), 61);
    EXPECT_EQ(button.itemText(0), QStringLiteral("Automatic"));
    EXPECT_EQ(button.selectedTag(), 2562);
    auto *model = qobject_cast<QStandardItemModel *>(button.model());
    ASSERT_TRUE(model);
    // Starts at 1 because entry 0 is "Automatic", checked above. An entry's item data is its
    // encoding tag, and an unavailable encoding stays listed but disabled.
    for (int i = 1; i < button.count(); ++i) {
        const int tag = button.itemData(i).toInt();
        EXPECT_EQ(model->item(i)->isEnabled(), SubtitleDefaultEncoding::isAvailable(tag)) << tag;
    }
    EXPECT_FALSE(button.accessibleName().isEmpty());
}

// Generated media with 0, 1 and 2 embedded subtitle tracks, a file beside each source.
TEST_F(SubtitleMenuTest, MenuOfGeneratedMediaAndItsChoices)
{
    const struct
    {
        QString source;
        int embedded;
    } cases[] = {{clip(1.0), 0}, {TrackTestMedia::oneSubtitleClip(), 1}, {TrackTestMedia::twoSubtitleClip(), 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.embedded);
        // A new folder for each case, so the menu finds one subtitle file beside the movie and not
        // those of earlier cases.
        QTemporaryDir folder;
        const QString movie = TrackTestMedia::copyAs(c.source, folder.path(), QStringLiteral("Movie.mkv"));
        const QString beside = TrackTestMedia::writeSrt(folder.path(), QStringLiteral("Movie.en.srt"));
        const auto item = TrackTestMedia::probedItem(movie);
        ASSERT_TRUE(item);
        ASSERT_EQ(item->subtitleDescriptions().size(), c.embedded);
        LoadSubtitleManager manager;
        manager.setDelegate(&listener);
        MGPullDownButton button;
        manager.setSubTitleMenuWithMediaItemEx(item, &button);
        CMMenu *menu = button.cmmenu();
        ASSERT_EQ(menu, manager.currentMenu());
        EXPECT_EQ(menu->title(), QStringLiteral("Subtitle"));
        QStringList expected {QStringLiteral("No Subtitle")};
        expected << item->subtitleDescriptions();
        // The separator after the embedded tracks appears when there are some. Two tracks give
        // seven entries: "No Subtitle", both tracks, "-", the file, "-" and "Add Subtitles"; no
        // tracks give four.
        if (c.embedded > 0)
            expected << QStringLiteral("-");
        expected << QStringLiteral("Movie.en.srt") << QStringLiteral("-") << QStringLiteral("Add Subtitles");
        EXPECT_EQ(titlesOf(menu), expected);
        EXPECT_EQ(tickedOf(menu), QStringLiteral("No Subtitle"));
        EXPECT_EQ(button.title(), QStringLiteral("No Subtitle"));

        listener.changes = 0;
        if (c.embedded > 0) {
            // "No Subtitle" takes menu index 0, so menu indexes run one ahead of track indexes:
            // with two tracks, entry 2 is track 1.
            menu->itemAtIndex(c.embedded)->performAction(); // the last embedded track
            EXPECT_EQ(item->indexOfSelectedSubtitle(), c.embedded - 1);
            EXPECT_EQ(listener.changes, 1);
            EXPECT_EQ(button.title(), item->subtitleDescriptions().last());
            menu->itemAtIndex(c.embedded)->performAction();
            EXPECT_EQ(listener.changes, 1) << "the entry in force again: no change";
        }
        menu->itemWithTitle(QStringLiteral("Movie.en.srt"))->performAction();
        EXPECT_TRUE(item->useExternalSubtitle());
        EXPECT_EQ(item->externalSubtitlePath(), beside);
        // An external file replaces the embedded choice, so the track index falls back to -1.
        EXPECT_EQ(item->indexOfSelectedSubtitle(), -1);
        EXPECT_EQ(tickedOf(menu), QStringLiteral("Movie.en.srt"));
        // One report for the file, plus one for the embedded track where the case had one.
        EXPECT_EQ(listener.changes, c.embedded > 0 ? 2 : 1);

        manager.setNoSubTitleEx();
        EXPECT_FALSE(item->useExternalSubtitle());
        EXPECT_TRUE(item->isNoSubtitle());
        EXPECT_EQ(tickedOf(menu), QStringLiteral("No Subtitle"));
        manager.setDelegate(nullptr);
    }
}

TEST_F(SubtitleMenuTest, ExternalFileFromTheMenuIsReadWithTheStoredEncoding)
{
    const QString movie = TrackTestMedia::copyAs(clip(1.0), dir.path(), QStringLiteral("Clip.mp4"));
    const QString beside = TrackTestMedia::writeSrt(dir.path(), QStringLiteral("Clip.srt"));
    const struct
    {
        int stored;
        const char *name;
    } cases[] = {{-1, ""}, {2562, "KOI8-R"}, {21, ""}}; // 21: a converter this system lacks
    for (const auto &c : cases) {
        SubtitleDefaultEncoding::setCurrent(c.stored);
        const auto item = TrackTestMedia::probedItem(movie);
        LoadSubtitleManager manager;
        // No button here: the manager still builds its menu, reached through currentMenu().
        manager.setSubTitleMenuWithMediaItemEx(item, nullptr);
        manager.currentMenu()->itemWithTitle(QStringLiteral("Clip.srt"))->performAction();
        EXPECT_EQ(item->externalSubtitlePath(), beside);
        EXPECT_STREQ(item->externalSubtitle().characterEncoding, c.name) << c.stored;
    }
    // A file that vanished is ignored.
    const auto item = TrackTestMedia::probedItem(movie);
    LoadSubtitleManager manager;
    manager.setDelegate(&listener);
    manager.setSubTitleMenuWithMediaItemEx(item, nullptr);
    // Removed after the menu was built, so the entry is still there to perform and the missing
    // file has to be noticed at that moment.
    QFile::remove(beside);
    listener.changes = 0;
    manager.currentMenu()->itemWithTitle(QStringLiteral("Clip.srt"))->performAction();
    EXPECT_FALSE(item->useExternalSubtitle());
    EXPECT_EQ(listener.changes, 0);
    EXPECT_EQ(tickedOf(manager.currentMenu()), QStringLiteral("No Subtitle"));
}

TEST_F(SubtitleMenuTest, OpenPanelCancelAndTheFileAlreadyInUse)
{
    const QString movie = TrackTestMedia::copyAs(clip(1.0), dir.path(), QStringLiteral("Clip.mp4"));
    const QString beside = TrackTestMedia::writeSrt(dir.path(), QStringLiteral("Clip.srt"));
    QTemporaryDir other;
    const QString added = TrackTestMedia::writeSrt(other.path(), QStringLiteral("Added.srt"));
    const auto item = TrackTestMedia::probedItem(movie);
    LoadSubtitleManager manager;
    manager.setDelegate(&listener);
    QWidget window;
    MGPullDownButton button(&window);
    window.show();
    manager.setSubTitleMenuWithMediaItemEx(item, &button);

    // Cancel: nothing changes.
    manager.currentMenu()->itemWithTitle(QStringLiteral("Add Subtitles"))->performAction();
    // The panel is open while control is back in the test, which is what lets the test answer it.
    ASSERT_TRUE(manager.openPanel());
    manager.openPanel()->reject();
    EXPECT_FALSE(manager.openPanel());
    EXPECT_EQ(listener.changes, 0);
    EXPECT_FALSE(item->useExternalSubtitle());
    EXPECT_EQ(button.title(), QStringLiteral("No Subtitle"));
    EXPECT_EQ(tickedOf(manager.currentMenu()), QStringLiteral("No Subtitle"));

    // A new file: taken, listed, ticked, and its folder remembered.
    manager.clickLoadSubtitleEx(nullptr);
    ASSERT_TRUE(manager.openPanel());
    manager.openPanel()->setDirectory(other.path());
    manager.openPanel()->selectFile(added);
    // QFileDialog declares accept() protected, while it is public in QDialog. The call is virtual,
    // so the file dialog's own version still runs.
    static_cast<QDialog *>(manager.openPanel())->accept();
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(item->externalSubtitlePath(), added);
    EXPECT_EQ(titlesOf(manager.currentMenu()),
              QStringList({u"No Subtitle"_s, u"Clip.srt"_s, u"Added.srt"_s, u"-"_s, u"Add Subtitles"_s}));
    EXPECT_EQ(tickedOf(manager.currentMenu()), QStringLiteral("Added.srt"));
    EXPECT_EQ(button.title(), QStringLiteral("Added.srt"));
    // Compared as QDir, so a different spelling of the same folder does not fail the test.
    EXPECT_EQ(QDir(UserDefaults::standard().stringForKey(QStringLiteral("DefaultOpenSubtitlePathKey"))),
              QDir(other.path()));

    // The same file again: nothing changes and nobody is told, but the folder is remembered.
    UserDefaults::standard().setValue(QStringLiteral("DefaultOpenSubtitlePathKey"), dir.path());
    manager.clickLoadSubtitleEx(nullptr);
    ASSERT_TRUE(manager.openPanel());
    EXPECT_EQ(manager.openPanel()->directory(), QDir(dir.path()));
    manager.openPanel()->setDirectory(other.path());
    manager.openPanel()->selectFile(added);
    static_cast<QDialog *>(manager.openPanel())->accept();
    // Still the 1 from the first time the file was added.
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(QDir(UserDefaults::standard().stringForKey(QStringLiteral("DefaultOpenSubtitlePathKey"))),
              QDir(other.path()));
    manager.setDelegate(nullptr);
}

TEST_F(SubtitleMenuTest, PreferencesEncodingMenuTicksOneEntry)
{
    // Stored before the menu is built, so the tick below shows that the menu starts from the user
    // default.
    SubtitleDefaultEncoding::setCurrent(1282);
    MGPullDownButton button;
    LoadSubtitleManager::shareManager().setSubTitleEncodingsMenuForUserDefaultWithButtonEx(&button);
    CMMenu *menu = button.cmmenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->numberOfItems(), 61);
    EXPECT_EQ(menu->itemAtIndex(0)->tag(), -1);
    EXPECT_EQ(tickedOf(menu), SubtitleDefaultEncoding::displayName(1282));
    EXPECT_EQ(button.selectedTag(), 1282);
    EXPECT_EQ(menu->itemWithTag(2562)->representedObject().toString(), QStringLiteral("Cyrillic (KOI8-R)"));
    EXPECT_FALSE(menu->itemWithTag(21)->isEnabled());
    // Performing an entry moves the tick and the button's tag together, and the old entry loses
    // its tick.
    menu->itemWithTag(2562)->performAction();
    EXPECT_EQ(tickedOf(menu), QStringLiteral("Cyrillic (KOI8-R)"));
    EXPECT_EQ(button.selectedTag(), 2562);
    // The shared manager was set up with a button local to this test, so it is replaced before the
    // next test.
    LoadSubtitleManager::installSharedForTesting(nullptr);
}

} // namespace
