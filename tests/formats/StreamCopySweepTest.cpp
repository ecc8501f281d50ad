#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "FormatsTestMedia.h"
#include "FormatsTestSupport.h"
#include "FourCC.h"
#include "IM_ConvertTaskManager.h"
#include "IM_ConvertTaskManagerDelegate.h"
#include "IM_MediaItemExtended.h"
#include "MediaProbe.h"
#include "QelTranscodeKit.h"
#include "TestMedia.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Every format of the catalogue on sources whose codecs are and are not in its encoder lists, as the
// app decides and converts them: a stream the decision copies comes out packet for packet as it was
// in the source; every other stream is encoded to a codec of the format. A format that keeps the
// source as it is copies each stream whose codec its lists hold, the picture and the sound alike.
// The conversions (1 s, 160x120) and the packet hashes run in parallel up to the core count.

namespace {

using FormatsTestSupport::family;
using FormatsTestSupport::familyOfStream;

using Args = std::vector<std::string>;

struct Source
{
    const char *name;
    QString path;
    bool hasVideo;
};

QString generated(const char *name, const Args &args)
{
    Args argv {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1",
               "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1"};
    argv.insert(argv.end(), args.begin(), args.end());
    return QString::fromStdString(TestMedia::cachedFfmpeg(name, argv));
}

// Sources of the codecs the catalogue's lists name and miss: H.264 with AAC, and with AC-3 5.1 (a
// film as it comes in MKV), VP9 with Opus, MPEG-2 with MP2, and sound alone as MP3 and as FLAC.
QList<Source> videoSources()
{
    return {
        {"H.264+AAC in MP4", FormatsTestMedia::smallClip(), true},
        {"H.264+AC-3 5.1 in MKV",
         generated("streamcopy_h264_ac3.mkv",
                   {"-af", "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:v", "libx264", "-preset", "ultrafast",
                    "-pix_fmt", "yuv420p", "-c:a", "ac3", "-shortest", "-f", "matroska"}),
         true},
        {"VP9+Opus in WebM",
         generated("streamcopy_vp9_opus.webm",
                   {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "200k", "-c:a", "libopus",
                    "-ac", "2", "-shortest", "-f", "webm"}),
         true},
        {"MPEG-2+MP2 in MPG",
         generated("streamcopy_mpeg2_mp2.mpg",
                   {"-c:v", "mpeg2video", "-b:v", "800k", "-c:a", "mp2", "-ac", "2", "-b:a", "192k", "-shortest", "-f",
                    "mpeg"}),
         true},
    };
}

QList<Source> soundSources()
{
    return {
        {"MP3", generated("streamcopy_sound.mp3", {"-map", "1:a", "-c:a", "libmp3lame", "-ac", "2", "-f", "mp3"}),
         false},
        {"FLAC", generated("streamcopy_sound.flac", {"-map", "1:a", "-c:a", "flac", "-ac", "2", "-f", "flac"}), false},
    };
}

bool isSoundFormat(const FormatItem &format)
{
    const auto category = format.category();
    return category && category->category() && category->category()->cID() == 8;
}

bool listHolds(const QStringList &list, const QString &code)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const QString &entry) { return family(entry) == family(code); });
}

// The hash of a stream's packets as they are stored, in one framing whichever form the container
// keeps them in: H.264 and HEVC in start-code form without the access unit delimiters a transport
// stream adds, AAC without ADTS headers.
std::string packetHash(const QString &path, char kind, const QString &codecName)
{
    Args argv {"-i", path.toStdString(), "-map", std::string("0:") + kind + ":0", "-c", "copy"};
    if (codecName == QLatin1String("h264"))
        argv.insert(argv.end(), {"-bsf:v", "h264_mp4toannexb,filter_units=remove_types=9"});
    else if (codecName == QLatin1String("hevc"))
        argv.insert(argv.end(), {"-bsf:v", "hevc_mp4toannexb,filter_units=remove_types=35"});
    else if (codecName == QLatin1String("aac"))
        argv.insert(argv.end(), {"-bsf:a", "aac_adtstoasc"});
    argv.insert(argv.end(), {"-f", "streamhash", "-hash", "md5", "-"});
    const auto run = TestMedia::ffmpegCapturing(argv);
    const auto at = run.out.find("MD5=");
    return run.status == 0 && at != std::string::npos ? run.out.substr(at + 4, 32) : "failed: " + run.err;
}

struct Conversion
{
    FormatItemPtr format;
    const Source *source = nullptr;
    tagEncodeParamEx expected {};
    bool videoCopied = false;
    bool audioCopied = false;
    QString path;
    IM_ConvertTaskPtr task;
    ZQMediaFileInfoPtr output;
    ZQMediaFileInfoPtr input;
    std::string videoHash, audioHash, sourceVideoHash, sourceAudioHash;
};

// Runs the jobs on as many threads as there are cores.
void inParallel(std::vector<std::function<void()>> &jobs)
{
    std::atomic<std::size_t> next {0};
    std::vector<std::thread> threads;
    const int count = std::clamp(QThread::idealThreadCount(), 1, 16);
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&] {
            for (std::size_t j = next++; j < jobs.size(); j = next++)
                jobs[j]();
        });
    for (auto &t : threads)
        t.join();
}

struct EndSpy : IM_ConvertTaskManagerDelegate
{
    int endAll = 0;
    void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager &) override { ++endAll; }
};

// The catalogue is swept in groups (every fourth format), each a case of its own, so that the sweep
// can be shared among processes: alone it takes a few minutes, but on a machine loaded several times
// over its cores the whole came near the program's timeout.
constexpr int kGroups = 4;

class StreamCopySweep : public FormatsTestSupport::Fixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        FormatsTestMedia::installSourceCatalogue();
        FormatsTestMedia::installSourceRules();
    }
};

void checkStream(const Conversion &c, bool video)
{
    const auto &program = c.output->programInfos.first();
    const auto &streams = video ? program.videoStreamInfos : program.audioStreamInfos;
    const bool disabled = video ? c.expected.VideoDisable : c.expected.AudioDisable;
    if (disabled) {
        EXPECT_TRUE(streams.isEmpty());
        return;
    }
    ASSERT_EQ(streams.size(), 1);
    const auto &source = video ? c.input->programInfos.first().videoStreamInfos.first()
                               : c.input->programInfos.first().audioStreamInfos.first();
    const QStringList list = video ? c.format->getVideoEncList() : c.format->getAudioEncList();
    const bool copied = video ? c.videoCopied : c.audioCopied;
    const QString sourceCode = FourCCToString(source.fourCC);
    if (c.format->isSameAsSource()) {
        // The one rule: the codec is in the format's list (PCM, whose sample layout its code does
        // not say, is always encoded again; a VR picture always gets its projection).
        const bool expected
            = listHolds(list, sourceCode) && sourceCode != QLatin1String("PCM") && !(video && c.format->isVR());
        EXPECT_EQ(copied, expected) << (video ? "video " : "audio ") << sourceCode.toStdString();
    }
    if (copied) {
        EXPECT_EQ(video ? c.videoHash : c.audioHash, video ? c.sourceVideoHash : c.sourceAudioHash)
            << (video ? "the copied video" : "the copied audio") << " differs from the source's";
        return;
    }
    const std::uint32_t code = video ? c.expected.VideoParam.VideoFourCC : c.expected.AudioParam.AudioFourCC;
    EXPECT_EQ(familyOfStream(streams.first()), family(FourCCToString(code)));
    if (!list.isEmpty()) {
        EXPECT_TRUE(listHolds(list, FourCCToString(code)))
            << FourCCToString(code).toStdString() << " is not the format's";
    }
}

} // namespace

TEST_P(StreamCopySweep, CopiedStreamsKeepTheirPacketsAndTheOthersGetTheFormatsCodecs)
{
    const QList<Source> video = videoSources();
    const QList<Source> sound = soundSources();
    for (const Source &s : video + sound)
        ASSERT_FALSE(s.path.isEmpty()) << s.name;
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    EndSpy spy;
    IM_ConvertTaskManager queue(&spy);
    queue.setMaxNumOfConvTasks(std::clamp(QThread::idealThreadCount(), 1, IM_ConvertTaskManager::kMaxTasks));

    std::vector<Conversion> conversions;
    const auto formats = EncFormatMgr::sharedManager()->formatItems();
    for (qsizetype at = GetParam(); at < formats.size(); at += kGroups) {
        const auto &format = formats.at(at);
        if (format->checkCodec() != 0)
            continue; // no encoder on this machine: the picker refuses the format
        // Every picture source for a format whose lists decide; the common H.264 one for a format named
        // by its codecs (which holds or misses them, as the format is named); the sound sources and
        // the sound of two films for a sound format.
        QList<const Source *> chosen;
        if (isSoundFormat(*format)) {
            chosen << &video.at(1) << &video.at(2);
            for (const Source &s : sound)
                chosen << &s;
        } else if (format->isSameAsSource()) {
            for (const Source &s : video)
                chosen << &s;
        } else {
            chosen << &video.first();
        }
        for (const Source *s : chosen) {
            auto item = FormatsTestMedia::itemWithFormat(s->path, format->iD());
            ASSERT_TRUE(item) << format->title().toStdString() << " " << s->name;
            Extended::isMediaItemLossless(*item);
            // Large fixed pictures are made small: the sweep tests the streams, not the machine.
            auto &v = item->encodeParam()->VideoParam;
            if (v.VideoWidth > 640 && !item->mediaInfo().videoCopied) {
                v.VideoWidth = 320;
                v.VideoHeight = 160;
            }
            Conversion c;
            c.format = format;
            c.source = s;
            c.expected = ConvertArgumentBuilder::effectiveParam(*item);
            c.videoCopied = item->mediaInfo().videoCopied;
            c.audioCopied = item->mediaInfo().audioCopied;
            c.path = out.filePath(
                QStringLiteral("%1-%2%3").arg(format->iD()).arg(conversions.size()).arg(format->formatExt()));
            c.task = QelTranscodeKit::createConvertTask(item, c.path, nullptr);
            ASSERT_TRUE(c.task);
            queue.addTask(c.task);
            conversions.push_back(std::move(c));
        }
    }
    ASSERT_FALSE(conversions.empty());
    queue.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.endAll >= 1; }, 800000));

    // The packets of each copied stream and of its source, hashed in parallel.
    std::vector<std::function<void()>> hashes;
    QHash<QString, ZQMediaFileInfoPtr> inputs;
    for (Conversion &c : conversions) {
        if (!inputs.contains(c.source->path))
            inputs.insert(c.source->path, MediaProbe::probeFile(c.source->path));
        c.input = inputs.value(c.source->path);
        if (c.task->state() != IM_ConvertTask::Succeeded)
            continue;
        c.output = MediaProbe::probeFile(c.path);
        if (!c.input || !c.output || c.input->programInfos.isEmpty() || c.output->programInfos.isEmpty())
            continue;
        const auto &in = c.input->programInfos.first();
        const auto &outProgram = c.output->programInfos.first();
        if (c.videoCopied && !in.videoStreamInfos.isEmpty() && !outProgram.videoStreamInfos.isEmpty()) {
            hashes.push_back([&c, name = in.videoStreamInfos.first().codecName] {
                c.sourceVideoHash = packetHash(c.source->path, 'v', name);
                c.videoHash = packetHash(c.path, 'v', name);
            });
        }
        if (c.audioCopied && !in.audioStreamInfos.isEmpty() && !outProgram.audioStreamInfos.isEmpty()) {
            hashes.push_back([&c, name = in.audioStreamInfos.first().codecName] {
                c.sourceAudioHash = packetHash(c.source->path, 'a', name);
                c.audioHash = packetHash(c.path, 'a', name);
            });
        }
    }
    inParallel(hashes);

    int copies = 0;
    for (const Conversion &c : conversions) {
        SCOPED_TRACE(c.format->title().toStdString() + " (" + std::to_string(c.format->iD()) + ") from "
                     + c.source->name);
        if (c.task->state() != IM_ConvertTask::Succeeded) {
            ADD_FAILURE() << "the conversion failed: " << c.task->failureReason().toStdString();
            continue;
        }
        if (!c.output || c.output->programInfos.isEmpty() || !c.input || c.input->programInfos.isEmpty()) {
            ADD_FAILURE() << "the output does not play";
            continue;
        }
        if (c.source->hasVideo)
            checkStream(c, true);
        checkStream(c, false);
        copies += (c.videoCopied ? 1 : 0) + (c.audioCopied ? 1 : 0);
    }
    // The sweep means something only when both sides of the rule were met many times.
    EXPECT_GT(copies, 40 / kGroups);
}

INSTANTIATE_TEST_SUITE_P(EveryFourthFormat, StreamCopySweep, ::testing::Range(0, kGroups));
