/*
 * Checks which rows the subtitle menu of a media item holds and how choosing one changes the item.
 * Each test that needs files writes them to a temporary folder; items are built for a path there
 * or elsewhere, and SubtitleChoice's answers are compared with the item's own subtitle fields.
 * Looking up files also fills the item's list of external subtitles, so within a test the order of
 * the steps matters, and a lookup that must go back to the folder needs a new item.
 */
#include "SubtitleChoice.h"

#include "AppPaths.h"
#include "IM_MediaItem.h"
#include "ImportTestItems.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/time.h>
#include <ctime>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

using Entry = SubtitleChoice::Entry;
using ImportTestItems::itemWithSubtitles;

class SubtitleChoiceTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without a usable
    // temporary folder.
    void SetUp() override
    {
        UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(AppPaths::configFile()));
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { UserDefaults::installStandardForTesting(nullptr); }

    // Creates the file, or empties an existing one, and returns its path in the same form the
    // tests expect to find in the item. QFile closes the file on return, so the content is written
    // out before the code under test looks at the folder.
    QString touch(const QString &name, const QByteArray &content = "1\n00:00:00,000 --> 00:00:01,000\nHi\n")
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Shows separators as "-", so that one list comparison covers the titles, their order and the
    // grouping.
    static QStringList titles(const QList<Entry> &entries)
    {
        QStringList list;
        for (const auto &e : entries)
            list << (e.kind == Entry::Separator ? QStringLiteral("-") : e.title);
        return list;
    }
    // Joins the titles of all ticked entries with "|". Comparing the result with a single title
    // therefore also proves that no second entry is ticked; with no tick it is empty.
    static QString ticked(const QList<Entry> &entries)
    {
        QStringList list;
        for (const auto &e : entries) {
            if (e.checked)
                list << e.title;
        }
        return list.join(QLatin1Char('|'));
    }

    // gtest builds a new fixture object for each test, so files from one test are not seen by
    // another.
    QTemporaryDir dir;
};

TEST_F(SubtitleChoiceTest, MenuForZeroOneAndTwoEmbeddedTracksWithFilesBeside)
{
    touch(QStringLiteral("Movie.mkv"));
    touch(QStringLiteral("Movie.en.SRT"));
    touch(QStringLiteral("Movie.ass"));
    touch(QStringLiteral("movie.srt")); // another name: not this movie's
    touch(QStringLiteral("Movie.txt")); // not a subtitle kind
    touch(QStringLiteral("Other.srt"));
    const QString movie = dir.filePath(QStringLiteral("Movie.mkv"));
    // The separator after the embedded tracks appears only when there are some: without tracks the
    // files follow "No Subtitle" directly, while one track gives two separators.
    const struct
    {
        QStringList tracks;
        QStringList menu;
    } cases[] = {
        {{}, {u"No Subtitle"_s, u"Movie.ass"_s, u"Movie.en.SRT"_s, u"-"_s, u"Add Subtitles"_s}},
        {{u"1: English - SRT"_s},
         {u"No Subtitle"_s, u"1: English - SRT"_s, u"-"_s, u"Movie.ass"_s, u"Movie.en.SRT"_s, u"-"_s,
          u"Add Subtitles"_s}},
        {{u"1: English - SRT"_s, u"2: French - SRT"_s},
         {u"No Subtitle"_s, u"1: English - SRT"_s, u"2: French - SRT"_s, u"-"_s, u"Movie.ass"_s, u"Movie.en.SRT"_s,
          u"-"_s, u"Add Subtitles"_s}},
    };
    for (const auto &c : cases) {
        // A new item for each case, because menuEntries leaves the files it found in the item and
        // a filled list is not looked up again.
        auto item = itemWithSubtitles(movie, c.tracks);
        const auto entries = SubtitleChoice::menuEntries(*item);
        EXPECT_EQ(titles(entries), c.menu) << c.tracks.size();
        EXPECT_EQ(ticked(entries), QStringLiteral("No Subtitle")) << c.tracks.size();
        // Embedded tracks are tagged in menu order after "No Subtitle" (-1).
        int tag = -1;
        // With two tracks the expected tags run -1, 0, 1. The counter moves only on these two
        // kinds of entry, so separators and file rows do not shift it.
        for (const auto &e : entries) {
            if (e.kind == Entry::NoSubtitle || e.kind == Entry::Embedded) {
                EXPECT_EQ(e.tag, tag++);
            }
            if (e.kind == Entry::External) {
                EXPECT_EQ(e.path, dir.filePath(e.title));
            }
        }
        // The files beside the source joined the item's own list, sorted without regard to case.
        EXPECT_EQ(
            item->externalSubtitlePathArray(),
            QStringList({dir.filePath(QStringLiteral("Movie.ass")), dir.filePath(QStringLiteral("Movie.en.SRT"))}));
    }
}

// Without video the menu is empty, lacking even "No Subtitle", whereas a video whose folder does
// not exist keeps the fixed entries.
TEST_F(SubtitleChoiceTest, NoMenuWithoutVideoAndNoFilesWithoutFolder)
{
    auto audioOnly = itemWithSubtitles(dir.filePath(QStringLiteral("a.m4a")), {}, false);
    EXPECT_TRUE(SubtitleChoice::menuEntries(*audioOnly).isEmpty());
    auto nowhere = itemWithSubtitles(QStringLiteral("/nonexistent/folder/Movie.mkv"), {});
    EXPECT_EQ(titles(SubtitleChoice::menuEntries(*nowhere)),
              QStringList({u"No Subtitle"_s, u"-"_s, u"Add Subtitles"_s}));
    // A list the item already has is used as it is, not re-read from the folder.
    touch(QStringLiteral("Clip.srt"));
    auto listed = itemWithSubtitles(dir.filePath(QStringLiteral("Clip.mp4")), {});
    listed->setExternalSubtitlePathArray({QStringLiteral("/elsewhere/z.srt")});
    // Clip.srt matches Clip.mp4 by name, so its absence from the result shows that the folder was
    // not consulted.
    EXPECT_EQ(SubtitleChoice::externalSubtitles(*listed), QStringList({QStringLiteral("/elsewhere/z.srt")}));
}

TEST_F(SubtitleChoiceTest, FilesBesideFollowTheFolderAfterEarlierRowsListedIt)
{
    touch(QStringLiteral("Movie.mkv"));
    const QString first = touch(QStringLiteral("Movie.srt"));
    // A folder untouched for an hour: what is known of it may be reused by the next rows.
    const timeval anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    // Must come after the files are created, since adding a file sets the folder's modification
    // time to now.
    ASSERT_EQ(::utimes(QFile::encodeName(dir.path()).constData(), anHourAgo), 0);
    const QString movie = dir.filePath(QStringLiteral("Movie.mkv"));
    EXPECT_EQ(SubtitleChoice::externalSubtitles(*itemWithSubtitles(movie, {})), QStringList({first}));
    // A second item for the same movie: its own list is empty, so the answer comes from the folder
    // or from what was kept about it.
    EXPECT_EQ(SubtitleChoice::externalSubtitles(*itemWithSubtitles(movie, {})), QStringList({first}));

    // A file put beside it later is found by the rows added after it.
    const QString second = touch(QStringLiteral("Movie.zh.ass"));
    EXPECT_EQ(SubtitleChoice::externalSubtitles(*itemWithSubtitles(movie, {})), QStringList({first, second}));
    // This may fall in the same second as the creation above, so a kept listing checked by whole
    // seconds alone could still name the removed file.
    ASSERT_TRUE(QFile::remove(first));
    EXPECT_EQ(SubtitleChoice::externalSubtitles(*itemWithSubtitles(movie, {})), QStringList({second}));
}

TEST_F(SubtitleChoiceTest, ChoicesChangeTheItemAndTheTickedEntry)
{
    const QString file = touch(QStringLiteral("Movie.en.srt"));
    auto item
        = itemWithSubtitles(dir.filePath(QStringLiteral("Movie.mkv")), {u"1: English - SRT"_s, u"2: French - SRT"_s});

    // The argument is the track's position, not its stream id: position 1 is the second track,
    // whose stream id here is 11. Both fields have to change together.
    SubtitleChoice::chooseEmbedded(*item, 1);
    EXPECT_EQ(item->indexOfSelectedSubtitle(), 1);
    EXPECT_EQ(item->mediaInfo().currentSubtitleStreamId, 11);
    EXPECT_FALSE(item->isNoSubtitle());
    EXPECT_EQ(ticked(SubtitleChoice::menuEntries(*item)), QStringLiteral("2: French - SRT"));

    // An embedded track and an external file exclude each other, so taking the file sets both the
    // track index and the stream id back to -1.
    ASSERT_TRUE(SubtitleChoice::chooseExternal(*item, file, QStringLiteral("WINDOWS-1251")));
    EXPECT_TRUE(item->useExternalSubtitle());
    EXPECT_EQ(item->externalSubtitlePath(), file);
    EXPECT_EQ(item->indexOfSelectedSubtitle(), -1);
    EXPECT_EQ(item->mediaInfo().currentSubtitleStreamId, -1);
    EXPECT_STREQ(item->externalSubtitle().characterEncoding, "WINDOWS-1251");
    EXPECT_EQ(ticked(SubtitleChoice::menuEntries(*item)), QStringLiteral("Movie.en.srt"));

    SubtitleChoice::chooseNoSubtitle(*item);
    EXPECT_FALSE(item->useExternalSubtitle());
    EXPECT_TRUE(item->externalSubtitlePath().isEmpty());
    EXPECT_EQ(item->indexOfSelectedSubtitle(), -1);
    EXPECT_TRUE(item->isNoSubtitle());
    EXPECT_EQ(ticked(SubtitleChoice::menuEntries(*item)), QStringLiteral("No Subtitle"));

    // A vanished file is not taken.
    EXPECT_FALSE(SubtitleChoice::chooseExternal(*item, dir.filePath(QStringLiteral("gone.srt")), QString()));
    // The refused file leaves the item as chooseNoSubtitle left it.
    EXPECT_FALSE(item->useExternalSubtitle());
}

TEST_F(SubtitleChoiceTest, FileFromThePanel)
{
    const QString first = touch(QStringLiteral("Movie.srt"));
    const QString second = touch(QStringLiteral("extra.srt"));
    auto item = itemWithSubtitles(dir.filePath(QStringLiteral("Movie.mkv")), {u"1: English - SRT"_s});
    // Called for its side effect of filling the item's list. extra.srt does not carry the movie's
    // name and stays out, which makes it a new file for takeFile below.
    SubtitleChoice::externalSubtitles(*item);
    ASSERT_EQ(item->externalSubtitlePathArray(), QStringList({first}));

    EXPECT_EQ(SubtitleChoice::takeFile(*item, second, QString()), SubtitleChoice::FileOutcome::Added);
    // A taken file goes to the end of the list and is not sorted in: without regard to case
    // "extra.srt" would come before "Movie.srt", yet it gets index 1.
    EXPECT_EQ(item->externalSubtitlePathArray(), QStringList({first, second}));
    EXPECT_EQ(item->externalSubtitlePathIndexInArray(), 1);
    EXPECT_EQ(item->externalSubtitlePath(), second);
    EXPECT_TRUE(item->useExternalSubtitle());

    EXPECT_EQ(SubtitleChoice::takeFile(*item, second, QString()), SubtitleChoice::FileOutcome::AlreadyInUse);

    // A listed file that is not in use becomes the one in use, path and index alike.
    EXPECT_EQ(SubtitleChoice::takeFile(*item, first, QStringLiteral("UTF-8")), SubtitleChoice::FileOutcome::Selected);
    // Selecting a listed file moves the index from 1 to 0 and adds no duplicate.
    EXPECT_EQ(item->externalSubtitlePathArray(), QStringList({first, second}));
    EXPECT_EQ(item->externalSubtitlePathIndexInArray(), 0);
    EXPECT_EQ(item->externalSubtitlePath(), first);
    EXPECT_STREQ(item->externalSubtitle().characterEncoding, "UTF-8");

    EXPECT_EQ(SubtitleChoice::takeFile(*item, dir.filePath(QStringLiteral("none.srt")), QString()),
              SubtitleChoice::FileOutcome::Refused);
    // A refused file leaves the earlier choice in use.
    EXPECT_EQ(item->externalSubtitlePath(), first);
}

TEST_F(SubtitleChoiceTest, PanelFolderIsRememberedAndFallsBackToVideos)
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    EXPECT_EQ(SubtitleChoice::openPanelFolder(), videos);
    const QString file = touch(QStringLiteral("x.srt"));
    SubtitleChoice::rememberFolderOf(file);
    // Compared as QDir objects, so a different spelling of the same folder, such as a trailing
    // slash, does not matter.
    EXPECT_EQ(QDir(SubtitleChoice::openPanelFolder()), QDir(dir.path()));
    // A remembered folder that has gone is replaced by the videos folder.
    UserDefaults::standard().setValue(QStringLiteral("DefaultOpenSubtitlePathKey"),
                                      dir.filePath(QStringLiteral("gone")));
    EXPECT_EQ(SubtitleChoice::openPanelFolder(), videos);
}

} // namespace
