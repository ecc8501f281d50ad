// A compressed (sized) row finishes as a plain row does: its output is checked, completed and put in
// place by the same code, so each case here runs both kinds of task on the same item and expects
// the same outcome. And a cancel that comes while an output is being put in place either keeps the
// file the output replaces or lets the task finish, never loses both.
#include "BusyMachine.h"
#include "EncFormatMgr.h"
#include "FFmpegConvertTask.h"
#include "IM_MediaItemExtended.h"
#include "MediaTagFile.h"
#include "OutputFlush.h"
#include "ProcessesNaming.h"
#include "TargetSizeConvertTask.h"
#include "TemporaryRun.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"
#include "VideoMediaMetaData.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace TranscodeTestSupport;

namespace {

enum class Kind { Plain, Sized };

const char *nameOf(Kind kind)
{
    return kind == Kind::Plain ? "plain" : "compressed";
}

class SizedConversion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installCatalogue();
        ASSERT_TRUE(out.isValid());
    }
    void TearDown() override { EncFormatMgr::installSharedManagerForTesting(nullptr); }

    QString output(Kind kind, const QString &name) const
    {
        return out.filePath(QLatin1String(kind == Kind::Plain ? "plain-" : "sized-") + name);
    }

    // A task of the kind, not started; a sized one aims at about 320 kbit/s.
    static IM_ConvertTaskPtr taskFor(Kind kind, const IM_MediaItemPtr &item, const QString &path,
                                     bool keepMetadata = true)
    {
        if (kind == Kind::Plain) {
            auto task = FFmpegConvertTask::create(item, path);
            task->setKeepMetadata(keepMetadata);
            return task;
        }
        const qint64 target = qint64(std::max(1.0, item->trimLength()) * 40000);
        auto task = TargetSizeConvertTask::create(item, path, target);
        task->setKeepMetadata(keepMetadata);
        return task;
    }

    static IM_ConvertTaskPtr run(Kind kind, const IM_MediaItemPtr &item, const QString &path, bool keepMetadata = true)
    {
        auto task = taskFor(kind, item, path, keepMetadata);
        task->start();
        EXPECT_TRUE(waitForEnd(*task, 240000));
        return task;
    }

    // 2 s of a picture of the size with sound and an SRT track of two cues, "Hello" from 0.5 s to 1 s
    // and "World" from 1.5 s to 1.9 s, in MKV; empty when it could not be made.
    QString subtitledSource(const QString &size) const
    {
        const QString srt = out.filePath(QStringLiteral("cues.srt"));
        {
            QFile file(srt);
            if (!file.open(QIODevice::WriteOnly))
                return {};
            file.write("1\n00:00:00,500 --> 00:00:01,000\nHello\n\n2\n00:00:01,500 --> 00:00:01,900\nWorld\n");
        }
        const QString source = out.filePath(QStringLiteral("subtitled-%1.mkv").arg(size));
        const bool made = runFFmpeg({QStringLiteral("-f"),
                                     QStringLiteral("lavfi"),
                                     QStringLiteral("-i"),
                                     QStringLiteral("testsrc2=size=%1:rate=25:duration=2").arg(size),
                                     QStringLiteral("-f"),
                                     QStringLiteral("lavfi"),
                                     QStringLiteral("-i"),
                                     QStringLiteral("sine=duration=2"),
                                     QStringLiteral("-i"),
                                     srt,
                                     QStringLiteral("-map"),
                                     QStringLiteral("0:v"),
                                     QStringLiteral("-map"),
                                     QStringLiteral("1:a"),
                                     QStringLiteral("-map"),
                                     QStringLiteral("2:s"),
                                     QStringLiteral("-c:v"),
                                     QStringLiteral("libx264"),
                                     QStringLiteral("-preset"),
                                     QStringLiteral("ultrafast"),
                                     QStringLiteral("-c:a"),
                                     QStringLiteral("aac"),
                                     QStringLiteral("-c:s"),
                                     QStringLiteral("srt"),
                                     source});
        QFile::remove(srt);
        return made ? source : QString();
    }

    // The item of the source, trimmed to 0.4 s - 1.6 s, keeping its subtitle tracks.
    static IM_MediaItemPtr trimmedWithSubtitles(const QString &source)
    {
        auto item = itemWithFormat(source, 47);
        if (item) {
            item->setIsKeepAllSubtitle(true);
            item->addTrimSection(TrimSection::create(0.4, 1.2));
        }
        return item;
    }

    // The cues of the source as the trimmed item's output holds them.
    static bool holdsTheCutCues(const QString &cues)
    {
        return cues.contains(QStringLiteral("00:00:00,100 --> 00:00:00,600\nHello"))
            && cues.contains(QStringLiteral("00:00:01,100 --> 00:00:01,200\nWorld"));
    }

    QTemporaryDir out;
};

// The first subtitle track of a file as SubRip text (times and cues), read by the ffmpeg program.
QString subtitlesOf(const QString &path)
{
    QByteArray srt;
    if (!runFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:s:0"), QStringLiteral("-f"),
                    QStringLiteral("srt"), QStringLiteral("-")},
                   &srt))
        return {};
    return QString::fromUtf8(srt);
}

QString videoSideData(const QString &path)
{
    const QByteArray probed
        = ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                         QStringLiteral("stream_side_data"), QStringLiteral("-of"), QStringLiteral("default"), path});
    return QString::fromUtf8(probed);
}

bool hasCover(const QString &path)
{
    return outputStreams(path).contains(qMakePair(QStringLiteral("video"), true));
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds the placing of an output at its first flush of one kind (the hidden file, before the rename; the
// folder, after it) until released, for as long as it lives.
class PlacingHold
{
public:
    PlacingHold()
    {
        OutputFlush::setFunctionForTesting([this](const QString &path, OutputFlush::What what) {
            std::unique_lock lock(m_mutex);
            const bool holdHere = what == m_at
                && (what == OutputFlush::What::Folder || QFileInfo(path).fileName().startsWith(QLatin1Char('.')));
            if (!holdHere || m_reached)
                return 0;
            m_reached = true;
            m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_released; });
            return 0;
        });
    }
    ~PlacingHold()
    {
        release();
        OutputFlush::setFunctionForTesting({});
    }
    PlacingHold(const PlacingHold &) = delete;
    PlacingHold &operator=(const PlacingHold &) = delete;

    // Holds the next placing at `at`.
    void arm(OutputFlush::What at)
    {
        std::lock_guard lock(m_mutex);
        m_at = at;
        m_reached = m_released = false;
    }
    bool isReached() const
    {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    OutputFlush::What m_at = OutputFlush::What::File;
    bool m_reached = false;
    bool m_released = false;
};

// Starts the task, and once its output stands at the hold, cancels it there and lets the placing go on.
::testing::AssertionResult cancelAtTheHold(IM_ConvertTask &task, PlacingHold &hold)
{
    task.start();
    if (!QTest::qWaitFor([&] { return hold.isReached() || task.isStop(); }, 240000))
        return ::testing::AssertionFailure() << "the output never reached the hold";
    if (task.isStop())
        return ::testing::AssertionFailure() << "the task ended first: " << task.failureReason().toStdString();
    task.cancel();
    hold.release();
    return ::testing::AssertionSuccess();
}

} // namespace

// A Matroska file cut short still states its whole length: the worker converts what it can read and
// ends with 0. Both rows give that file with the note that it is much shorter than the source. The
// sized row used to break off in its second pass: its first pass wrote to no file, so no frame was
// repeated to keep the output's constant rate, and the second pass met more frames than the first
// had statistics for ("Incomplete MB-tree stats file"; an encoder preset above the fastest keeps
// those statistics).
TEST_F(SizedConversion, ASourceCutShortGivesItsFileWithANote)
{
    const QByteArray whole = contentsOf(gopClip(QStringLiteral(".mkv")));
    ASSERT_FALSE(whole.isEmpty());
    const QString cut = out.filePath(QStringLiteral("cut.mkv"));
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(whole.left(whole.size() / 5));
    }
    for (const Kind kind : {Kind::Plain, Kind::Sized}) {
        SCOPED_TRACE(nameOf(kind));
        auto item = itemWithFormat(cut, 47);
        ASSERT_TRUE(item);
        item->encodeParam()->VideoParam.VideoEncodeSpeed = 2; // a preset that keeps per-block statistics
        const QString path = output(kind, QStringLiteral("cut.mp4"));
        const auto task = run(kind, item, path);
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        EXPECT_LT(probe(path)->duration, item->length() * 0.8) << "the cut is real";
        EXPECT_TRUE(task->resultNote().contains(QStringLiteral("much shorter than the source")))
            << task->resultNote().toStdString();
        EXPECT_EQ(filesIn(out.path()).filter(QStringLiteral(".part")), QStringList()) << "no scratch file is left";
    }
}

// A section lying wholly past the data of a source cut short (that still states its full length)
// holds no picture: the first pass encodes none and leaves no statistics. The row says so, not the
// encoder's complaint about the statistics the next pass then misses.
TEST_F(SizedConversion, ATrimHoldingNoPictureFailsSayingSo)
{
    const QByteArray whole = contentsOf(gopClip(QStringLiteral(".mkv")));
    ASSERT_FALSE(whole.isEmpty());
    const QString cut = out.filePath(QStringLiteral("cut.mkv"));
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(whole.left(whole.size() / 5));
    }
    auto item = itemWithFormat(cut, 47);
    ASSERT_TRUE(item);
    item->addTrimSection(TrimSection::create(2.5, 1.0));
    const QString path = output(Kind::Sized, QStringLiteral("nothing.mp4"));
    const auto task = run(Kind::Sized, item, path);
    EXPECT_EQ(task->state(), IM_ConvertTask::Failed);
    EXPECT_EQ(task->failureReason(), TargetSizeConvertTask::noPictureReason());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(filesIn(out.path()).filter(QStringLiteral(".part")), QStringList()) << "no scratch file is left";
}

// A trimmed row that keeps its subtitle tracks gets them cut like its picture, the sized row through
// the same cue cutting as the plain one: the same cues at the same times.
TEST_F(SizedConversion, ATrimmedRowKeepsItsSubtitlesCut)
{
    const QString source = subtitledSource(QStringLiteral("160x120"));
    ASSERT_FALSE(source.isEmpty());
    QString plainCues;
    for (const Kind kind : {Kind::Plain, Kind::Sized}) {
        SCOPED_TRACE(nameOf(kind));
        auto item = trimmedWithSubtitles(source);
        ASSERT_TRUE(item);
        const QString path = output(kind, QStringLiteral("trim.mp4"));
        const auto task = run(kind, item, path);
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        EXPECT_TRUE(task->resultNote().isEmpty()) << task->resultNote().toStdString();
        const QString cues = subtitlesOf(path);
        EXPECT_TRUE(holdsTheCutCues(cues)) << cues.toStdString();
        if (kind == Kind::Plain)
            plainCues = cues;
        else
            EXPECT_EQ(cues, plainCues);
        EXPECT_EQ(filesIn(out.path()).filter(QStringLiteral(".part")), QStringList()) << "no scratch file is left";
    }
}

// Another instance starting on this home sweeps the output folders while a conversion runs (paused
// here once its files are there: the cut cues, the worker's file and, sized, the first pass's
// statistics): the run holds every one of them, so the sweep takes none, and the run ends as it would
// have. The sized run used to hold none: its cues went, and the second pass failed for want of them.
TEST_F(SizedConversion, AnotherInstancesStartLeavesARunningConversionsFilesAlone)
{
    // Large enough, at a slow preset, that the passes take a while.
    const QString source = subtitledSource(QStringLiteral("1280x720"));
    ASSERT_FALSE(source.isEmpty());
    // The run's files in the output folder, as one line.
    const auto runFiles = [this] {
        QStringList files = filesIn(out.path());
        files.removeIf([](const QString &name) { return !TemporaryRun::isTemporaryName(name); });
        return files.join(QLatin1Char(' ')).toStdString();
    };
    for (const Kind kind : {Kind::Plain, Kind::Sized}) {
        SCOPED_TRACE(nameOf(kind));
        auto item = trimmedWithSubtitles(source);
        ASSERT_TRUE(item);
        item->encodeParam()->VideoParam.VideoEncodeSpeed = 4;
        const QString path = output(kind, QStringLiteral("swept.mp4"));
        auto task = taskFor(kind, item, path);
        task->start();
        const std::string working = kind == Kind::Sized ? ".passlog" : ".part";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return task->isStop()
                    || (task->state() == IM_ConvertTask::Converting && runFiles().find(working) != std::string::npos);
            },
            120000));
        task->pause();
        ASSERT_FALSE(task->isStop()) << "the run ended before the sweep: " << task->failureReason().toStdString();
        // The pause is a stop signal, which each of the worker's threads takes in its own time: on a
        // busy machine one may still end a rename of its statistics after the pause returned.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QList<int> workers = processesNaming(out.path());
                return std::all_of(workers.begin(), workers.end(), everyThreadStopped);
            },
            kBusyMachineWait));
        const std::string before = runFiles();
        EXPECT_EQ(TemporaryRun::removeLeftovers({out.path()}), 0) << before;
        EXPECT_EQ(runFiles(), before);
        task->resume();
        ASSERT_TRUE(waitForEnd(*task, 240000));
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const QString cues = subtitlesOf(path);
        EXPECT_TRUE(holdsTheCutCues(cues)) << cues.toStdString();
        EXPECT_EQ(runFiles(), "") << "the run left its files behind";
    }
}

// A row in a VR mode gets the spherical side data its mode says, sized or not.
TEST_F(SizedConversion, AVRRowKeepsItsSphericalSideData)
{
    for (const Kind kind : {Kind::Plain, Kind::Sized}) {
        SCOPED_TRACE(nameOf(kind));
        auto item = itemWithFormat(twoSecondClip(), 47);
        ASSERT_TRUE(item);
        Extended::setVRMode(*item, 1); // 2D 360
        const QString path = output(kind, QStringLiteral("vr.mp4"));
        const auto task = run(kind, item, path);
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const QString side = videoSideData(path);
        EXPECT_TRUE(side.contains(QStringLiteral("side_data_type=Spherical Mapping"))) << side.toStdString();
        EXPECT_TRUE(side.contains(QStringLiteral("projection=equirectangular"))) << side.toStdString();
    }
}

// A source whose tags hold a cover (a picture stream beside its TV-show tags, as the metadata editor
// writes them) keeps it in its output while "Keep Media Metadata" is on, and leaves it with the other
// tags when it is off; into an MP4 and an MP3, sized or not.
TEST_F(SizedConversion, TheSourcesCoverAndAtomsFollowKeepMediaMetadata)
{
    const QString picture = out.filePath(QStringLiteral("cover.png"));
    {
        QImage image(600, 600, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        ASSERT_TRUE(image.save(picture));
    }
    const QString covered = out.filePath(QStringLiteral("covered.mp4"));
    ASSERT_TRUE(QFile::copy(twoSecondClip(), covered));
    VideoMediaMetaData tags;
    tags.mediaType = MediaMetaData::MediaTypeTVShow;
    tags.title = QStringLiteral("Pilot");
    tags.tvname = QStringLiteral("The Show");
    tags.season = QStringLiteral("1");
    tags.episode = QStringLiteral("2");
    tags.actors = QStringList {QStringLiteral("Alice"), QStringLiteral("Bob")};
    tags.contentRating = QStringLiteral("PG-13");
    tags.artworkPath = picture;
    QString why;
    ASSERT_TRUE(MediaTagFile::write(covered, tags, &why)) << why.toStdString();
    ASSERT_TRUE(hasCover(covered));
    ASSERT_TRUE(outputTags(covered).value(QStringLiteral("itunmovi")).contains(QLatin1String("Bob")));
    ASSERT_FALSE(outputTags(covered).value(QStringLiteral("itunextc")).isEmpty());

    const struct
    {
        int format;
        const char *name;
    } formats[] = {{47, "covered.mp4"}, {69, "covered.mp3"}};
    for (const Kind kind : {Kind::Plain, Kind::Sized}) {
        for (const auto &f : formats) {
            for (const bool keep : {true, false}) {
                SCOPED_TRACE(nameOf(kind));
                SCOPED_TRACE(f.name);
                SCOPED_TRACE(keep ? "kept" : "not kept");
                auto item = itemWithFormat(covered, f.format);
                ASSERT_TRUE(item);
                const QString path
                    = output(kind, QLatin1String(keep ? "kept-" : "dropped-") + QString::fromLatin1(f.name));
                const auto task = run(kind, item, path, keep);
                ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
                EXPECT_TRUE(task->resultNote().isEmpty()) << task->resultNote().toStdString();
                EXPECT_EQ(hasCover(path), keep);
                EXPECT_EQ(outputTags(path).value(QStringLiteral("title")) == QLatin1String("Pilot"), keep);
                if (f.format == 47) {
                    // The cast and the rating live in atoms the converter drops: they are carried over.
                    const auto written = outputTags(path);
                    EXPECT_EQ(written.value(QStringLiteral("show")) == QLatin1String("The Show"), keep);
                    EXPECT_EQ(written.value(QStringLiteral("itunmovi")).contains(QLatin1String("Alice"))
                                  && written.value(QStringLiteral("itunmovi")).contains(QLatin1String("Bob")),
                              keep);
                    EXPECT_EQ(written.value(QStringLiteral("itunextc")),
                              keep ? outputTags(covered).value(QStringLiteral("itunextc")) : QString());
                }
            }
        }
    }
}

// The cover and the tags are put in after the runs, and count in the size asked: a cover of about
// 100 KB and a long cast list on a clip compressed to 300 KB leave the picture and sound the rest,
// instead of a file well over the size it is said to be compressed to.
TEST_F(SizedConversion, TheCoverCountsInTheSizeAsked)
{
    const QString picture = out.filePath(QStringLiteral("noise.png"));
    {
        // Noise does not compress: the PNG weighs about what its pixels do.
        QImage image(190, 190, QImage::Format_RGB32);
        quint32 seed = 12345;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                image.setPixel(x, y, seed >> 8);
            }
        }
        ASSERT_TRUE(image.save(picture));
    }
    ASSERT_GT(QFileInfo(picture).size(), 90000);
    const QString covered = out.filePath(QStringLiteral("noisy-cover.mp4"));
    ASSERT_TRUE(QFile::copy(twoSecondClip(), covered));
    VideoMediaMetaData tags;
    tags.title = QStringLiteral("Noise");
    for (int i = 0; i < 150; ++i)
        tags.actors << QStringLiteral("Actor number %1 of a cast long enough to weigh in the file").arg(i);
    tags.artworkPath = picture;
    QString why;
    ASSERT_TRUE(MediaTagFile::write(covered, tags, &why)) << why.toStdString();

    constexpr qint64 target = 300000;
    auto item = itemWithFormat(covered, 47);
    ASSERT_TRUE(item);
    const QString path = output(Kind::Sized, QStringLiteral("noisy-cover.mp4"));
    auto task = TargetSizeConvertTask::create(item, path, target);
    task->setKeepMetadata(true);
    task->start();
    ASSERT_TRUE(waitForEnd(*task, 240000));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_TRUE(hasCover(path));
    EXPECT_TRUE(outputTags(path).value(QStringLiteral("itunmovi")).contains(QLatin1String("Actor number 149")));
    EXPECT_LE(QFileInfo(path).size(), target);
    EXPECT_GE(QFileInfo(path).size(), target * 9 / 10);
}

// Cancel while a finished output is being put in place over a file that is there already (the user
// chose Replace): before the output has taken its name the task ends cancelled and the old file is
// as it was; after that the new file stays and the task has finished, with a note that says the
// cancel came too late and the old file was replaced (without an old file, only the first). Either
// way no file is lost and nothing hidden is left. The placing is held at its flush of the file
// (before the rename) or of the folder (after it) until the cancel has been asked for.
TEST_F(SizedConversion, ACancelWhileTheOutputIsPutInPlaceLosesNoFile)
{
    PlacingHold hold;
    const QByteArray old = "the file the user chose to replace";
    const struct
    {
        bool afterRename;
        bool replaces;
    } cases[] = {{false, true}, {true, true}, {true, false}};
    for (const Kind kind : {Kind::Plain, Kind::Sized}) {
        for (const auto &[afterRename, replaces] : cases) {
            SCOPED_TRACE(nameOf(kind));
            SCOPED_TRACE(afterRename ? "after the rename" : "before the rename");
            SCOPED_TRACE(replaces ? "over an old file" : "a new name");
            hold.arm(afterRename ? OutputFlush::What::Folder : OutputFlush::What::File);
            QTemporaryDir folder;
            const QString path = folder.filePath(QStringLiteral("replaced.mp4"));
            if (replaces) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(old);
            }
            auto task = taskFor(kind, itemWithFormat(clip(), 47), path);
            ASSERT_TRUE(cancelAtTheHold(*task, hold));
            ASSERT_TRUE(waitForEnd(*task));
            EXPECT_EQ(filesIn(folder.path()), QStringList {QStringLiteral("replaced.mp4")});
            if (afterRename) {
                EXPECT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
                EXPECT_TRUE(probe(path)) << "the new file is in place";
                EXPECT_NE(contentsOf(path), old);
                EXPECT_EQ(task->resultNote().toStdString(),
                          replaces ? "Converted; the cancel came too late and the earlier file was replaced"
                                   : "Converted; the cancel came too late");
            } else {
                EXPECT_EQ(task->state(), IM_ConvertTask::Cancelled);
                EXPECT_EQ(contentsOf(path), old);
            }
        }
    }
}

// A task let go while its output is put in place (the compressor's window closed after its Cancel) is
// waited for, and what became of its output, which nobody is told of any more, is in the log: here
// it took its name before the cancel reached it.
TEST_F(SizedConversion, ATaskLetGoWhileItsOutputIsPutInPlaceLogsWhatBecameOfIt)
{
    PlacingHold hold;
    for (const Kind kind : {Kind::Plain, Kind::Sized}) {
        SCOPED_TRACE(nameOf(kind));
        hold.arm(OutputFlush::What::Folder);
        const QString path = output(kind, QStringLiteral("let-go.mp4"));
        auto task = taskFor(kind, itemWithFormat(clip(), 47), path);
        ASSERT_TRUE(cancelAtTheHold(*task, hold));
        task.reset();
        EXPECT_TRUE(probe(path)) << "the output is in place";
        EXPECT_TRUE(logText().contains(
            QStringLiteral("Conversion to %1 succeeded: Converted; the cancel came too late").arg(path)));
    }
}
