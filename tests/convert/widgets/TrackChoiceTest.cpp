#include "ConvertArgumentBuilder.h"
#include "ConvertFormatApplication.h"
#include "ConvertTestSupport.h"
#include "EncFormatMgr.h"
#include "FakeMediaLoader.h"
#include "FourCC.h"
#include "MediaItemViewCtr.h"
#include "MediaItemViewCtrDelegate.h"
#include "RowAudioTracks.h"
#include "RowSubtitles.h"
#include "TrackTestMedia.h"
#include "ZQMediaFileInfo.h"
#include "tagEncodeParamEx.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

using namespace ConvertTestSupport;

// The stream maps of a worker's arguments ("0:1", "0:2", ...).
QStringList maps(const ConvertJob &job)
{
    QStringList list;
    const QStringList &args = job.arguments;
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("-map"))
            list << args.at(i + 1);
    }
    return list;
}

// A subtitle file as the loader hands it over: its path and (optionally) one subtitle stream.
IM_MediaItemPtr subtitleFile(const QString &path, const QString &language = QString(), bool withStream = true)
{
    auto info = std::make_shared<ZQMediaFileInfo>();
    info->mediaFileName = path;
    ZQProgramInfo program;
    program.ID = 7;
    if (withStream) {
        ZQStreamInfo s;
        s.kind = ZQStreamInfo::Kind::Subtitle;
        s.ID = 3;
        s.index = 0;
        s.fourCC = StringToFourCC(QStringLiteral("SRT"));
        s.languageDesc = language;
        program.subPicStreamInfos << s;
    }
    info->programInfos << program;
    return IM_MediaItem::create(program, info);
}

class Owner : public MediaItemViewCtrDelegate
{
public:
    QStringList calls;
    void mediaItemWillResetWhenFinish(MediaItemViewCtr &) override { calls << QStringLiteral("reset"); }
    void mediaItemTrackDidChange(MediaItemViewCtr &) override { calls << QStringLiteral("track"); }
    void mediaItemDidChangeSubtitle(MediaItemViewCtr &) override { calls << QStringLiteral("subtitle"); }
};

class TrackChoiceTest : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        ASSERT_TRUE(out.isValid());
    }
    ConvertJob build(const IM_MediaItem &item, bool exportSubtitle = false)
    {
        ConvertOptions options;
        options.exportSubtitle = exportSubtitle;
        options.tag = QStringLiteral("t");
        return ConvertArgumentBuilder::build(item, out.filePath(QStringLiteral("out.mkv")), options);
    }
    QTemporaryDir out;
};

TEST_F(TrackChoiceTest, AudioTicksReachTheWorkerForBothKindsOfFormat)
{
    const int multi = TrackTestMedia::formatWith(QStringLiteral(".mkv"), true);
    const int single = TrackTestMedia::formatWith(QStringLiteral(".avi"), false);
    ASSERT_GE(multi, 0);
    ASSERT_GE(single, 0);
    // The clip's streams: 0 video, 1 and 2 audio, 3 and 4 subtitles.
    const struct
    {
        int format;
        // boxes clicked in order: tag and new state
        QList<QPair<int, int>> clicks;
        QList<int> boxes;
        QStringList audioMaps;
        bool audioOff;
        QString titleTrack; // "" for "No Audio"
    } cases[] = {
        // Every track is kept at first where the format keeps several.
        {multi, {}, {1, 1}, {u"0:1"_s, u"0:2"_s}, false, u"first"_s},
        {multi, {{2, RowAudioTracks::Off}}, {1, 0}, {u"0:1"_s}, false, u"first"_s},
        {multi, {{1, RowAudioTracks::Off}}, {0, 1}, {u"0:2"_s}, false, u"second"_s},
        {multi, {{1, RowAudioTracks::Off}, {2, RowAudioTracks::Off}}, {0, 0}, {}, true, u""_s},
        {multi,
         {{1, RowAudioTracks::Off}, {2, RowAudioTracks::Off}, {0, RowAudioTracks::On}},
         {1, 1},
         {u"0:1"_s, u"0:2"_s},
         false,
         u"first"_s},
        // One track where the format keeps one: ticking another clears the first.
        {single, {}, {1, 0}, {u"0:1"_s}, false, u"first"_s},
        {single, {{2, RowAudioTracks::On}}, {0, 1}, {u"0:2"_s}, false, u"second"_s},
        {single, {{1, RowAudioTracks::Off}}, {0, 0}, {}, true, u""_s},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n++);
        const auto item = TrackTestMedia::probedItem(TrackTestMedia::twoSubtitleClip());
        ASSERT_TRUE(item);
        ASSERT_EQ(item->audioTrackDescriptions().size(), 2);
        const auto row = MediaItemViewCtr::create(item);
        ConvertFormatApplication::changeItemCtrlEncParam(*row, c.format, true);
        for (const auto &click : c.clicks)
            row->selectAudioTrack(click.first, click.second);
        const RowAudioTracks &tracks = row->audioTracks();
        ASSERT_EQ(tracks.trackCount(), 2);
        EXPECT_EQ((QList<int> {tracks.boxState(0), tracks.boxState(1)}), c.boxes);
        EXPECT_EQ(item->encodeParam()->AudioDisable != 0, c.audioOff);
        const QString expectedTitle = c.titleTrack.isEmpty()
            ? QStringLiteral("No Audio")
            : item->audioTrackDescriptions().at(c.titleTrack == QLatin1String("first") ? 0 : 1);
        EXPECT_EQ(tracks.title(), expectedTitle);
        const ConvertJob job = build(*item);
        ASSERT_TRUE(job.isValid()) << job.error.toStdString();
        QStringList audio;
        for (const QString &m : maps(job)) {
            if (m == QLatin1String("0:1") || m == QLatin1String("0:2"))
                audio << m;
        }
        EXPECT_EQ(audio, c.audioMaps);
        EXPECT_EQ(job.arguments.contains(QStringLiteral("-an")), c.audioOff);
    }
}

TEST_F(TrackChoiceTest, SubtitleChoicesReachTheWorker)
{
    const int multi = TrackTestMedia::formatWith(QStringLiteral(".mkv"), true);
    const auto item = TrackTestMedia::probedItem(TrackTestMedia::twoSubtitleClip());
    ASSERT_TRUE(item);
    const auto row = MediaItemViewCtr::create(item);
    Owner owner;
    row->setDelegate(&owner);
    ConvertFormatApplication::changeItemCtrlEncParam(*row, multi, true);
    row->initSubtitleStreams();
    const RowSubtitles &subs = row->subtitleTracks();

    // The language fields hold languages (cut to fit), not the menu descriptions.
    const MediaInfo &info = item->mediaInfo();
    ASSERT_EQ(info.subtitleStreamCount(), 2);
    EXPECT_EQ(info.subtitleStream(0).language, QStringLiteral("eng"));
    EXPECT_EQ(info.subtitleStream(1).language, QStringLiteral("portugue"));
    // This multi-track MKV is a "Same as source" format: a fresh row shows the tracks it keeps.
    EXPECT_TRUE(subs.keepAllOn());
    EXPECT_TRUE(subs.exportEnabled());
    EXPECT_EQ(subs.title(), QStringLiteral("Keep all subtitle track(s)"));
    // "No Subtitle" as the user's own choice drops the tracks, even where the format would keep them.
    item->setValue(QStringLiteral("isNoSubtitleKey"), true);
    EXPECT_TRUE(build(*item).arguments.contains(QStringLiteral("-sn")));

    owner.calls.clear();
    row->selectKeepAllSubtitle();
    EXPECT_EQ(owner.calls, QStringList({u"reset"_s, u"track"_s}));
    EXPECT_TRUE(item->isKeepAllSubtitle());
    EXPECT_TRUE(info.subtitleStream(0).selected && info.subtitleStream(1).selected);
    EXPECT_TRUE(info.multiTrack);
    EXPECT_TRUE(maps(build(*item)).contains(QStringLiteral("0:3")));
    EXPECT_TRUE(maps(build(*item)).contains(QStringLiteral("0:4")));
    EXPECT_EQ(subs.title(), QStringLiteral("Keep all subtitle track(s)"));
    owner.calls.clear();
    row->selectKeepAllSubtitle();
    EXPECT_TRUE(owner.calls.isEmpty()) << "choosing the choice in force again changes nothing";

    // Table rows: embedded tracks in reverse order, so row 0 is the second track.
    const auto rows = subs.rows(*item);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).index, 1);
    owner.calls.clear();
    row->setExportSubtitleChecked(true);
    row->selectSubtitleRow(0);
    EXPECT_EQ(owner.calls, QStringList({u"reset"_s, u"reset"_s, u"track"_s}));
    EXPECT_EQ(item->indexOfSelectedSubtitle(), 1);
    EXPECT_FALSE(item->isKeepAllSubtitle());
    EXPECT_FALSE(subs.noSubtitleOn() || subs.keepAllOn());
    EXPECT_TRUE(subs.rows(*item).at(0).checked);
    const ConvertJob exported = build(*item, row->isExportSubtitle());
    EXPECT_TRUE(exported.arguments.contains(QStringLiteral("-sn")));
    EXPECT_EQ(exported.sideFiles.size(), 1);
    EXPECT_EQ(maps(exported).last(), QStringLiteral("0:4"));

    row->selectNoSubtitle();
    EXPECT_EQ(item->indexOfSelectedSubtitle(), -1);
    EXPECT_TRUE(item->isNoSubtitle());
    EXPECT_TRUE(subs.noSubtitleOn());
    EXPECT_FALSE(subs.rows(*item).at(0).checked);
}

// What the row's subtitle choice shows is what the output gets. A fresh row whose "Same as source"
// format keeps the source's tracks shows them kept, cut like the picture where the row is trimmed (a
// trim never turns the choice shown into "No Subtitle"); choosing "No Subtitle" really drops them;
// where the output would not keep them (another format), the fresh row shows "No Subtitle".
TEST_F(TrackChoiceTest, FreshRowShowsTheSubtitlesTheOutputKeeps)
{
    const auto formatWhere = [](const QString &ext, bool sameAsSource) {
        for (const auto &format : EncFormatMgr::sharedManager()->formatItems()) {
            if (format->formatExt() == ext && format->isSameAsSource() == sameAsSource)
                return format->iD();
        }
        return -1;
    };
    const int same = formatWhere(QStringLiteral(".mkv"), true);
    const int encoded = formatWhere(QStringLiteral(".mp4"), false);
    ASSERT_GE(same, 0);
    ASSERT_GE(encoded, 0);
    struct Case
    {
        const char *name;
        int format;
        bool cut;
        bool kept;
    };
    const Case cases[] = {
        {"same as source", same, false, true},
        {"encoded format", encoded, false, false},
        {"same as source, cut", same, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = TrackTestMedia::probedItem(TrackTestMedia::twoSubtitleClip());
        ASSERT_TRUE(item);
        const auto row = MediaItemViewCtr::create(item);
        Owner owner;
        row->setDelegate(&owner);
        ConvertFormatApplication::changeItemCtrlEncParam(*row, c.format, true);
        if (c.cut)
            item->addTrimSection(TrimSection::create(0.2, 0.6));
        row->initSubtitleStreams();
        const RowSubtitles &subs = row->subtitleTracks();
        const auto keepsBoth = [&] {
            const ConvertJob job = build(*item);
            const QStringList m = maps(job);
            QList<int> cut;
            for (const SubtitleCutInput &input : job.subtitleCutInputs)
                cut << input.streamIndex;
            return (m.contains(QStringLiteral("0:3")) && m.contains(QStringLiteral("0:4"))) || cut == QList<int> {3, 4};
        };
        EXPECT_EQ(keepsBoth(), c.kept);
        EXPECT_EQ(subs.keepAllOn(), c.kept);
        EXPECT_EQ(subs.noSubtitleOn(), !c.kept);
        EXPECT_EQ(subs.title(), c.kept ? QStringLiteral("Keep all subtitle track(s)") : QStringLiteral("No Subtitle"));
        if (!c.kept)
            continue;
        // "No Subtitle" as the user's choice drops them, and the row says so.
        row->selectNoSubtitle();
        EXPECT_TRUE(owner.calls.contains(QStringLiteral("reset")));
        EXPECT_TRUE(build(*item).arguments.contains(QStringLiteral("-sn")));
        row->refreshSubtitleChoice();
        EXPECT_TRUE(subs.noSubtitleOn());
        EXPECT_FALSE(subs.keepAllOn());
        EXPECT_EQ(subs.title(), QStringLiteral("No Subtitle"));
    }
}

TEST_F(TrackChoiceTest, LoadedSubtitleFilesBecomeRecordEntries)
{
    const auto item = TrackTestMedia::probedItem(TrackTestMedia::twoSubtitleClip());
    ASSERT_TRUE(item);
    RowSubtitles subs;
    subs.setAutoLoad(true);
    const QString dir = QStringLiteral("/media/films/");
    const IM_MediaItemList loaded {
        subtitleFile(dir + QStringLiteral("Movie.en.srt")), // language from the name
        subtitleFile(dir + QStringLiteral("Movie.fra.srt")),
        subtitleFile(dir + QStringLiteral("Movie.english.srt")), // part too long: none
        subtitleFile(dir + QStringLiteral("Movie.srt")), // two parts: none
        subtitleFile(dir + QStringLiteral("Movie.de.srt"), QStringLiteral("ger")), // the stream's own wins
        subtitleFile(dir + QStringLiteral("Movie.it.srt"), QStringLiteral("italian-standard")), // cut to 8
        subtitleFile(dir + QStringLiteral("Movie.es.sub"), QString(), false), // no stream: path only
        subtitleFile(dir + QStringLiteral("Movie.en.srt")), // already stored
    };
    EXPECT_EQ(subs.didEndLoad(*item, loaded, true, false), 0);
    const MediaInfo &info = item->mediaInfo();
    ASSERT_EQ(info.externalSubtitleCount(), 7);
    const QStringList languages {u"en"_s, u"fra"_s, u""_s, u""_s, u"ger"_s, u"italian-"_s, u"es"_s};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(info.externalSubtitleEntry(i).language, languages.at(i)) << i;
        EXPECT_EQ(info.externalSubtitleEntry(i).programId, 7) << i;
    }
    EXPECT_EQ(info.externalSubtitleEntry(0).fourCC, StringToFourCC(QStringLiteral("SRT")));
    EXPECT_EQ(info.externalSubtitleEntry(6).fourCC, 0u);
    EXPECT_EQ(info.externalSubtitleEntry(6).streamId, -1);
    // After the automatic load nothing is chosen.
    EXPECT_EQ(item->externalSubtitlePathIndexInArray(), -1);
    EXPECT_TRUE(subs.noSubtitleOn());
    EXPECT_TRUE(subs.keepAllEnabled());

    // A load of files already stored changes nothing.
    EXPECT_EQ(subs.didEndLoad(*item, {subtitleFile(dir + QStringLiteral("Movie.fra.srt"))}, true, false), 0);
    EXPECT_EQ(info.externalSubtitleCount(), 7);

    // The record has room for 10: the rest is counted, not written past the record.
    IM_MediaItemList more;
    for (int i = 0; i < 5; ++i)
        more << subtitleFile(dir + QStringLiteral("extra%1.srt").arg(i));
    subs.setAutoLoad(false);
    EXPECT_EQ(subs.didEndLoad(*item, more, true, false), 2);
    EXPECT_EQ(info.externalSubtitleCount(), MediaInfo::kMaxExternalSubtitles);
    EXPECT_EQ(info.externalSubtitleEntry(9).path, dir + QStringLiteral("extra2.srt"));
    // A file the user added is the one shown.
    EXPECT_EQ(subs.title(), QStringLiteral("extra2"));
    EXPECT_FALSE(subs.noSubtitleOn());
}

TEST_F(TrackChoiceTest, FilesBesideANewRowAreReadAndCappedWithANotice)
{
    auto fake = std::make_unique<FakeMediaLoader>();
    FakeMediaLoader *loader = fake.get();
    ZQMediaLoader::setDefaultMediaLoader(std::move(fake));
    QTemporaryDir dir;
    const QString movie
        = TrackTestMedia::copyAs(TrackTestMedia::oneSubtitleClip(), dir.path(), QStringLiteral("Movie.mkv"));
    QStringList files;
    for (int i = 0; i < 12; ++i) {
        files << TrackTestMedia::writeSrt(dir.path(), QStringLiteral("Movie.%1.srt").arg(i, 2, 10, QLatin1Char('0')));
        loader->setItems(files.last(), {subtitleFile(files.last())});
    }
    const auto item = TrackTestMedia::probedItem(movie);
    ASSERT_TRUE(item);
    const auto row = MediaItemViewCtr::create(item);
    QSignalSpy capacity(row.get(), &MediaItemViewCtr::externalSubtitleCapacityReached);
    row->initSubtitleStreams();
    ASSERT_EQ(loader->requests.size(), 1);
    EXPECT_EQ(loader->requests.first().fastLoadType, ZQMediaLoader::LoadSubtitleFiles);
    EXPECT_EQ(loader->requests.first().files.size(), 12);
    // The loader answers over a turn of the event loop per file, which a loaded machine can make take
    // seconds: the helper's full bound.
    ASSERT_TRUE(waitFor([&] { return capacity.size() == 1; }));
    EXPECT_EQ(capacity.first().at(0).toInt(), 2);
    EXPECT_EQ(capacity.first().at(1).toInt(), 10);
    EXPECT_EQ(item->mediaInfo().externalSubtitleCount(), 10);
    EXPECT_EQ(row->subtitleTracks().rows(*item).size(), 11); // ten files and the embedded track
    EXPECT_EQ(row->subtitleTracks().title(), QStringLiteral("No Subtitle"));
}

} // namespace
