#include "ConvertFormatApplication.h"
#include "ConvertTestSupport.h"
#include "IM_MediaItemExtended.h"
#include "MediaItemDetails.h"
#include "MediaItemViewCtr.h"
#include "MediaItemViewCtrDelegate.h"
#include "MediaProbe.h"
#include "SphericalVideoBoxes.h"
#include "TestMedia.h"
#include "TextFormatting.h"
#include "ThingsInPlace.h"
#include "TrimSection.h"
#include "VRModeMenuModel.h"
#include "tagEncodeParamEx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ConvertTestSupport;

namespace {

// Answers a row's questions from its fields and records what it was told.
class DetailsOwner : public MediaItemViewCtrDelegate
{
public:
    QStringList calls;
    std::optional<bool> acceptTitle;
    std::optional<QString> unusedName;
    void mediaItemWillResetWhenFinish(MediaItemViewCtr &) override { calls << QStringLiteral("reset"); }
    std::optional<bool> mediaitemDidChangeDisplayName(MediaItemViewCtr &row, const QString &title) override
    {
        calls << QStringLiteral("rename:") + title;
        if (acceptTitle == true)
            row.setDisplayName(title);
        return acceptTitle;
    }
    std::optional<QString> getUnUsedName(const QString &title) override
    {
        calls << QStringLiteral("unused:") + title;
        return unusedName ? std::optional<QString>(*unusedName + title) : std::nullopt;
    }
    std::optional<QString> getUnUsedTitleForMediaItemViewCtr(const QString &title, const MediaItemViewCtr &) override
    {
        calls << QStringLiteral("unusedTitle:") + title;
        return unusedName ? std::optional<QString>(*unusedName + title) : std::nullopt;
    }
};

// A file of exactly that many bytes.
QString fileOfSize(const QTemporaryDir &dir, const QString &name, qint64 bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.resize(bytes);
    return path;
}

int vrSuffixFormatId()
{
    for (const FormatItemPtr &format : EncFormatMgr::sharedManager()->formatItems()) {
        if (format->shouldAddVRSuffix())
            return format->iD();
    }
    return -1;
}

class RowDetails : public ConvertFixture
{
};

// A red picture file of the size in dir, for a row's thumbnail.
QString redPicture(const QTemporaryDir &dir, QSize size)
{
    const QString path = dir.filePath(QStringLiteral("thumb.png"));
    QImage red(size, QImage::Format_RGB32);
    red.fill(Qt::red);
    return red.save(path) ? path : QString();
}

} // namespace

TEST(RowDetailsTexts, SourceFormatAndResolutionRules)
{
    const std::pair<const char *, const char *> formats[] = {
        {"/media/a.mp4", "MP4"},
        {"/dvd/VIDEO_TS/VTS_01_0.IFO", "VOB"},
        {"/dvd/VIDEO_TS/vts_01_0.ifo", "VOB"},
        {"/media/a.mkv:2", "MKV"},
        {"/media/title.ifo:3", "VOB"},
        {"/media/a.vob", "VOB"},
        {"/media/folder.d/noext", ""},
        {"", ""},
    };
    for (const auto &[path, text] : formats)
        EXPECT_EQ(MediaItemDetails::sourceFormat(QString::fromUtf8(path)), QString::fromUtf8(text)) << path;

    const std::pair<QString, QString> resolutions[] = {
        {QString(), QStringLiteral("--")},
        {QStringLiteral(""), QStringLiteral("--")},
        {QStringLiteral("0*0"), QStringLiteral("--")},
        {QStringLiteral("320*240"), QStringLiteral("320*240")},
    };
    for (const auto &[text, shown] : resolutions)
        EXPECT_EQ(MediaItemDetails::shownResolution(text), shown) << text.toStdString();
}

TEST(RowDetailsTexts, HardwareTargetSizeFollowsTheKeptTime)
{
    struct Case
    {
        qint64 source;
        double kept, length;
        qint64 size;
    };
    const Case cases[] = {
        {1000, 1.0, 1.0, 1000}, {1000, 0.5, 1.0, 500}, {1000, 1.0, 3.0, 333}, // cut, not rounded
        {1000, 0.0, 0.0, 1000}, // no length: nothing to scale by
        {0, 0.5, 1.0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MediaItemDetails::hardwareTargetSize(c.source, c.kept, c.length), c.size)
            << c.source << " " << c.kept << "/" << c.length;
}

TEST(RowDetailsTexts, LockImagesByRowType)
{
    using L = MediaItemDetails::Locks;
    const std::pair<int, L> merged[] = {{0, {true, false}},  {1, {true, true}}, {2, {false, true}},
                                        {3, {false, false}}, {7, {true, true}}, {-1, {true, true}}};
    for (const auto &[type, locks] : merged) {
        EXPECT_EQ(MediaItemDetails::locks(true, type), locks) << type;
        EXPECT_EQ(MediaItemDetails::locks(false, type), L {}) << type;
    }
}

TEST_F(RowDetails, DetailsOfAnItem)
{
    QTemporaryDir dir;
    const QString path = fileOfSize(dir, QStringLiteral("clip.mov"), 1'500'000);
    auto item = fakeItem(path, 4.0);
    item->setFormatId(47);
    const auto format = EncFormatMgr::sharedManager()->formatItemForID(47);
    ASSERT_TRUE(format);
    tagEncodeParamEx param {};
    format->getDefaultSettings(&param);
    // A size of the user's own: the picture is encoded at it, trimmed or not.
    param.EncAutoFlag &= ~EncAutoBit::Resolution;
    param.VideoParam.VideoWidth = 640;
    param.VideoParam.VideoHeight = 360;
    item->setEncodeParam(&param);
    item->mediaInfo().copyWidth = 328;
    item->mediaInfo().copyHeight = 246;
    item->addTrimSection(TrimSection::create(0, 1.0));

    MediaItemDetails d = MediaItemDetails::fromItem(*item, false, false);
    EXPECT_EQ(d.srcResolution, QStringLiteral("320*240"));
    EXPECT_TRUE(d.srcResolutionShown);
    EXPECT_EQ(d.srcFormat, QStringLiteral("MOV"));
    EXPECT_EQ(d.srcSize, QStringLiteral("1.5 MB"));
    EXPECT_EQ(d.srcTime, QStringLiteral("00:00:04"));
    EXPECT_EQ(d.dstResolution, QStringLiteral("640*360"));
    EXPECT_TRUE(d.dstResolutionShown);
    EXPECT_EQ(d.dstTime, QStringLiteral("00:00:01"));
    EXPECT_EQ(d.dstFormat, Extended::formatExt(*item));
    EXPECT_FALSE(d.dstFormat.isEmpty());
    EXPECT_EQ(d.dstSize, convertSizeToMacOSString(Extended::estimatedSize(*item)));
    EXPECT_TRUE(d.metadataEnabled);
    EXPECT_EQ(d.compressEnabled, Extended::supportVideoCompress(*item));
    EXPECT_FALSE(MediaItemDetails::fromItem(*item, false, true).compressEnabled);

    // Hardware mode: the stored size of the video, and the source's size over the kept quarter.
    d = MediaItemDetails::fromItem(*item, true, false);
    EXPECT_EQ(d.srcResolution, QStringLiteral("328*246"));
    EXPECT_EQ(d.dstSize, QStringLiteral("375.0 KB"));

    // An output without video shows no target resolution, nor does an output format with none.
    item->encodeParam()->VideoDisable = 1;
    d = MediaItemDetails::fromItem(*item, false, false);
    EXPECT_EQ(d.dstResolution, QStringLiteral("--"));
    EXPECT_FALSE(d.dstResolutionShown);
    item->encodeParam()->VideoDisable = 0;
    item->encodeParam()->VideoParam.VideoWidth = 0;
    item->encodeParam()->VideoParam.VideoHeight = 0;
    item->removeAllTrimSections();
    EXPECT_EQ(MediaItemDetails::fromItem(*item, false, false).dstResolution, QStringLiteral("--"));
    // Such a record lets the trimmed H.264 picture be copied between the cuts: it keeps its stored size.
    item->addTrimSection(TrimSection::create(0, 1.0));
    EXPECT_EQ(MediaItemDetails::fromItem(*item, false, false).dstResolution, QStringLiteral("328*246"));

    // Unknown format, audio only, a source without a size.
    auto audio = fakeItem(dir.filePath(QStringLiteral("song.ogg")), 2.0, false, true);
    audio->setFormatId(99999); // not in the catalogue
    d = MediaItemDetails::fromItem(*audio, false, false);
    EXPECT_EQ(d.srcResolution, QStringLiteral("--"));
    EXPECT_FALSE(d.srcResolutionShown);
    EXPECT_EQ(d.dstResolution, QStringLiteral("--"));
    EXPECT_EQ(d.dstFormat, QStringLiteral("--"));
    EXPECT_EQ(d.srcSize, QStringLiteral("0 MB"));
    EXPECT_FALSE(d.metadataEnabled);
}

// The Target shows the size the file gets. A trim whose picture is copied between its cuts keeps the
// source's 854x480, though the record, fitted as for an encoding, says 852x480; a size of the user's
// own is encoded, and shown.
TEST_F(RowDetails, TargetOfATrimShowsTheSizeTheFileGets)
{
    const QString source = QString::fromStdString(
        TestMedia::cachedFfmpeg("row-details-854x480.mp4",
                                {"-f", "lavfi", "-i", "testsrc2=size=854x480:rate=25:duration=1", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=44100:duration=1", "-c:v", "libx264", "-preset",
                                 "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
    ASSERT_FALSE(source.isEmpty());
    const auto info = MediaProbe::probeFile(source);
    ASSERT_TRUE(info);
    const auto items = MediaProbe::itemsForFile(info);
    ASSERT_FALSE(items.isEmpty());
    const IM_MediaItemPtr item = items.first();
    const auto format = EncFormatMgr::sharedManager()->formatItemForID(47); // "MP4"
    ASSERT_TRUE(format);
    tagEncodeParamEx param {};
    format->getDefaultSettings(&param);
    param.EncAutoFlag |= EncAutoBit::Resolution;
    param.VideoParam.VideoWidth = 852;
    param.VideoParam.VideoHeight = 480;
    item->setEncodeParam(&param);
    item->setFormatId(47);
    item->addTrimSection(TrimSection::create(0.2, 0.6));
    EXPECT_EQ(MediaItemDetails::fromItem(*item, false, false).dstResolution, QStringLiteral("854*480"));

    item->encodeParam()->EncAutoFlag &= ~EncAutoBit::Resolution;
    item->encodeParam()->VideoParam.VideoWidth = 640;
    item->encodeParam()->VideoParam.VideoHeight = 360;
    EXPECT_EQ(MediaItemDetails::fromItem(*item, false, false).dstResolution, QStringLiteral("640*360"));
}

TEST_F(RowDetails, VideoModeMenu)
{
    auto item = fakeItem(QStringLiteral("/src/a.mp4"));
    const int vrFormat = vrSuffixFormatId();
    ASSERT_GE(vrFormat, 0);
    item->setFormatId(vrFormat);
    item->setDstTitle(QStringLiteral("clip"));
    DetailsOwner owner;
    MediaItemViewCtr row(item);
    row.setDelegate(&owner);

    // Before the menu exists nothing changes.
    row.updateVideoMode(3);
    EXPECT_EQ(Extended::getVRMode(*item), 0);
    EXPECT_EQ(row.vrModeMenu(), nullptr);

    row.initVRModeSettingMenu();
    QStringList titles;
    for (const auto &entry : row.vrModeMenu()->entries())
        titles << entry.title;
    EXPECT_EQ(titles,
              (QStringList {QStringLiteral("Video Mode..."), QStringLiteral("2D 180"), QStringLiteral("2D 360"),
                            QStringLiteral("3D 180 LR"), QStringLiteral("3D 180 TB"), QStringLiteral("3D 360 LR"),
                            QStringLiteral("3D 360 TB"), QString(), QStringLiteral("Setting...")}));
    EXPECT_EQ(row.vrModeMenu()->selectedIndex(), 0);

    // Mode 0 keeps the heading; another mode replaces it and gives the title its suffix.
    row.updateVideoMode(0);
    EXPECT_TRUE(row.vrModeMenu()->hasHeading());
    row.updateVideoMode(3);
    EXPECT_FALSE(row.vrModeMenu()->hasHeading());
    EXPECT_EQ(Extended::getVRMode(*item), 3);
    EXPECT_EQ(row.vrModeMenu()->checkedMode(), 3);
    EXPECT_EQ(row.vrModeMenu()->entries().at(row.vrModeMenu()->selectedIndex()).title, QStringLiteral("3D 360 LR"));
    EXPECT_EQ(row.titleFieldText(), QStringLiteral("clip_360_LR"));
    EXPECT_EQ(row.titleForEditing(), QStringLiteral("clip"));
    EXPECT_TRUE(owner.calls.isEmpty());
    // A value that is no mode keeps what is shown (the pop-up never ends up with nothing ticked).
    row.updateVideoMode(9);
    EXPECT_EQ(Extended::getVRMode(*item), 3);
    EXPECT_EQ(row.vrModeMenu()->checkedMode(), 3);

    // Choosing an item: its mode, one tick, and the owner hears the output may change.
    row.clickVRVideoModeSetting(QStringLiteral("2D 360"));
    EXPECT_EQ(Extended::getVRMode(*item), 1);
    int ticked = 0;
    for (const auto &entry : row.vrModeMenu()->entries())
        ticked += entry.checked ? 1 : 0;
    EXPECT_EQ(ticked, 1);
    EXPECT_EQ(row.titleFieldText(), QStringLiteral("clip_360"));
    EXPECT_EQ(owner.calls, QStringList {QStringLiteral("reset")});
    // A title that is no mode changes nothing.
    row.clickVRVideoModeSetting(QStringLiteral("Setting..."));
    EXPECT_EQ(Extended::getVRMode(*item), 1);
    EXPECT_EQ(owner.calls.size(), 1);

    // Opening the pop-up removes the heading; closing it without a choice puts it back, with the item
    // still plain (a refill meanwhile does not make it "2D 180"). An item without video has no pop-up.
    MediaItemViewCtr fresh(fakeItem(QStringLiteral("/src/b.mp4")));
    fresh.initVRModeSettingMenu();
    fresh.menuWillOpen();
    EXPECT_FALSE(fresh.vrModeMenu()->hasHeading());
    fresh.updateVideoMode(Extended::getVRMode(*fresh.mediaItem()));
    EXPECT_EQ(fresh.vrModeMenu()->checkedMode(), -1);
    fresh.menuDidClose();
    EXPECT_TRUE(fresh.vrModeMenu()->hasHeading());
    EXPECT_EQ(fresh.vrModeMenu()->selectedIndex(), 0);
    EXPECT_EQ(fresh.vrModeMenu()->checkedMode(), -1);
    EXPECT_FALSE(Extended::isVR2D180(*fresh.mediaItem()));
    EXPECT_FALSE(SphericalVideoBoxes::layoutForConversion(*fresh.mediaItem(), false));
    EXPECT_FALSE(fresh.vrPopUpHidden());

    // Chosen, "2D 180" is what the output gets: a half sphere, mono, for any format; the choice made
    // in the open menu stands when it closes, and survives a new format and a refill.
    fresh.menuWillOpen();
    fresh.clickVRVideoModeSetting(QStringLiteral("2D 180"));
    fresh.menuDidClose();
    EXPECT_FALSE(fresh.vrModeMenu()->hasHeading());
    EXPECT_EQ(fresh.vrModeMenu()->checkedMode(), 0);
    ConvertFormatApplication::applyFormatToItem(*fresh.mediaItem(), vrFormat, true);
    fresh.updateVideoMode(Extended::getVRMode(*fresh.mediaItem()));
    EXPECT_EQ(fresh.vrModeMenu()->checkedMode(), 0);
    const auto layout = SphericalVideoBoxes::layoutForConversion(*fresh.mediaItem(), false);
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->fullSphere);
    EXPECT_EQ(layout->stereo, SphericalVideoBoxes::Mono);
    // Chosen again, the ticked "2D 180" is unticked: the row is a plain video once more, reads
    // "Video Mode..." and stays so through a new format and a refill.
    fresh.menuWillOpen();
    fresh.clickVRVideoModeSetting(QStringLiteral("2D 180"));
    fresh.menuDidClose();
    EXPECT_TRUE(fresh.vrModeMenu()->hasHeading());
    EXPECT_EQ(fresh.vrModeMenu()->checkedMode(), -1);
    ConvertFormatApplication::applyFormatToItem(*fresh.mediaItem(), vrFormat, true);
    fresh.updateVideoMode(Extended::getVRMode(*fresh.mediaItem()));
    EXPECT_TRUE(fresh.vrModeMenu()->hasHeading());
    EXPECT_FALSE(Extended::isVR2D180(*fresh.mediaItem()));
    EXPECT_FALSE(SphericalVideoBoxes::layoutForConversion(*fresh.mediaItem(), false));
    fresh.clickVRVideoModeSetting(QStringLiteral("2D 180"));
    // Another mode ends it; a row shows "2D 180" for a source that is 2D 180 already.
    fresh.clickVRVideoModeSetting(QStringLiteral("3D 180 LR"));
    fresh.clickVRVideoModeSetting(QStringLiteral("2D 360"));
    EXPECT_FALSE(Extended::isVR2D180(*fresh.mediaItem()));
    auto half = fakeItem(QStringLiteral("/src/vr180.mp4"));
    half->mediaInfo().vrProjection = 180;
    MediaItemViewCtr probed(half);
    probed.initVRModeSettingMenu();
    probed.updateVideoMode(Extended::getVRMode(*half));
    EXPECT_EQ(probed.vrModeMenu()->checkedMode(), 0);
    EXPECT_TRUE(MediaItemViewCtr(fakeItem(QStringLiteral("/src/c.mp3"), 1, false)).vrPopUpHidden());
}

TEST_F(RowDetails, TitleEditingEnds)
{
    DetailsOwner owner;
    MediaItemViewCtr row(fakeItem(QStringLiteral("/src/a.mp4")));
    row.setDisplayName(QStringLiteral("Holiday"));
    row.setDelegate(&owner);
    EXPECT_TRUE(row.bxEditTitleShouldBeginEdit());
    EXPECT_EQ(row.titleForEditing(), QStringLiteral("Holiday"));

    struct Case
    {
        const char *typed;
        std::optional<bool> accept;
        const char *shown;
        bool changed;
    };
    const Case cases[] = {
        {"HOLIDAY", true, "Holiday", false}, // the same title in another case is no change
        {"holiday", true, "Holiday", false},
        {"Trip", false, "Holiday", false}, // the owner refuses
        {"Trip", true, "Trip", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        owner.acceptTitle = c.accept;
        EXPECT_EQ(row.endTitleEditing(QString::fromUtf8(c.typed)), c.changed);
        EXPECT_EQ(row.titleFieldText(), QString::fromUtf8(c.shown));
    }
}

TEST_F(RowDetails, ChaptersOfADVDTitle)
{
    MediaInfo info;
    info.mediaLength = 20;
    info.videoIndicator = 1;
    auto title = IM_MediaItem::create(info, IM_MediaItem::MediaTypeDVDTitle);
    title->setFormatId(47);
    title->setDstTitle(QStringLiteral("Title 1"));
    title->setDstName(QStringLiteral("Title 1.mp4"));
    title->encodeParam()->VideoParam.VideoWidth = 720;
    DetailsOwner owner;
    MediaItemViewCtr row(title);
    row.setDelegate(&owner);

    // One chapter is not enough, and a plain file has none.
    title->addChild(IM_MediaItem::create(info, IM_MediaItem::MediaTypeDVDChapter));
    EXPECT_FALSE(row.isCanShowChapter());
    EXPECT_TRUE(row.showChapters().isEmpty());
    EXPECT_FALSE(MediaItemViewCtr(fakeItem(QStringLiteral("/src/a.mp4"))).isCanShowChapter());

    title->addChild(IM_MediaItem::create(info, IM_MediaItem::MediaTypeDVDChapter));
    ASSERT_TRUE(row.isCanShowChapter());
    owner.unusedName = QStringLiteral("free-");
    const auto rows = row.showChapters();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(owner.calls,
              (QStringList {QStringLiteral("unused:Title 1_Chapter_00"), QStringLiteral("unused:Title 1_Chapter_01")}));
    for (int i = 0; i < 2; ++i) {
        const auto chapter = rows.at(i)->mediaItem();
        EXPECT_EQ(chapter, title->children().at(i));
        const QString expected = QStringLiteral("free-Title 1_Chapter_0%1").arg(i);
        EXPECT_EQ(chapter->dstTitle(), expected);
        EXPECT_EQ(chapter->dstName(), expected + QStringLiteral(".mp4"));
        EXPECT_EQ(chapter->formatId(), 47);
        EXPECT_EQ(chapter->encodeParam()->VideoParam.VideoWidth, 720);
        EXPECT_EQ(rows.at(i)->delegate(), &owner);
    }
    // An owner that does not answer leaves the plain chapter title.
    owner.unusedName.reset();
    EXPECT_EQ(row.showChapters().at(1)->displayName(), QStringLiteral("Title 1_Chapter_01"));
}

TEST_F(RowDetails, ThumbnailFromFileTagAndIllustrations)
{
    QTemporaryDir dir;
    const QString picture = redPicture(dir, QSize(320, 240));
    ASSERT_FALSE(picture.isEmpty());

    auto item = fakeItem(QStringLiteral("/src/a.mp4"));
    MediaItemViewCtr row(item);
    EXPECT_EQ(row.thumbnail().illustration, QStringLiteral("illustration-65_"));
    EXPECT_EQ(MediaItemViewCtr(fakeItem(QStringLiteral("/src/a.mp3"), 1, false)).thumbnail().illustration,
              QStringLiteral("illustration-63_"));
    // A missing file leaves the illustration.
    row.setThunmbnailPath(dir.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(row.thumbnail().illustration, QStringLiteral("illustration-65_"));
    ASSERT_TRUE(waitFor([&] { return !row.isComposingThumbnail(); }, 10000));
    EXPECT_EQ(row.thumbnail().illustration, QStringLiteral("illustration-65_"));

    // The file is read off the main thread: the illustration stays until the picture arrives and the
    // row is told to redraw.
    int redraws = 0;
    QObject::connect(&row, &MediaItemViewCtr::displayChanged, [&] { ++redraws; });
    row.setThunmbnailPath(picture);
    EXPECT_EQ(row.thumbnail().illustration, QStringLiteral("illustration-65_"));
    EXPECT_TRUE(row.isComposingThumbnail());
    ASSERT_TRUE(waitFor([&] { return !row.isComposingThumbnail(); }, 10000));
    EXPECT_EQ(redraws, 2); // the new path, then its picture

    // The file is composed at the thumbnail size, centred on black, and becomes the item's picture.
    MediaItemViewCtr::Thumbnail shown = row.thumbnail();
    ASSERT_EQ(shown.image.size(), MediaItemViewCtr::kThumbnailSize);
    EXPECT_TRUE(shown.illustration.isEmpty());
    EXPECT_EQ(shown.image.pixelColor(5, 67), QColor(Qt::black)); // 4:3 in 16:9: bars at the sides
    EXPECT_EQ(shown.image.pixelColor(120, 67), QColor(Qt::red));
    EXPECT_EQ(item->image(), shown.image);
    EXPECT_EQ(item->thumbnailPath(), picture);

    // The tag's picture wins and becomes the item's thumbnail path.
    const QString cover = dir.filePath(QStringLiteral("cover.png"));
    QImage blue(100, 100, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(cover));
    item->id3Info().picturePath = cover;
    row.thumbnail();
    ASSERT_TRUE(waitFor([&] { return !row.isComposingThumbnail(); }, 10000));
    shown = row.thumbnail();
    EXPECT_EQ(shown.image.pixelColor(120, 67), QColor(Qt::blue));
    EXPECT_EQ(item->thumbnailPath(), cover);

    // The metadata editor's cover shows until it gives it back.
    QImage green(50, 50, QImage::Format_RGB32);
    green.fill(Qt::green);
    row.metaDataInfoCtrlId3PictureDidChanged(green);
    EXPECT_EQ(row.thumbnail().image, green);
    row.metaDataInfoCtrlId3PictureDidChanged(QImage());
    EXPECT_EQ(row.thumbnail().image.pixelColor(120, 67), QColor(Qt::blue));
}

// The picture chosen for the tag is the person's file: what lies there and is no picture (a FIFO, a link
// to /dev/zero, one the person may not read) is refused where it is, untouched, and the row goes on
// showing its own thumbnail.
TEST_F(RowDetails, ATagPictureThatIsNoPictureIsLeftAsItIs)
{
    QTemporaryDir dir;
    const QString picture = redPicture(dir, QSize(160, 120));
    ASSERT_FALSE(picture.isEmpty());
    int index = 0;
    for (const Thing thing : {Thing::Fifo, Thing::LinkToZero, Thing::DanglingLink, Thing::Unreadable}) {
        SCOPED_TRACE(describe(thing));
        const QString cover = QDir::homePath() + QStringLiteral("/Documents/cover-%1.png").arg(index++);
        ASSERT_TRUE(makeThing(cover, thing));
        auto item = fakeItem(QStringLiteral("/src/a.mp4"));
        item->id3Info().picturePath = cover;
        MediaItemViewCtr row(item);
        row.setThunmbnailPath(picture);
        row.thumbnail();
        ASSERT_TRUE(waitFor([&] { return !row.isComposingThumbnail(); }, 20000));
        EXPECT_EQ(row.thumbnail().image.pixelColor(120, 67), QColor(Qt::red));
        EXPECT_TRUE(setAsideBeside(cover).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(cover) || QFileInfo(cover).isSymLink());
        EXPECT_TRUE(noLinkTargetTouched(cover));
    }
}

// A row removed while its picture is still being read is left alone when the picture is ready; the
// item it showed is not changed either.
TEST_F(RowDetails, RowGoneBeforeItsThumbnailArrives)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("thumb.png"));
    QImage large(1920, 1080, QImage::Format_RGB32);
    large.fill(Qt::red);
    ASSERT_TRUE(large.save(picture));

    auto item = fakeItem(QStringLiteral("/src/a.mp4"));
    auto survivor = std::make_unique<MediaItemViewCtr>(fakeItem(QStringLiteral("/src/b.mp4")));
    {
        MediaItemViewCtr gone(item);
        gone.setThunmbnailPath(picture);
        gone.thumbnail();
    }
    // A row still there gets its picture.
    survivor->setThunmbnailPath(picture);
    survivor->thumbnail();
    ASSERT_TRUE(waitFor([&] { return !survivor->isComposingThumbnail(); }, 10000));
    waitFor([] { return false; }, 300); // and the removed row's job has long finished
    EXPECT_FALSE(survivor->mediaItem()->image().isNull());
    EXPECT_TRUE(item->image().isNull());
}

TEST_F(RowDetails, MetadataRename)
{
    DetailsOwner owner;
    auto item = fakeItem(QStringLiteral("/src/a.mp4"));
    MediaItemViewCtr row(item);
    row.setDisplayName(QStringLiteral("a"));
    // No owner: nothing changes.
    EXPECT_FALSE(row.metaDataInfoCtrlShowNameDidChanged(QStringLiteral("b")));
    row.setDelegate(&owner);
    owner.acceptTitle = true;
    EXPECT_TRUE(row.metaDataInfoCtrlShowNameDidChanged(QStringLiteral("Show: Pilot")));
    EXPECT_EQ(row.displayName(), QStringLiteral("Show- Pilot"));
    owner.acceptTitle = false;
    EXPECT_FALSE(row.metaDataInfoCtrlShowNameDidChanged(QStringLiteral("Other")));
    EXPECT_EQ(row.displayName(), QStringLiteral("Show- Pilot"));
    EXPECT_FALSE(owner.calls.join(QLatin1Char(',')).contains(QStringLiteral("unusedTitle")));

    // A DVD item asks for a free title first.
    MediaInfo info;
    info.videoIndicator = 1;
    MediaItemViewCtr dvd(IM_MediaItem::create(info, IM_MediaItem::MediaTypeDVDTitle));
    dvd.setDelegate(&owner);
    owner.calls.clear();
    owner.acceptTitle = true;
    owner.unusedName = QStringLiteral("x");
    EXPECT_TRUE(dvd.metaDataInfoCtrlShowNameDidChanged(QStringLiteral("T:1")));
    EXPECT_EQ(owner.calls, (QStringList {QStringLiteral("unusedTitle:T-1"), QStringLiteral("rename:xT-1")}));
}

// A new record for the row: the owner hears first that a finished row must be reset, then the item
// takes the record, and crop and effect follow whether video is kept.
TEST_F(RowDetails, NewRecordAsksForTheResetFirst)
{
    const IM_MediaItemPtr item = fakeItem(QStringLiteral("/src/a.mp4"));
    MediaItemViewCtr row(item);
    DetailsOwner owner;
    row.setDelegate(&owner);
    tagEncodeParamEx record = *item->encodeParam();
    record.VideoParam.VideoWidth = 320;
    record.VideoDisable = 1;
    int redraws = 0;
    QObject::connect(&row, &MediaItemViewCtr::displayChanged, [&] {
        EXPECT_EQ(owner.calls, QStringList {QStringLiteral("reset")});
        ++redraws;
    });
    row.setEncodeParam(&record);
    EXPECT_EQ(owner.calls, QStringList {QStringLiteral("reset")});
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(item->encodeParam()->VideoParam.VideoWidth, 320);
    EXPECT_FALSE(row.cropAndEffectEnabled());
}
