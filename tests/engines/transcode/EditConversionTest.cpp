/*
 * Builds media items with edits, converts them with the engine and measures the written files:
 * picture size, length, mean sound level and channel count. The fixture installs the format
 * catalogue before an item is made and owns the output folder and the spy that the tasks report
 * to. Each table case makes a fresh item, passes it to converted() and probes the result. The last
 * test stops at the argument builder and checks that a missing file is named in the job's error.
 */
#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "IM_MediaItem.h"
#include "QelTranscodeKit.h"
#include "RotationEdits.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace TranscodeTestSupport;

namespace {

// The size checks below rely on this format keeping the edited picture's own size, such as 120x200
// for a cropped and turned clip.
constexpr int kSameAsSourceMp4 = 47;

class EditConversion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installCatalogue();
        ASSERT_TRUE(out.isValid());
    }
    // The format manager is shared by the whole process, so it is reset after each test and the
    // next one installs its own.
    void TearDown() override { EncFormatMgr::installSharedManagerForTesting(nullptr); }

    // Converts the item to path and waits for the end; null when no task could be made or it did
    // not end in time.
    IM_ConvertTaskPtr converted(const IM_MediaItemPtr &item, const QString &path)
    {
        auto task = QelTranscodeKit::createConvertTask(item, path, &spy);
        if (!task)
            return nullptr;
        task->start();
        // A task that ended in failure is returned too, so callers must still compare its state
        // with Succeeded.
        return waitForEnd(*task) ? task : nullptr;
    }

    QTemporaryDir out;
    // As a fixture member the spy outlives the task pointers held in a test's body, which matters
    // because tasks are given its raw address.
    TaskSpy spy;
};

// The mean level of a file's sound in dB (full scale), by the volumedetect filter.
std::optional<double> meanVolume(const QString &file)
{
    // volumedetect reports through ffmpeg's log at info level, so the level is raised to "info"
    // and the figure is read from the error stream. The null output discards the decoded sound.
    const TestMedia::Captured run = runFFmpegCapturing(
        {QStringLiteral("-i"), file, QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-af"),
         QStringLiteral("volumedetect"), QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
        "info");
    if (run.status != 0)
        return std::nullopt;
    const auto match
        = QRegularExpression(QStringLiteral("mean_volume: (-?[0-9.]+) dB")).match(QString::fromStdString(run.err));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

// The returned pointer refers into info's own lists, so the caller must keep info alive while
// using it. Only the first program is looked at; a failed probe, a file without programs and a
// missing stream kind all give null.
const ZQStreamInfo *firstStream(const ZQMediaFileInfoPtr &info, ZQStreamInfo::Kind kind)
{
    if (!info || info->programInfos.isEmpty())
        return nullptr;
    const auto &program = info->programInfos.first();
    const auto &list = kind == ZQStreamInfo::Kind::Video ? program.videoStreamInfos : program.audioStreamInfos;
    return list.isEmpty() ? nullptr : &list.first();
}

IM_MediaItemPtr quadrantItem()
{
    auto item = itemWithFormat(quadrantClip(), kSameAsSourceMp4);
    return item;
}

void turnRight(IM_MediaItem &item)
{
    // The record is copied, turned and set back, so the turn adds to whatever rotation the item
    // already has.
    tagRotationData r = item.rotation();
    RotationEdits::turnClockwise(r);
    item.setRotation(r);
}

QString whiteMark(const QTemporaryDir &dir)
{
    // The blank and the brackets are deliberate: brackets mark link labels in a filter graph, so a
    // conversion with this picture works only if its path is escaped.
    const QString path = dir.filePath(QStringLiteral("mark [1].png"));
    QImage white(16, 16, QImage::Format_ARGB32);
    white.fill(Qt::white);
    return white.save(path) ? path : QString();
}

} // namespace

// Conversions through the engine honour every edit record: the output's size, length and sound
// level are what the edits ask for.
TEST_F(EditConversion, OutputsHonourTheEdits)
{
    // The untouched clip's level is measured once and is the base for the relative volume checks.
    const auto source = meanVolume(quadrantClip());
    ASSERT_TRUE(source);
    const QString mark = whiteMark(out);
    ASSERT_FALSE(mark.isEmpty());
    struct Case
    {
        const char *name;
        // A function rather than a finished item, so each case edits a fresh item and no edit
        // leaks into the next one.
        std::function<IM_MediaItemPtr()> item;
        QSize size;
        double duration;
        // An empty optional here or in the next field skips that check; the merge case leaves both
        // empty because its two pieces play at different levels.
        std::optional<double> volumeChange; // against the source's level
        std::optional<double> volume; // absolute
    };
    const QList<Case> cases {
        {"crop and a quarter turn",
         [] {
             auto item = quadrantItem();
             // The crop leaves 200x120 and the quarter turn swaps the sides, hence the expected
             // 120x200.
             item->cropRect() = tagRECT {0, 0, 200, 120};
             turnRight(*item);
             return item;
         },
         QSize(120, 200),
         2.0,
         0.0,
         {}},
        {"two trim sections",
         [] {
             auto item = quadrantItem();
             // The arguments are a start and a length in seconds, so the two sections add up to
             // 0.5 + 0.6 = 1.1 s.
             item->addTrimSection(TrimSection::create(0.2, 0.5));
             item->addTrimSection(TrimSection::create(1.0, 0.6));
             return item;
         },
         QSize(320, 240),
         1.1,
         0.0,
         {}},
        {"half volume",
         [] {
             auto item = quadrantItem();
             // Volume is a percentage: half the amplitude is 20·log10(0.5) = -6.02 dB against the
             // source.
             item->effect().volume = 50;
             return item;
         },
         QSize(320, 240),
         2.0,
         -6.02,
         {}},
        {"picture effects, watermark and filter together",
         [&] {
             auto item = quadrantItem();
             // These edits touch the picture alone, so the case also expects the size, the length
             // and the sound level to stay as they were.
             item->effect().brightness = 30;
             item->effect().deinterlace = 3;
             item->effect().enhance = 1;
             setWatermarkPicture(*item, mark, tagFRECT {0.1f, 0.1f, 0.2f, 0.2f});
             return item;
         },
         QSize(320, 240),
         2.0,
         0.0,
         {}},
        {"replacement sound, cut to the picture",
         [] {
             auto item = quadrantItem();
             item->mediaInfo().keepOriginalAudio = false;
             // The source's sound is dropped, so the expected level is the replacement's own,
             // given as an absolute figure and not as a change from the source.
             item->mediaInfo().setReplacementAudioPath(quietTone());
             return item;
         },
         QSize(320, 240),
         2.0,
         {},
         meanVolume(quietTone())},
        {"replacement sound of a trimmed item, at double volume",
         [] {
             auto item = quadrantItem();
             // One section of 1.0 s starting at 0.5 s sets the length. Volume 200 doubles the
             // amplitude of the replacement, which adds 20·log10(2) = 6.02 dB to its measured
             // level.
             item->addTrimSection(TrimSection::create(0.5, 1.0));
             item->mediaInfo().keepOriginalAudio = false;
             item->mediaInfo().setReplacementAudioPath(quietTone());
             item->effect().volume = 200;
             return item;
         },
         QSize(320, 240),
         1.0,
         {},
         meanVolume(quietTone()).value_or(0) + 6.02},
        {"merge of edited pieces",
         [&] {
             auto first = quadrantItem();
             first->cropRect() = tagRECT {0, 0, 160, 120};
             setWatermarkPicture(*first, mark, tagFRECT {0.5f, 0.5f, 0.7f, 0.7f});
             auto second = quadrantItem();
             turnRight(*second);
             setWatermarkPicture(*second, mark, tagFRECT {0.1f, 0.1f, 0.3f, 0.3f});
             second->effect().volume = 50;
             // The parent starts from the first piece's media info, and the expected frame is that
             // piece's crop, 160x120, although the turned second piece is 240x320. The length is
             // the sum of two 2 s clips.
             auto parent = IM_MediaItem::create(first->mediaInfo());
             parent->setFormatId(kSameAsSourceMp4);
             parent->addChild(first);
             parent->addChild(second);
             return parent;
         },
         QSize(160, 120),
         4.0,
         {},
         {}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = c.item();
        ASSERT_TRUE(item);
        const QString path = out.filePath(QStringLiteral("edit-%1.mp4").arg(++n));
        const auto task = converted(item, path);
        ASSERT_TRUE(task);
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const auto info = probe(path);
        const auto *video = firstStream(info, ZQStreamInfo::Kind::Video);
        ASSERT_TRUE(video && firstStream(info, ZQStreamInfo::Kind::Audio));
        EXPECT_EQ(QSize(video->videoSrcInfo.width, video->videoSrcInfo.height), c.size);
        // The length of a file falls on whole video frames and audio packets, so it can differ a
        // little from the exact sum.
        EXPECT_NEAR(info->duration, c.duration, 0.15);
        const auto level = meanVolume(path);
        ASSERT_TRUE(level);
        // The change is a difference of two measured levels; 0.8 dB leaves room for the lossy
        // audio encoding.
        if (c.volumeChange) {
            EXPECT_NEAR(*level - *source, *c.volumeChange, 0.8);
        }
        if (c.volume) {
            EXPECT_NEAR(*level, *c.volume, 0.8);
        }
    }
}

// A sound chosen to replace the source's keeps its own channels (the record's count is the source
// track's), trimmed or not, unless the output's codec takes fewer.
TEST_F(EditConversion, AReplacementSoundKeepsItsOwnChannels)
{
    // The sine source is mono, so aformat makes ffmpeg convert it to the wanted layout. The tone
    // lasts 3 s, longer than the 2 s clip. An empty string reports a failed run.
    const auto tone = [&](const QString &name, const QString &layout) {
        const QString path = out.filePath(name);
        return runFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=duration=3,aformat=channel_layouts=") + layout, path})
            ? path
            : QString();
    };
    const QString monoSource = out.filePath(QStringLiteral("mono source.mp4"));
    // Only the sound is encoded again, down to one channel; the picture is copied. The item's
    // record then says one channel while the replacement has two or six.
    ASSERT_TRUE(runFFmpeg({QStringLiteral("-i"), quadrantClip(), QStringLiteral("-ac"), QStringLiteral("1"),
                           QStringLiteral("-c:v"), QStringLiteral("copy"), monoSource}));
    const QString stereo = tone(QStringLiteral("stereo.wav"), QStringLiteral("stereo"));
    const QString mono = tone(QStringLiteral("mono.wav"), QStringLiteral("mono"));
    const QString surround = tone(QStringLiteral("surround.wav"), QStringLiteral("5.1"));
    ASSERT_FALSE(stereo.isEmpty() || mono.isEmpty() || surround.isEmpty());
    constexpr int kMp3 = 69;
    // Source and replacement differ in channel count in each case, so an output that follows the
    // source's record is caught. MP3 holds at most two channels, so the six of the 5.1 tone must
    // come out as 2 there.
    const struct
    {
        const char *name;
        QString source;
        QString sound;
        int format;
        bool trimmed;
        int channels;
    } cases[] = {
        {"stereo over a mono source", monoSource, stereo, kSameAsSourceMp4, false, 2},
        {"stereo over a trimmed mono source", monoSource, stereo, kSameAsSourceMp4, true, 2},
        {"mono over a stereo source", quadrantClip(), mono, kSameAsSourceMp4, false, 1},
        {"5.1 over a mono source", monoSource, surround, kSameAsSourceMp4, false, 6},
        {"5.1 into MP3, which takes two", monoSource, surround, kMp3, false, 2},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto item = itemWithFormat(c.source, c.format);
        ASSERT_TRUE(item);
        if (c.trimmed) {
            // Two sections mean the replacement has to be cut and joined as well, which must not
            // bring the source's channel count back.
            item->addTrimSection(TrimSection::create(0.2, 0.5));
            item->addTrimSection(TrimSection::create(1.0, 0.6));
        }
        item->mediaInfo().keepOriginalAudio = false;
        item->mediaInfo().setReplacementAudioPath(c.sound);
        // The file's extension has to match the chosen format, and the counter keeps the cases
        // from overwriting each other.
        const QString path = out.filePath(QStringLiteral("sound-%1").arg(++n)
                                          + (c.format == kMp3 ? QStringLiteral(".mp3") : QStringLiteral(".mp4")));
        const auto task = converted(item, path);
        ASSERT_TRUE(task);
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const auto info = probe(path);
        const auto *audio = firstStream(info, ZQStreamInfo::Kind::Audio);
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->audioInfo.channels, c.channels);
    }
}

// Files an edit reads must exist; the job says which one is missing instead of failing in ffmpeg.
TEST_F(EditConversion, MissingEditFilesAreReported)
{
    ConvertOptions options;
    options.tag = QStringLiteral("t");
    auto item = quadrantItem();
    // The rest of the watermark record is filled in, with both switches on and a position that has
    // an area, so the missing picture is what remains to be rejected.
    item->setEnableWatermark(true);
    item->setUseImageWatermark(true);
    item->setWatermarkImagePath(out.filePath(QStringLiteral("gone.png")));
    item->watermarkEffect().position = tagFRECT {0, 0, 0.5f, 0.5f};
    // build() only prepares the job and ffmpeg is not run, so the error text must come from the
    // builder's own check.
    auto job = ConvertArgumentBuilder::build(*item, out.filePath(QStringLiteral("x.mp4")), options);
    EXPECT_FALSE(job.isValid());
    EXPECT_TRUE(job.error.contains(QStringLiteral("gone.png"))) << job.error.toStdString();

    // A fresh item drops the watermark, so the second error can only concern the sound.
    item = quadrantItem();
    item->mediaInfo().keepOriginalAudio = false;
    item->mediaInfo().setReplacementAudioPath(out.filePath(QStringLiteral("gone.wav")));
    job = ConvertArgumentBuilder::build(*item, out.filePath(QStringLiteral("x.mp4")), options);
    EXPECT_FALSE(job.isValid());
    EXPECT_TRUE(job.error.contains(QStringLiteral("gone.wav"))) << job.error.toStdString();
}
