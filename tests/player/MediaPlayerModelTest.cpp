/*
 * Exercises the player's helper classes directly, with no window or engine: snapshot naming, track
 * menu rows, preview sections, the file list and the VR arithmetic. The calls are mostly static
 * functions given plain values, and several tests run a small table of inputs and expected results
 * through one call. The snapshot tests also touch the disk, because a name depends on which files
 * already exist. The file list is the exception that carries state between calls, so the order of
 * its calls matters.
 */
#include "CommonFunUI.h"
#include "IM_MediaItemExtended.h"
#include "MediaPlayerCompressPreview.h"
#include "MediaPlayerFileList.h"
#include "MediaPlayerSnapshot.h"
#include "MediaPlayerTrackMenus.h"
#include "MediaPlayerVRControl.h"
#include "TrimSection.h"
#include "tagEncodeParamEx.h"

#include "FakeMediaLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates an empty file, which is enough to make a name count as taken. A failed ASSERT_TRUE
// leaves this helper, not the test that called it; the test goes on with the failure recorded.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(MediaPlayerSnapshot, NamesCountUpAndFillGaps)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    EXPECT_EQ(MediaPlayerSnapshot::getSnapshotName(folder, QStringLiteral("Clip"), QStringLiteral(".jpg")),
              folder + QStringLiteral("/Clip_00000.jpg"));
    touch(folder + QStringLiteral("/Clip_00000.jpg"));
    touch(folder + QStringLiteral("/Clip_00001.jpg"));
    EXPECT_EQ(MediaPlayerSnapshot::getSnapshotName(folder, QStringLiteral("Clip"), QStringLiteral(".jpg")),
              folder + QStringLiteral("/Clip_00002.jpg"));
    // Freeing number 0 while number 1 still exists shows that the search restarts at 0 and takes
    // the first gap, giving 00000 again rather than 00002. The folder now ends in a slash, which
    // must not be doubled in the result.
    QFile::remove(folder + QStringLiteral("/Clip_00000.jpg"));
    EXPECT_EQ(
        MediaPlayerSnapshot::getSnapshotName(folder + QLatin1Char('/'), QStringLiteral("Clip"), QStringLiteral(".jpg")),
        folder + QStringLiteral("/Clip_00000.jpg"));
    // With no base name the file is called "snapshot", so the name never starts with the
    // underscore.
    EXPECT_EQ(MediaPlayerSnapshot::getSnapshotName(folder, QString(), QStringLiteral(".jpg")),
              folder + QStringLiteral("/snapshot_00000.jpg"));
}

TEST(MediaPlayerSnapshot, EveryNameTakenGivesNoNameInsteadOfOverwriting)
{
    int asked = 0;
    // The last argument replaces the check on the disk. It calls each candidate taken, so the
    // search runs through all five-digit numbers, 00000 to 99999, and gives up with an empty name
    // after 100000 questions.
    const QString name = MediaPlayerSnapshot::getSnapshotName(QStringLiteral("/x"), QStringLiteral("Clip"),
                                                              QStringLiteral(".jpg"), [&](const QString &) {
                                                                  ++asked;
                                                                  return true;
                                                              });
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(asked, 100000);
}

TEST(MediaPlayerSnapshot, AddSlashReturn)
{
    // A slash is added where the path lacks one, an existing one is not doubled, and an empty path
    // becomes "/".
    const QList<QPair<QString, QString>> cases = {
        {QString(), QStringLiteral("/")},
        {QStringLiteral("/a"), QStringLiteral("/a/")},
        {QStringLiteral("/a/"), QStringLiteral("/a/")},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(MediaPlayerSnapshot::addSlashReturn(in), out) << in.toStdString();
}

TEST(MediaPlayerSnapshot, AMissingRememberedFolderFallsBackToTheDefaultMadeWithDefaultPermissions)
{
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("gone"));
    // Remembers a folder that was never created inside the temporary directory, so the next path
    // has to come from the default folder.
    ASSERT_TRUE(CommonFunUI::setDir(gone, MediaPlayerSnapshot::snapFolderKey()));
    // The base name is the video's file name without folder and extension. The call also leaves
    // the default folder in place, as the isDir check below needs. Number 00000 is expected, so
    // that folder must hold no Clip_00000.jpg yet.
    const QString path = MediaPlayerSnapshot::nextSnapshotPath(QStringLiteral("/videos/Clip.mp4"));
    const QString folder = MediaPlayerSnapshot::defaultFolder();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Pelliqo Vantiqa")));
    EXPECT_EQ(path, folder + QStringLiteral("/Clip_00000.jpg"));
    ASSERT_TRUE(QFileInfo(folder).isDir());
    // Not opened up to every user of the machine.
    EXPECT_FALSE(QFileInfo(folder).permissions() & QFile::WriteOther);
}

TEST(MediaPlayerTrackMenus, ItemSubtitleRowsAreReversedAndMapBack)
{
    const QStringList files = {QStringLiteral("/s/one.srt"), QStringLiteral("/s/two.srt")};
    const QStringList descriptions = {QStringLiteral("d1"), QStringLiteral("d2"), QStringLiteral("d3")};
    // Both groups run backwards, external files before the item's own tracks, with the "No
    // Subtitle" row last: 2 + 3 + 1 = 6 rows.
    EXPECT_EQ(MediaPlayerTrackMenus::itemSubtitleRows(files, descriptions, QStringLiteral("No Subtitle")),
              QStringList({QStringLiteral("two.srt"), QStringLiteral("one.srt"), QStringLiteral("d3"),
                           QStringLiteral("d2"), QStringLiteral("d1"), QStringLiteral("No Subtitle")}));
    struct Row
    {
        int row, external, subtitle;
    };
    // Each row chooses what it shows, and that choice selects the same row again.
    for (const Row &r : {Row {0, 1, -1}, Row {1, 0, -1}, Row {2, -1, 2}, Row {4, -1, 0}, Row {5, -1, -1}}) {
        // With 2 files and 3 tracks, row 0 is file 2 - 1 - 0 = 1 and row 4 is track 5 - 1 - 4 = 0.
        // The index that does not apply is -1, and row 5 has both at -1, meaning no subtitle.
        const auto choice = MediaPlayerTrackMenus::itemSubtitleChoice(2, 3, r.row);
        EXPECT_EQ(choice.externalIndex, r.external) << r.row;
        EXPECT_EQ(choice.subtitleIndex, r.subtitle) << r.row;
        EXPECT_EQ(MediaPlayerTrackMenus::itemSubtitleSelectedRow(2, 3, r.external, r.subtitle), r.row);
    }
}

TEST(MediaPlayerTrackMenus, FileSubtitlesAndAudioRows)
{
    const QStringList files = {QStringLiteral("/s/a.srt")};
    EXPECT_EQ(MediaPlayerTrackMenus::fileSubtitleRows(files, {QStringLiteral("eng")}, QStringLiteral("No Subtitle")),
              QStringList({QStringLiteral("a.srt"), QStringLiteral("eng"), QStringLiteral("No Subtitle")}));
    // External files come first, then the inner tracks, then "No Subtitle". With one of each,
    // neither chosen gives row 1 + 1 = 2, the external path gives row 0, and inner track 0 gives
    // row 1 + 0 = 1.
    EXPECT_EQ(MediaPlayerTrackMenus::fileSubtitleSelectedRow(files, 1, -1, {}), 2);
    EXPECT_EQ(MediaPlayerTrackMenus::fileSubtitleSelectedRow(files, 1, -1, QStringLiteral("/s/a.srt")), 0);
    EXPECT_EQ(MediaPlayerTrackMenus::fileSubtitleSelectedRow(files, 1, 0, {}), 1);
    EXPECT_EQ(MediaPlayerTrackMenus::fileSubtitleChoice(files, 1, 0).externalFile, QStringLiteral("/s/a.srt"));
    EXPECT_EQ(MediaPlayerTrackMenus::fileSubtitleChoice(files, 1, 1).innerId, 0);
    const auto none = MediaPlayerTrackMenus::fileSubtitleChoice(files, 1, 2);
    EXPECT_EQ(none.innerId, -1);
    EXPECT_TRUE(none.externalFile.isEmpty());

    // "No Audio" follows the tracks, so its row equals their number: row 0 without tracks, row 2
    // with two. An index of -1 selects it.
    EXPECT_EQ(MediaPlayerTrackMenus::audioRows({}, QStringLiteral("No Audio")),
              QStringList {QStringLiteral("No Audio")});
    EXPECT_EQ(MediaPlayerTrackMenus::audioSelectedRow(0, -1), 0);
    EXPECT_EQ(MediaPlayerTrackMenus::audioSelectedRow(2, 1), 1);
    EXPECT_EQ(MediaPlayerTrackMenus::audioSelectedRow(2, -1), 2);
}

TEST(MediaPlayerCompressPreview, PreviewSections)
{
    struct Case
    {
        double begin, length, wantBegin, wantLength;
    };
    // A preview lasts at most 20 seconds, and a 12 second clip is kept whole. The begin moves from
    // 2 to 10 in the 60 second clip, but stays at 2 in the 25 second one, which ends at 27 and
    // would have just 17 seconds left after 10. A begin of 8 is kept.
    for (const Case &c : {Case {2, 60, 10, 20}, Case {2, 25, 2, 20}, Case {8, 60, 8, 20}, Case {0, 12, 0, 12}}) {
        const auto section = MediaPlayerCompressPreview::previewSection(c.begin, c.length);
        EXPECT_DOUBLE_EQ(section.begin, c.wantBegin) << c.begin << " " << c.length;
        EXPECT_DOUBLE_EQ(section.length, c.wantLength) << c.begin << " " << c.length;
    }
}

TEST(MediaPlayerCompressPreview, SettingsReachTheCopyOnly)
{
    IM_MediaItemPtr item = FakeMediaLoader::makeItem(QStringLiteral("/videos/long.mp4"), 120.0);
    // Set on the source so that the copy's cleared flag can be told from a flag that was never
    // set.
    item->mediaInfo().videoCopied = true;
    const IM_MediaItemPtr withBitRate = MediaPlayerCompressPreview::prepareItem(
        *item, {{QStringLiteral("kVCompressBitRateKey"), 800}, {QStringLiteral("kVCompressHeightKey"), 360}});
    // The bit rate setting is multiplied by 1000: 800 becomes 800000.
    EXPECT_EQ(withBitRate->encodeParam()->VideoParam.VideoBitrate, 800000);
    // A height without a width leaves the size automatic.
    EXPECT_TRUE(Extended::encAutoFlag(*withBitRate) & 2u);
    EXPECT_FALSE(withBitRate->mediaInfo().videoCopied);
    // The untrimmed 120 second item gets the section from 10 to 30.
    EXPECT_DOUBLE_EQ(withBitRate->trimBegin(), 10.0);
    EXPECT_DOUBLE_EQ(withBitRate->trimLength(), 20.0);

    // Given both width and height, the size is fixed: the numbers reach the parameters and the
    // automatic size bit is cleared.
    const IM_MediaItemPtr sized = MediaPlayerCompressPreview::prepareItem(
        *item, {{QStringLiteral("kVCompressWidthKey"), 640}, {QStringLiteral("kVCompressHeightKey"), 360}});
    EXPECT_EQ(sized->encodeParam()->VideoParam.VideoWidth, 640);
    EXPECT_EQ(sized->encodeParam()->VideoParam.VideoHeight, 360);
    EXPECT_FALSE(Extended::encAutoFlag(*sized) & 2u);

    // The item handed over keeps its own settings.
    EXPECT_TRUE(item->trimSections().isEmpty());
    EXPECT_TRUE(item->mediaInfo().videoCopied);
}

TEST(MediaPlayerFileList, WalksAndWrapsAndStopsAtTheEnd)
{
    MediaPlayerFileList list({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}, 1);
    EXPECT_EQ(list.currentItem().filePath, QStringLiteral("/b"));
    EXPECT_TRUE(list.nextPlayItemEnabled());
    // Asking for the next item also moves the list. At "/c" nextPlayItemEnabled() reports the end,
    // yet nextPlayItem() still wraps to "/a", and previousItem() wraps back to "/c".
    EXPECT_EQ(list.nextPlayItem()->filePath, QStringLiteral("/c"));
    EXPECT_FALSE(list.nextPlayItemEnabled());
    EXPECT_EQ(list.nextPlayItem()->filePath, QStringLiteral("/a"));
    EXPECT_EQ(list.previousItem()->filePath, QStringLiteral("/c"));
    MediaPlayerFileList empty({}, 0);
    // An empty list answers with a null item, not with an empty optional, which could not be
    // dereferenced here.
    EXPECT_TRUE(empty.nextPlayItem()->isNull());
    EXPECT_FALSE(empty.nextPlayItemEnabled());
}

TEST(MediaPlayerVRControl, DragsTurnAndScrollsZoom)
{
    struct Drag
    {
        float dx, dy, y, z;
    };
    // The vertical movement goes to z unchanged and the horizontal one to y with its sign turned:
    // -8 gives 8. In the first case the small sideways part is dropped, while in the second the
    // small vertical part stays.
    for (const Drag &d : {Drag {1, 5, 0, 5}, Drag {5, 1, -5, 1}, Drag {-8, 0, 8, 0}, Drag {0, -6, 0, -6}}) {
        const auto rotation = MediaPlayerVRControl::dragRotation(d.dx, d.dy);
        EXPECT_FLOAT_EQ(rotation.y, d.y) << d.dx << "," << d.dy;
        EXPECT_FLOAT_EQ(rotation.z, d.z) << d.dx << "," << d.dy;
    }
    // No value comes back here, so callers must check before dereferencing. In the other cases,
    // 100 raises 0.5 to 1.0, while -100 lowers 0.3 by just 0.1, to 0.2.
    EXPECT_FALSE(MediaPlayerVRControl::scaleAfterScroll(1.2f, 10).has_value());
    EXPECT_FLOAT_EQ(*MediaPlayerVRControl::scaleAfterScroll(0.5f, 100), 1.0f);
    EXPECT_FLOAT_EQ(*MediaPlayerVRControl::scaleAfterScroll(0.3f, -100), 0.2f);
}
