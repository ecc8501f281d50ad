#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "FFmpegConvertTask.h"
#include "H264Reordering.h"
#include "LosslessDecision.h"
#include "QelTranscodeKit.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <set>

using namespace TranscodeTestSupport;

namespace {

constexpr int kClipWidth = 160;
constexpr int kClipHeight = 120;
constexpr int kFrameBytes = kClipWidth * kClipHeight;
constexpr double kFrame = 0.04;

// The frames of a file's picture in presentation order, as grey pictures.
QList<QByteArray> decodedFrames(const QString &path)
{
    QByteArray raw;
    if (!runFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                    QStringLiteral("-vsync"), QStringLiteral("passthrough"), QStringLiteral("-f"),
                    QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("gray"),
                    QStringLiteral("-")},
                   &raw))
        return {};
    QList<QByteArray> frames;
    for (qsizetype at = 0; at + kFrameBytes <= raw.size(); at += kFrameBytes)
        frames << raw.mid(at, kFrameBytes);
    return frames;
}

double meanDifference(const QByteArray &a, const QByteArray &b)
{
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        sum += std::abs(int(std::uint8_t(a.at(i))) - int(std::uint8_t(b.at(i))));
    return sum / double(a.size());
}

struct Packet
{
    double pts = 0;
    bool key = false;
    QString hash;
};

// The video packets of a file as ffprobe lists them (decoding order), with their data's hash.
QList<Packet> videoPackets(const QString &path)
{
    const QByteArray probed = ffprobeOutput(
        {QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_packets"),
         QStringLiteral("-show_data_hash"), QStringLiteral("MD5"), QStringLiteral("-show_entries"),
         QStringLiteral("packet=pts_time,flags,data_hash"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    if (probed.isEmpty())
        return {};
    QList<Packet> packets;
    for (const QByteArray &line : probed.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() < 3)
            continue;
        packets.append({fields.at(0).toDouble(), fields.at(1).startsWith('K'), QString::fromLatin1(fields.at(2))});
    }
    return packets;
}

double streamDuration(const QString &path, const QString &stream)
{
    const QByteArray probed
        = ffprobeOutput({QStringLiteral("-select_streams"), stream, QStringLiteral("-show_entries"),
                         QStringLiteral("stream=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    return probed.trimmed().toDouble();
}

// The NAL units of the sequence and picture parameter sets of an MP4's sample entry (from its avcC,
// as ffprobe prints it) and those its packets carry.
struct ParameterSets
{
    QList<QByteArray> header;
    QList<QByteArray> inBand;
};

QList<QByteArray> nalUnits(const QByteArray &annexB)
{
    QList<QByteArray> units;
    qsizetype start = -1;
    for (qsizetype i = 0; i + 3 <= annexB.size(); ++i) {
        if (annexB.at(i) == 0 && annexB.at(i + 1) == 0 && annexB.at(i + 2) == 1) {
            if (start >= 0) {
                qsizetype end = i;
                while (end > start && annexB.at(end - 1) == 0)
                    --end;
                units << annexB.mid(start, end - start);
            }
            start = i + 3;
            i += 2;
        }
    }
    if (start >= 0)
        units << annexB.mid(start);
    return units;
}

ParameterSets parameterSets(const QString &mp4)
{
    ParameterSets sets;
    const QByteArray probed
        = ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                         QStringLiteral("stream=extradata"), QStringLiteral("-show_data"), mp4});
    QByteArray avcc;
    for (const QByteArray &line : probed.split('\n')) {
        // "00000000: 0164 001f ffe1 001a 6764 001f acd9 4050  .d......gd....@P"
        const qsizetype colon = line.indexOf(": ");
        if (colon != 8)
            continue;
        avcc += QByteArray::fromHex(line.mid(colon + 2, 40).replace(' ', ""));
    }
    if (avcc.size() > 6 && avcc.at(0) == 1) {
        qsizetype at = 5;
        for (int list = 0; list < 2 && at < avcc.size(); ++list) {
            const int count = list == 0 ? (avcc.at(at) & 0x1f) : std::uint8_t(avcc.at(at));
            ++at;
            for (int i = 0; i < count && at + 2 <= avcc.size(); ++i) {
                const int length = (std::uint8_t(avcc.at(at)) << 8) | std::uint8_t(avcc.at(at + 1));
                sets.header << avcc.mid(at + 2, length);
                at += 2 + length;
            }
        }
    }
    // The packets as they are, in start-code form (no parameter sets added to them).
    QByteArray stream;
    runFFmpeg({QStringLiteral("-i"), mp4, QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-c"),
               QStringLiteral("copy"), QStringLiteral("-bsf:v"), QStringLiteral("h264_mp4toannexb"),
               QStringLiteral("-f"), QStringLiteral("h264"), QStringLiteral("-")},
              &stream);
    for (const QByteArray &unit : nalUnits(stream)) {
        const int type = unit.isEmpty() ? 0 : unit.at(0) & 0x1f;
        if ((type == 7 || type == 8) && !sets.inBand.contains(unit))
            sets.inBand << unit;
    }
    return sets;
}

// From a stream's first packet to the end of its last, as its packets say (Matroska states no
// stream duration).
double streamSpan(const QString &path, const QString &stream)
{
    const QByteArray probed = ffprobeOutput({QStringLiteral("-select_streams"), stream, QStringLiteral("-show_entries"),
                                             QStringLiteral("packet=pts_time,duration_time"), QStringLiteral("-of"),
                                             QStringLiteral("csv=p=0"), path});
    double first = 1e9, end = -1e9;
    for (const QByteArray &line : probed.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() < 2)
            continue;
        first = std::min(first, fields.at(0).toDouble());
        end = std::max(end, fields.at(0).toDouble() + fields.at(1).toDouble());
    }
    return end - first;
}

// 6 s, 160x120, 25 fps H.264 with a keyframe every 10 frames, its sound silent but for a 1 kHz
// burst of 5 ms every 0.2 s, from 0.1 s on: the bursts mark the sound's time line. `codec` the
// sound's, `container` the muxer ("matroska", "mpegts", "mp4"; "vob" takes MPEG-2 in groups of 15
// pictures with B-frames, as a camera writes it, its streams starting half a second in).
QString clickClip(const std::string &codec, const std::string &container)
{
    std::vector<std::string> args {
        "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=6",
        "-f", "lavfi", "-i", "aevalsrc='if(lt(mod(t-0.1+1,0.2),0.005),0.8*sin(2*PI*1000*t),0)':s=48000:d=6"};
    const std::vector<std::string> picture = container == "vob"
        ? std::vector<std::string> {"-c:v", "mpeg2video", "-q:v", "2", "-g", "15", "-bf", "2"}
        : std::vector<std::string> {"-c:v",        "libx264", "-preset",       "veryfast", "-g",       "10",
                                    "-keyint_min", "10",      "-sc_threshold", "0",        "-pix_fmt", "yuv420p"};
    args.insert(args.end(), picture.begin(), picture.end());
    args.insert(args.end(), {"-c:a", codec, "-b:a", "192k", "-shortest", "-f", container});
    return generated("smartcut-clicks-" + codec + "." + container, args);
}

// 6 s, 160x120, 25 fps H.264 as libx264 writes it by default (B-frames in a pyramid: pictures wait up
// to two frames to show) with a keyframe every second, and AAC, in Matroska. A cut early in a group
// leaves many frames to encode before the first copied one.
QString pyramidClip()
{
    std::vector<std::string> args {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=6",
                                   "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=6"};
    args.insert(args.end(),
                {"-c:v", "libx264", "-preset", "veryfast", "-x264-params", "keyint=25:min-keyint=25:scenecut=0",
                 "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "-f", "matroska"});
    return generated("smartcut-pyramid.mkv", args);
}

struct Section
{
    int first; // source frame numbers, the last one excluded
    int end;
};

class SmartCut : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installCatalogue();
        ASSERT_TRUE(out.isValid());
    }
    void TearDown() override { EncFormatMgr::installSharedManagerForTesting(nullptr); }

    IM_MediaItemPtr trimmed(const QString &source, const QList<Section> &sections) const
    {
        auto item = itemWithFormat(source, 47); // "MP4": H.264 goes in as it is
        for (const auto &s : sections)
            item->addTrimSection(TrimSection::create(s.first * kFrame, (s.end - s.first) * kFrame));
        return item;
    }

    // Converts the item into output: the task's job once it has succeeded as a smart cut, else null
    // (and the test fails).
    // With `copied` false, the task's job whose picture is encoded instead.
    const ConvertJob *smartCut(const IM_MediaItemPtr &item, const QString &output, bool copied = true)
    {
        IM_ConvertTaskPtr task = QelTranscodeKit::createConvertTask(item, output, &spy);
        if (!task) {
            ADD_FAILURE() << "no task";
            return nullptr;
        }
        tasks.push_back(task);
        task->start();
        if (!waitForEnd(*task, 120000) || task->state() != IM_ConvertTask::Succeeded) {
            ADD_FAILURE() << "not converted: " << task->failureReason().toStdString();
            return nullptr;
        }
        const auto *ffmpegTask = dynamic_cast<FFmpegConvertTask *>(task.get());
        if (!ffmpegTask || ffmpegTask->job().smartCut != copied) {
            ADD_FAILURE() << (copied ? "not a smart cut" : "a smart cut");
            return nullptr;
        }
        return &ffmpegTask->job();
    }

    // Each frame of the cut is the source frame expected at its place: near it (within `tolerance`
    // in mean grey levels), and nearer to it than to the frames beside it (none is shifted).
    static void expectSourceFrames(const QList<QByteArray> &cut, const QList<QByteArray> &original,
                                   const QList<int> &expected, double tolerance)
    {
        ASSERT_EQ(cut.size(), expected.size());
        for (int k = 0; k < cut.size(); ++k) {
            const int f = expected.at(k);
            SCOPED_TRACE(f);
            const double own = meanDifference(cut.at(k), original.at(f));
            EXPECT_LT(own, tolerance);
            for (const int other : {f - 1, f + 1}) {
                if (other >= 0 && other < original.size()) {
                    EXPECT_LT(own, meanDifference(cut.at(k), original.at(other)));
                }
            }
        }
    }

    QTemporaryDir out;
    TaskSpy spy;
    std::vector<IM_ConvertTaskPtr> tasks;
};

// Three sections of a source with a keyframe every 10 frames: one cut inside a group at both ends,
// one starting on a keyframe. The frames are the source's own at every cut, the groups inside the
// sections are the source's packets, and the sound lasts as long as the picture.
TEST_F(SmartCut, CopiesWholeGroupsAndEncodesOnlyTheFramesAtTheCuts)
{
    const QList<Section> sections {{3, 32}, {51, 75}, {80, 95}};
    // Groups that lie wholly inside a section: frames 10-19, 20-29, 60-69, 80-89.
    const QList<Section> copiedGroups {{10, 20}, {20, 30}, {60, 70}, {80, 90}};
    for (const QString &extension : {QStringLiteral(".mp4"), QStringLiteral(".mkv")}) {
        SCOPED_TRACE(extension.toStdString());
        const QString source = gopClip(extension);
        auto item = trimmed(source, sections);
        const QString output = out.filePath(QStringLiteral("cut") + extension + QStringLiteral(".mp4"));
        ASSERT_TRUE(smartCut(item, output));

        const QList<QByteArray> original = decodedFrames(source);
        const QList<QByteArray> cut = decodedFrames(output);
        ASSERT_EQ(original.size(), 100);
        QList<int> expected;
        for (const auto &s : sections) {
            for (int f = s.first; f < s.end; ++f)
                expected << f;
        }
        ASSERT_EQ(cut.size(), expected.size());
        std::set<int> copiedFrames;
        for (const auto &g : copiedGroups) {
            for (int f = g.first; f < g.end; ++f)
                copiedFrames.insert(f);
        }
        for (int k = 0; k < cut.size(); ++k) {
            const int f = expected.at(k);
            SCOPED_TRACE(f);
            const double own = meanDifference(cut.at(k), original.at(f));
            if (copiedFrames.count(f)) {
                EXPECT_EQ(own, 0.0); // decoded from the source's own packets
            } else {
                EXPECT_LT(own, 2.0);
                // Nearer to its own source frame than to the frames beside it: no frame is shifted.
                for (const int other : {f - 1, f + 1}) {
                    if (other >= 0 && other < original.size()) {
                        EXPECT_LT(own, meanDifference(cut.at(k), original.at(other)));
                    }
                }
            }
        }

        // The source's packets of the copied groups are in the output as they were (the keyframe
        // gains its parameter sets in front).
        const QList<Packet> sourcePackets = videoPackets(source);
        ASSERT_FALSE(sourcePackets.isEmpty());
        // Matroska's first frame may show a little after 0.
        const double start = std::min_element(sourcePackets.cbegin(), sourcePackets.cend(), [](auto &a, auto &b) {
                                 return a.pts < b.pts;
                             })->pts;
        QSet<QString> outputHashes;
        for (const auto &p : videoPackets(output))
            outputHashes.insert(p.hash);
        int checked = 0;
        for (const auto &p : sourcePackets) {
            const int f = int(std::lround((p.pts - start) / kFrame));
            if (p.key || !copiedFrames.count(f))
                continue;
            EXPECT_TRUE(outputHashes.contains(p.hash)) << "frame " << f;
            ++checked;
        }
        EXPECT_EQ(checked, int(copiedFrames.size()) - int(copiedGroups.size()));

        // Sound and picture end together, within a frame.
        const double picture = streamDuration(output, QStringLiteral("v:0"));
        EXPECT_NEAR(picture, expected.size() * kFrame, kFrame);
        EXPECT_NEAR(streamDuration(output, QStringLiteral("a:0")), picture, kFrame);
    }
}

// The kinds of trims the smart cut takes, each checked from outside: open groups of pictures whose
// first frames refer to the group before (in two and three sections), a transport stream whose times
// start late, and one section. Sections start and end between frames. The output holds exactly the
// source frames whose times lie in the sections, each the source's own (none shifted or repeated)
// and lasting one frame time, decodes without a complaint, and its sound lasts as long as its picture.
TEST_F(SmartCut, KeepsExactlyTheFramesOfEachSection)
{
    struct Case
    {
        const char *name;
        QString source;
        int formatId;
        const char *extension;
        QList<QPair<double, double>> sections; // seconds from the file's start
    };
    const QList<Case> cases {
        {"open groups, two sections", openGopClip(), 57, ".mkv", {{0.53, 2.3}, {3.1, 5.02}}},
        {"open groups, three sections", openGopClip(), 57, ".mkv", {{0.3, 1.5}, {2.02, 3.3}, {4.1, 5.6}}},
        {"transport stream, three sections", transportStreamClip(), 47, ".mp4", {{0.5, 1.7}, {2.13, 3.3}, {4.0, 5.1}}},
        {"one section", gopClip(QStringLiteral(".mp4")), 47, ".mp4", {{0.93, 2.65}}},
    };
    // Each case on its own: a failing one does not hide the others.
    const auto check = [this](const Case &c) {
        auto item = itemWithFormat(c.source, c.formatId);
        ASSERT_TRUE(item);
        for (const auto &[from, to] : c.sections)
            item->addTrimSection(TrimSection::create(from, to - from));
        const QString output = out.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-'))
                                            + QLatin1String(c.extension));
        const ConvertJob *job = smartCut(item, output);
        ASSERT_TRUE(job);
        EXPECT_TRUE(job->audioCopied);

        const QList<double> times = frameTimes(c.source);
        const QList<QByteArray> original = decodedFrames(c.source);
        ASSERT_EQ(times.size(), original.size());
        QList<int> expected;
        for (const auto &[from, to] : c.sections) {
            for (int f = 0; f < times.size(); ++f) {
                if (times.at(f) >= from - 1e-6 && times.at(f) < to - 1e-6)
                    expected << f;
            }
        }
        expectSourceFrames(decodedFrames(output), original, expected, 3.0);
        EXPECT_EQ(decodeErrors(output).toStdString(), std::string());
        const QStringList uneven = unevenFrames(output, kFrame);
        EXPECT_TRUE(uneven.isEmpty()) << uneven.join(QStringLiteral(", ")).toStdString();
        // The last picture's length is the container's guess.
        const double length = expected.size() * kFrame;
        EXPECT_NEAR(streamSpan(output, QStringLiteral("v:0")), length, 1.5 * kFrame);
        EXPECT_NEAR(streamSpan(output, QStringLiteral("a:0")), length, 2 * kFrame);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// Six sections whose bounds lie anywhere between frames (a join may follow a frame by a few
// milliseconds or come just before the next one), from Matroska, a transport stream, MP4 and a program
// stream (whose picture is encoded), with AC-3 (32 ms a packet) and AAC (21 ms) whose sections are no
// multiples of a packet. Each section's
// first frame is shown one frame after the last frame of the one before: every frame lasts one frame
// time, the output decodes with its times in order, and each burst of the sound (one every 0.2 s in
// the source) is heard within half a frame of the picture it goes with, at every join.
TEST_F(SmartCut, JoinsKeepTheFrameGridAndTheSoundWithItsPicture)
{
    struct Case
    {
        const char *name;
        QString source;
        int formatId;
        const char *extension;
        bool pictureCopied = true;
    };
    const QList<Case> cases {
        {"AC-3 from Matroska into Matroska", clickClip("ac3", "matroska"), 57, ".mkv"},
        {"AC-3 from Matroska into MP4", clickClip("ac3", "matroska"), 47, ".mp4"},
        {"AC-3 from a transport stream", clickClip("ac3", "mpegts"), 47, ".mp4"},
        {"AAC from MP4", clickClip("aac", "mp4"), 47, ".mp4"},
        // The picture (MPEG-2) encoded again, the AC-3 of the program stream copied.
        {"AC-3 from a program stream", clickClip("ac3", "vob"), 47, ".mp4", false},
    };
    // The frames lie every 40 ms: the first join comes 35 ms after a frame and 35 ms before the next
    // section's first one, the second 10 ms after a frame and 5 ms before one.
    const QList<QPair<double, double>> sections {{0.13, 0.995}, {1.205, 1.93}, {2.075, 2.71},
                                                 {3.02, 3.575}, {3.85, 4.63},  {4.915, 5.66}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto item = itemWithFormat(c.source, c.formatId);
        ASSERT_TRUE(item);
        for (const auto &[from, to] : sections)
            item->addTrimSection(TrimSection::create(from, to - from));
        const QString output = out.filePath(QStringLiteral("clicks-")
                                            + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-'))
                                            + QLatin1String(c.extension));
        const ConvertJob *job = smartCut(item, output, c.pictureCopied);
        ASSERT_TRUE(job);
        ASSERT_TRUE(job->audioCopied);

        const QList<double> sourceFrames = frameTimes(c.source);
        ASSERT_GE(sourceFrames.size(), 140);
        const auto framesIn = [&](double from, double to) {
            return int(std::count_if(sourceFrames.cbegin(), sourceFrames.cend(),
                                     [=](double t) { return t >= from - 1e-6 && t < to - 1e-6; }));
        };
        int frames = 0;
        for (const auto &section : sections)
            frames += framesIn(section.first, section.second);
        EXPECT_EQ(frameTimes(output).size(), frames);
        const QStringList uneven = unevenFrames(output, kFrame);
        EXPECT_TRUE(uneven.isEmpty()) << uneven.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(decodeErrors(output).toStdString(), std::string());

        // The source's bursts on its time line, and where each lands in the output: section k's
        // first frame is shown where the frames of the sections before it end.
        const QList<double> bursts = soundBurstTimes(c.source);
        ASSERT_GE(bursts.size(), 25);
        const QList<double> heard = soundBurstTimes(output);
        ASSERT_FALSE(heard.isEmpty());
        double at = 0;
        int checked = 0;
        for (int k = 0; k < sections.size(); ++k) {
            const double from = sections.at(k).first;
            const double to = sections.at(k).second;
            SCOPED_TRACE(k);
            const auto first
                = std::find_if(sourceFrames.cbegin(), sourceFrames.cend(), [=](double t) { return t >= from - 1e-6; });
            ASSERT_NE(first, sourceFrames.cend());
            for (const double burst : bursts) {
                // Bursts a packet away from the cuts may fall on either side of them.
                if (burst < from + 0.04 || burst > to - 0.04)
                    continue;
                const double expected = at + burst - *first;
                const auto nearest = std::min_element(heard.cbegin(), heard.cend(), [&](double a, double b) {
                    return std::abs(a - expected) < std::abs(b - expected);
                });
                EXPECT_NEAR(*nearest, expected, kFrame / 2) << "burst at " << burst;
                ++checked;
            }
            at += kFrame * framesIn(from, to);
        }
        EXPECT_GE(checked, 15);
        // The sound ends with the picture, within a packet.
        EXPECT_NEAR(streamSpan(output, QStringLiteral("a:0")), at, 0.032);
    }
}

// The frames encoded at the cuts come first in a section, before copied groups that reorder their
// pictures (B-frames): the encoded pictures' parameter sets state the copied ones' reordering, so that
// a decoder, and a demuxer that guesses decoding times from presentation times (Matroska keeps no
// others), make room for it from the first picture on. A six-section cut into Matroska or MP4 states
// the source's reordering, and a copy of it into MP4 (an MP4 cut by way of Matroska) keeps its
// decoding times in order and every frame one frame time long.
TEST_F(SmartCut, StatesTheCopiedPicturesReorderingFromTheFirstPicture)
{
    const QString source = pyramidClip();
    const auto reordering = [](const QString &path) {
        return ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                              QStringLiteral("stream=has_b_frames"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                              path})
            .trimmed()
            .toInt();
    };
    const int sourceReordering = reordering(source);
    ASSERT_GE(sourceReordering, 1);
    // The packets that decode further than 0.5-1.5 frame times from the one before (an MP4 states
    // each sample's length as that step).
    const auto unevenDecoding = [](const QString &path) {
        const QByteArray probed = ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                                 QStringLiteral("-show_entries"), QStringLiteral("packet=dts_time"),
                                                 QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
        const QList<QByteArray> lines = probed.trimmed().split('\n');
        QStringList uneven;
        for (qsizetype k = 0; k + 1 < lines.size(); ++k) {
            const double step = lines.at(k + 1).trimmed().toDouble() - lines.at(k).trimmed().toDouble();
            if (step < 0.5 * kFrame || step > 1.5 * kFrame)
                uneven << QStringLiteral("packet %1: %2 ms").arg(k).arg(step * 1000, 0, 'f', 1);
        }
        return uneven;
    };
    const QList<QPair<double, double>> sections {{0.13, 0.995}, {1.205, 1.93}, {2.075, 2.71},
                                                 {3.02, 3.575}, {3.85, 4.63},  {4.915, 5.66}};
    const QList<QPair<QString, int>> outputs {{QStringLiteral("mkv"), 57}, {QStringLiteral("mp4"), 47}};
    for (const auto &[extension, formatId] : outputs) {
        SCOPED_TRACE(extension.toStdString());
        auto item = itemWithFormat(source, formatId);
        ASSERT_TRUE(item);
        for (const auto &[from, to] : sections)
            item->addTrimSection(TrimSection::create(from, to - from));
        const QString output = out.filePath(QStringLiteral("reordered.") + extension);
        ASSERT_TRUE(smartCut(item, output));
        EXPECT_EQ(reordering(output), sourceReordering);
        const qsizetype frames = frameTimes(output).size();
        ASSERT_GT(frames, 100);

        QString from = output;
        const QStringList copies = extension == QLatin1String("mkv")
            ? QStringList {QStringLiteral("mp4")}
            : QStringList {QStringLiteral("mkv"), QStringLiteral("mp4")};
        for (const QString &container : copies) {
            SCOPED_TRACE(container.toStdString());
            const QString copy
                = out.filePath(QStringLiteral("copy-of-%1.%2").arg(QFileInfo(from).fileName(), container));
            const TestMedia::Captured run
                = runFFmpegCapturing({QStringLiteral("-i"), from, QStringLiteral("-map"), QStringLiteral("0"),
                                      QStringLiteral("-c"), QStringLiteral("copy"), copy},
                                     "warning");
            ASSERT_EQ(run.status, 0) << run.err;
            // "Non-monotonous DTS", "non monotonically increasing dts".
            EXPECT_FALSE(QString::fromStdString(run.err).contains(QLatin1String("monoton"), Qt::CaseInsensitive))
                << run.err;
            EXPECT_EQ(reordering(copy), sourceReordering);
            EXPECT_EQ(frameTimes(copy).size(), frames);
            const QStringList unevenFrameTimes = unevenFrames(copy, kFrame);
            EXPECT_TRUE(unevenFrameTimes.isEmpty()) << unevenFrameTimes.join(QStringLiteral(", ")).toStdString();
            if (container == QLatin1String("mp4")) { // Matroska keeps no decoding times to measure
                const QStringList unevenSteps = unevenDecoding(copy);
                EXPECT_TRUE(unevenSteps.isEmpty()) << unevenSteps.join(QStringLiteral(", ")).toStdString();
            }
            from = copy;
        }
    }
}

// A sequence parameter set restated with the reordering it states already comes out byte for byte as
// it was, whatever fields it holds (timing and HRD, scaling matrices, fields, colours, 4:4:4 at
// 10 bits); restated with another number, it states that number, and ffmpeg reads it so.
TEST(H264Reordering, RewritesOnlyTheReorderingOfASequenceParameterSet)
{
    const QList<QPair<std::string, std::string>> cases {
        {"hrd", "bframes=3:nal-hrd=vbr:vbv-maxrate=500:vbv-bufsize=500"},
        {"matrices", "cqm=jvt:bframes=2"},
        {"colours", "sar=4/3:colorprim=bt709:transfer=bt709:colormatrix=bt709:overscan=show:chromaloc=1"},
        {"fields", "interlaced=1:bframes=3"},
        {"no-pyramid", "bframes=16:b-pyramid=none"},
        {"no-bframes", "bframes=0"},
    };
    for (const auto &[name, params] : cases) {
        for (const std::string pixels : {"yuv420p", "yuv444p10le"}) {
            SCOPED_TRACE(name + " " + pixels);
            const QString path
                = generated("reordering-" + name + "-" + pixels + ".h264",
                            {"-f", "lavfi", "-i", "testsrc2=size=150x100:rate=25:duration=0.2", "-c:v", "libx264",
                             "-preset", "veryfast", "-x264-params", params, "-pix_fmt", pixels, "-f", "h264"});
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QList<QByteArray> units = nalUnits(file.readAll());
            const auto sps = std::find_if(units.cbegin(), units.cend(),
                                          [](const QByteArray &u) { return !u.isEmpty() && (u.at(0) & 0x1f) == 7; });
            ASSERT_NE(sps, units.cend());
            const auto *data = reinterpret_cast<const std::uint8_t *>(sps->constData());
            const std::size_t size = std::size_t(sps->size());
            const int probed = ffprobeOutput({QStringLiteral("-show_entries"), QStringLiteral("stream=has_b_frames"),
                                              QStringLiteral("-of"), QStringLiteral("csv=p=0"), path})
                                   .trimmed()
                                   .toInt();
            const std::optional<int> stated = H264Reordering::stated(data, size);
            ASSERT_TRUE(stated);
            EXPECT_EQ(*stated, probed);
            EXPECT_EQ(H264Reordering::restated(data, size, *stated).toHex().toStdString(), sps->toHex().toStdString());

            const QByteArray restated = H264Reordering::restated(data, size, 3);
            ASSERT_FALSE(restated.isEmpty());
            EXPECT_EQ(H264Reordering::stated(reinterpret_cast<const std::uint8_t *>(restated.constData()),
                                             std::size_t(restated.size())),
                      3);
            file.seek(0);
            const QByteArray stream = file.readAll().replace(*sps, restated);
            QTemporaryDir dir;
            QFile changed(dir.filePath(QStringLiteral("restated.h264")));
            ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
            changed.write(stream);
            changed.close();
            const QString reordering = QString::fromLatin1(
                ffprobeOutput({QStringLiteral("-show_entries"), QStringLiteral("stream=has_b_frames"),
                               QStringLiteral("-of"), QStringLiteral("csv=p=0"), changed.fileName()})
                    .trimmed());
            EXPECT_EQ(reordering, QStringLiteral("3"));
            EXPECT_EQ(decodeErrors(changed.fileName()).toStdString(), std::string());
        }
    }
}

// The frames at the cuts are encoded as the source is: an MP4's sample entry declares the source's
// profile and holds every parameter set its packets carry, and a stretch that is all encoded (no whole
// group of pictures lies in it) takes about the source's bits per frame.
TEST_F(SmartCut, EncodesTheCutsAsTheSourceIs)
{
    const QString source = gopClip(QStringLiteral(".mkv"));
    auto item = itemWithFormat(source, 47);
    ASSERT_TRUE(item);
    item->addTrimSection(TrimSection::create(12 * kFrame, 7 * kFrame)); // inside the group of frames 10-19
    const QString output = out.filePath(QStringLiteral("group.mp4"));
    ASSERT_TRUE(smartCut(item, output));

    const ParameterSets sets = parameterSets(output);
    ASSERT_FALSE(sets.header.isEmpty());
    for (const QByteArray &unit : sets.header) {
        if ((unit.at(0) & 0x1f) == 7) {
            EXPECT_EQ(std::uint8_t(unit.at(1)), 100); // High, as the source
    }
    ASSERT_FALSE(sets.inBand.isEmpty());
        }
    for (const QByteArray &unit : sets.inBand)
        EXPECT_TRUE(sets.header.contains(unit)) << unit.toHex().toStdString();

    // A stream whose frames libx264 cannot match (interlaced) is encoded whole: the header then holds
    // the parameter sets of the encoded pictures alone.
    auto interlaced = itemWithFormat(interlacedClip(), 47);
    ASSERT_TRUE(interlaced);
    interlaced->addTrimSection(TrimSection::create(12 * kFrame, 20 * kFrame));
    const QString whole = out.filePath(QStringLiteral("interlaced.mp4"));
    ASSERT_TRUE(smartCut(interlaced, whole));
    const ParameterSets encoded = parameterSets(whole);
    ASSERT_FALSE(encoded.inBand.isEmpty());
    for (const QByteArray &unit : encoded.inBand)
        EXPECT_TRUE(encoded.header.contains(unit)) << unit.toHex().toStdString();
    EXPECT_EQ(decodedFrames(whole).size(), 20);

    const auto bytesPerFrame = [](const QString &path) {
        const QList<qint64> sizes = videoPacketSizes(path);
        return sizes.isEmpty() ? 0.0 : double(std::accumulate(sizes.cbegin(), sizes.cend(), qint64(0))) / sizes.size();
    };
    const double ratio = bytesPerFrame(output) / bytesPerFrame(source);
    EXPECT_GT(ratio, 0.5);
    EXPECT_LT(ratio, 1.6);
}

// The arguments: the picture comes copied from the feeder's pipe, with the sound where the copy
// rule copies it (the source is then read only through the pipe); sound the rule encodes is joined
// by the filter. Without a stream the rule copies, or with the cut turned off, the sections are
// encoded as before.
TEST_F(SmartCut, ChosenOnlyWhereTheCopyRuleCopiesThePicture)
{
    const QList<Section> sections {{3, 32}, {51, 75}};
    ConvertOptions options;
    options.tag = QStringLiteral("t");
    const auto item = trimmed(gopClip(QStringLiteral(".mp4")), sections);
    const ConvertJob job = ConvertArgumentBuilder::build(*item, out.filePath(QStringLiteral("a.mp4")), options);
    ASSERT_TRUE(job.isValid()) << job.error.toStdString();
    EXPECT_TRUE(job.smartCut);
    EXPECT_TRUE(job.audioCopied);
    ASSERT_EQ(job.smartCutInputs.size(), 1);
    const SmartCutInput &input = job.smartCutInputs.first();
    ASSERT_EQ(input.sections.size(), 2);
    EXPECT_NEAR(input.sections.at(1).start, 51 * kFrame, 1e-9);
    EXPECT_NEAR(input.sections.at(1).length, 24 * kFrame, 1e-9);
    EXPECT_GE(input.audioStreamIndex, 0);
    EXPECT_EQ(job.arguments.at(input.argumentIndex), SmartCutInput::placeholder());
    EXPECT_EQ(job.arguments.at(input.argumentIndex - 2), QStringLiteral("nut"));
    EXPECT_EQ(job.arguments.count(QStringLiteral("-i")), 1);
    EXPECT_FALSE(job.arguments.contains(QStringLiteral("-filter_complex")));
    EXPECT_EQ(job.arguments.at(job.arguments.indexOf(QStringLiteral("-c:v")) + 1), QStringLiteral("copy"));
    EXPECT_EQ(job.arguments.at(job.arguments.indexOf(QStringLiteral("-c:a")) + 1), QStringLiteral("copy"));

    // A sound rate of the user's own: the sound is cut and joined by the worker, and encoded.
    auto louder = trimmed(gopClip(QStringLiteral(".mp4")), sections);
    louder->encodeParam()->EncAutoFlag &= ~EncAutoBit::AudioBitrate;
    louder->encodeParam()->AudioParam.AudioBitrate = 32000;
    const ConvertJob encodedSound
        = ConvertArgumentBuilder::build(*louder, out.filePath(QStringLiteral("d.mp4")), options);
    ASSERT_TRUE(encodedSound.isValid()) << encodedSound.error.toStdString();
    EXPECT_TRUE(encodedSound.smartCut);
    EXPECT_FALSE(encodedSound.audioCopied);
    ASSERT_EQ(encodedSound.smartCutInputs.size(), 1);
    EXPECT_EQ(encodedSound.smartCutInputs.first().audioStreamIndex, -1);
    const QString graph
        = encodedSound.arguments.value(encodedSound.arguments.indexOf(QStringLiteral("-filter_complex")) + 1);
    EXPECT_TRUE(graph.contains(QStringLiteral("concat=n=2:v=0:a=1"))) << graph.toStdString();

    options.smartCut = false;
    const ConvertJob encoded = ConvertArgumentBuilder::build(*item, out.filePath(QStringLiteral("b.mp4")), options);
    EXPECT_FALSE(encoded.smartCut);
    EXPECT_TRUE(encoded.smartCutInputs.isEmpty());

    // A size the user asked for is not the source's: nothing to copy.
    options.smartCut = true;
    auto resized = trimmed(gopClip(QStringLiteral(".mp4")), sections);
    resized->encodeParam()->EncAutoFlag = 0;
    resized->encodeParam()->VideoParam.VideoWidth = 80;
    resized->encodeParam()->VideoParam.VideoHeight = 60;
    const ConvertJob smaller = ConvertArgumentBuilder::build(*resized, out.filePath(QStringLiteral("c.mp4")), options);
    ASSERT_TRUE(smaller.isValid()) << smaller.error.toStdString();
    EXPECT_FALSE(smaller.smartCut);
    EXPECT_NE(smaller.arguments.at(smaller.arguments.indexOf(QStringLiteral("-c:v")) + 1), QStringLiteral("copy"));
}

// An Apple TV format with a source of six channels copies nothing, as the untrimmed item would
// not: a trim of it is encoded as a whole, the picture included.
TEST_F(SmartCut, AppleTvWithSurroundSourceCopiesNothing)
{
    auto item = itemWithFormat(surroundClip(), 163); // Apple TV
    ASSERT_TRUE(item);
    ASSERT_EQ(item->mediaInfo().channels, 6);
    // A profile and a bit rate left to the source: the picture alone would be copied.
    item->encodeParam()->VideoParam.CodecParam.Profile = 0;
    item->encodeParam()->EncAutoFlag |= EncAutoBit::VideoBitrate;
    for (const Section &s : {Section {3, 10}, Section {15, 22}})
        item->addTrimSection(TrimSection::create(s.first * kFrame, (s.end - s.first) * kFrame));
    const auto format = EncFormatMgr::sharedManager()->formatItemForID(163);
    const LosslessDecision::TrimCopies copies = LosslessDecision::copiesApartFromTrim(*item, format);
    EXPECT_FALSE(copies.video);
    EXPECT_FALSE(copies.audio);

    ConvertOptions options;
    options.tag = QStringLiteral("t");
    const ConvertJob job = ConvertArgumentBuilder::build(*item, out.filePath(QStringLiteral("tv.mp4")), options);
    ASSERT_TRUE(job.isValid()) << job.error.toStdString();
    EXPECT_FALSE(job.smartCut);
    EXPECT_TRUE(job.smartCutInputs.isEmpty());
    EXPECT_FALSE(job.audioCopied);
    EXPECT_NE(job.arguments.value(job.arguments.indexOf(QStringLiteral("-c:v")) + 1), QStringLiteral("copy"));
}

// Of a source's two sound tracks, only the second is ticked while the item's current track is the
// first: the sound copied along with the picture is the ticked one, as an encoded trim maps it.
TEST_F(SmartCut, CopiesTheSoundTrackTheConversionMaps)
{
    auto item = itemWithFormat(taggedTwoTrackClip(), 57); // "MKV"
    ASSERT_TRUE(item);
    MediaInfo &info = item->mediaInfo();
    ASSERT_EQ(info.audioStreamCount(), 2);
    info.multiTrack = true;
    info.setAudioStreamSelected(0, false);
    info.setAudioStreamSelected(1, true);
    const ZQStreamInfo *ticked = item->programInfo()->audioStreamWithID(info.audioStream(1).streamId);
    ASSERT_TRUE(ticked);
    ASSERT_NE(LosslessDecision::selectedAudioStream(*item), ticked);
    for (const Section &s : {Section {3, 20}, Section {30, 45}})
        item->addTrimSection(TrimSection::create(s.first * kFrame, (s.end - s.first) * kFrame));

    ConvertOptions options;
    options.tag = QStringLiteral("t");
    const ConvertJob job = ConvertArgumentBuilder::build(*item, out.filePath(QStringLiteral("two.mkv")), options);
    ASSERT_TRUE(job.isValid()) << job.error.toStdString();
    ASSERT_TRUE(job.smartCut);
    EXPECT_TRUE(job.audioCopied);
    ASSERT_EQ(job.smartCutInputs.size(), 1);
    EXPECT_EQ(job.smartCutInputs.first().audioStreamIndex, ticked->index);
}

} // namespace
