// Trims whose picture is encoded again (any codec the smart cut does not copy): every section holds
// exactly the source's frames whose times lie in it, counted from the file's first picture, each lasting one
// frame time, and its sound lasts as long as its picture; a sound the output's container takes is
// kept as it is. The sources number their frames in their picture, so every output
// frame is traced to the source frame it shows.
#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "FFmpegConvertTask.h"
#include "QelTranscodeKit.h"
#include "TargetSizeConvertTask.h"
#include "TestMedia.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"
#include "TrimSectionCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace TranscodeTestSupport;

namespace {

// A source whose frame n shows, on the left half, the grey level 16 + 6 (n mod 32) and on the right
// half 16 + 6 floor(n / 32): levels far enough apart to survive two lossy encodings.
// `more` adds filters after the numbering.
QString numberedClip(const std::string &name, const std::string &picture, const std::string &more,
                     const std::vector<std::string> &encoding, int seconds = 4)
{
    return QString::fromStdString(TestMedia::cached(name, [&](const std::string &tmp) {
        std::vector<std::string> args {"-f",
                                       "lavfi",
                                       "-i",
                                       "color=c=gray:" + picture
                                           + ",format=yuv420p,geq=lum='16+6*if(lt(X,W/2),mod(N,32),floor(N/32))'"
                                             ":cb=128:cr=128"
                                           + more,
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds)};
        args.insert(args.end(), encoding.begin(), encoding.end());
        return TestMedia::ffmpeg(args, tmp);
    }));
}

QString hevcClip() // 4 s, 30 fps, HEVC + AAC in MP4
{
    return numberedClip("trim-frames-hevc.mp4", "s=160x96:r=30:d=4", "",
                        {"-c:v", "libx265", "-x265-params", "log-level=error", "-preset", "ultrafast", "-g", "30",
                         "-c:a", "aac", "-shortest"});
}

// 4 s, 25 fps MPEG-2 with MPEG audio in a program stream whose clock starts at 0.54 s, its sound a
// little before its picture, and pixels of a 16:9 picture, as a camera writes it. Noise in the colour
// makes frames as large as a camera's, each in packets of its own with its own timestamp.
QString cameraClip()
{
    return numberedClip("trim-frames-camera.mpg", "s=352x288:r=25:d=4", ",noise=c1s=40:c2s=40:c1f=t:c2f=t",
                        {"-vf", "setsar=64/45", "-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-c:a", "mp2",
                         "-shortest", "-output_ts_offset", "0.54", "-f", "vob"});
}

// A camera's clip as it comes: 4 s at 29.97 fps, MPEG-2 in open groups of pictures (two B-frames
// before each I-frame refer to the group before) with AC-3 sound, in a program stream whose clock
// starts at 1.3 s.
QString openGopCameraClip()
{
    return numberedClip("trim-frames-camera-open.mpg", "s=352x240:r=30000/1001:d=4", ",noise=c1s=40:c2s=40:c1f=t:c2f=t",
                        {"-c:v", "mpeg2video", "-q:v", "2", "-g", "15", "-bf", "2", "-c:a", "ac3", "-shortest",
                         "-output_ts_offset", "1.3", "-f", "vob"});
}

// A camcorder's clip at its full size and rate: 8 s of 720x480 at 29.97 fps, MPEG-2 at about 6 Mb/s
// in groups of 15 pictures with B-frames, AC-3 sound, in a DVD-like program stream. Its frames are
// large enough to span many packs, so that seeking it by guessing lands a few frames past the point
// asked for, as with a camera's file (the smaller clips above seek exactly).
QString dvdCameraClip()
{
    return numberedClip("trim-frames-camera-dvd.mpg", "s=720x480:r=30000/1001:d=8", ",noise=c1s=12:c2s=12:c1f=t:c2f=t",
                        {"-c:v", "mpeg2video", "-b:v", "6M", "-maxrate", "9M", "-bufsize", "1835k", "-g", "15", "-bf",
                         "2", "-c:a", "ac3", "-b:a", "192k", "-shortest", "-f", "vob"},
                        8);
}

// 12 s of H.264 at 25 fps with AAC in a transport stream, as screen recorders and cameras write it
// with an encoder's defaults: one key frame in 10 s (at 0 s and 10 s). Its seek lands on a packet by
// its time, and the decoder then waits for the next key frame.
QString longGopTransportStream()
{
    return numberedClip("trim-frames-long-gop.ts", "s=160x96:r=25:d=12", "",
                        {"-c:v", "libx264", "-preset", "ultrafast", "-g", "250", "-x264-params", "scenecut=0", "-c:a",
                         "aac", "-shortest", "-f", "mpegts"},
                        12);
}

// The same as longGopTransportStream with its clock 95438.7 s in: the transport stream's 33-bit clock
// wraps about 5 s into the file, and the times before the wrap are read as negative ones (the file
// starts at about -3.6 s on its container's clock).
QString wrappedClockTransportStream()
{
    return numberedClip("trim-frames-wrapped-clock.ts", "s=160x96:r=25:d=12", "",
                        {"-c:v", "libx264", "-preset", "ultrafast", "-g", "250", "-x264-params", "scenecut=0", "-c:a",
                         "aac", "-shortest", "-output_ts_offset", "95438.7", "-f", "mpegts"},
                        12);
}

// 6 s of 320x240 MPEG-2 at 25 fps in groups of 15 pictures with B-frames, and MPEG audio, in a
// program stream. Its pictures are flat and small: several start in one packet of the stream, which
// stamps only the first of them, so that many pictures come without a timestamp of their own, and
// ffmpeg's reader gives two of them (frames 36 and 129) the stamp of the picture shown before them.
QString unstampedPicturesProgramStream()
{
    return numberedClip(
        "trim-frames-shared-packets.mpg", "s=320x240:r=25:d=6", "",
        {"-c:v", "mpeg2video", "-q:v", "3", "-g", "15", "-bf", "2", "-c:a", "mp2", "-shortest", "-f", "vob"}, 6);
}

// 10 s of a DVD-like clip: 720x480 MPEG-2 at 29.97 fps with stereo AC-3 at 448 kbit/s, in a program
// stream. Its picture is dark but for a white flash on the first frame of each second, its sound
// quiet but for a 1 kHz beep of 0.1 s from that frame's time on.
QString beepingDvdClip()
{
    return QString::fromStdString(TestMedia::cached("trim-frames-beeps-dvd.mpg", [](const std::string &tmp) {
        const std::string picture = "color=c=0x303030:s=720x480:r=30000/1001:d=10,"
                                    "drawbox=c=white:t=fill:enable='lt(mod(n*1001,30000),1001)'";
        const std::string flashFrom = "ceil(floor(t)*30000/1001)*1001/30000"; // the second's first frame
        const std::string sound
            = "aevalsrc='if(between(t-" + flashFrom + ",0,0.1),0.8*sin(2*PI*1000*t),0)':s=48000:d=10";
        return TestMedia::ffmpeg({"-f",       "lavfi", "-i",        picture,      "-f",   "lavfi", "-i",       sound,
                                  "-ac",      "2",     "-c:v",      "mpeg2video", "-b:v", "6M",    "-maxrate", "9M",
                                  "-bufsize", "1835k", "-g",        "15",         "-bf",  "2",     "-c:a",     "ac3",
                                  "-b:a",     "448k",  "-shortest", "-f",         "vob"},
                                 tmp);
    }));
}

// beepingDvdClip as a reader reads some of its AC-3 frames: stamped off and then on time again, in
// each way it does (see TestMedia::SoundStampGlitch), each section cut below holding at least two
// frames stamped late over two frames.
QString glitchedBeepingDvdClip()
{
    const std::string clean = beepingDvdClip().toStdString();
    return QString::fromStdString(TestMedia::cached("trim-frames-beeps-dvd-glitched.mpg", [&](const std::string &tmp) {
        constexpr double frame = 0.032;
        return TestMedia::glitchSoundStamps(clean, tmp,
                                            {
                                                {1.2, 2, frame},
                                                {1.8, 1, frame},
                                                {2.2, 2, frame},
                                                {3.6, 2, frame},
                                                {4.3, 1, -0.02},
                                                {5.2, 2, frame},
                                                {6.3, 2, -0.02},
                                                {7.6, 2, frame},
                                                {8.3, 1, frame},
                                                {8.7, 2, frame},
                                            });
    }));
}

// The times of a file's flashes (pictures brighter than mid-grey) on its time line, as frameTimes
// gives them.
QList<double> flashTimes(const QString &path)
{
    constexpr int side = 8;
    QByteArray raw;
    if (!runFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                    QStringLiteral("-vsync"), QStringLiteral("passthrough"), QStringLiteral("-vf"),
                    QStringLiteral("scale=%1:%1").arg(side), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                    QStringLiteral("-pix_fmt"), QStringLiteral("gray"), QStringLiteral("-")},
                   &raw))
        return {};
    const QList<double> times = frameTimes(path);
    if (times.size() != raw.size() / (side * side))
        return {};
    QList<double> flashes;
    for (qsizetype k = 0; k < times.size(); ++k) {
        double sum = 0;
        for (int i = 0; i < side * side; ++i)
            sum += std::uint8_t(raw.at(k * side * side + i));
        if (sum / (side * side) > 128)
            flashes << times.at(k);
    }
    return flashes;
}

// The hashes of the data of a file's first sound stream's packets, in order.
QList<QByteArray> soundPacketHashes(const QString &path)
{
    const QByteArray probed
        = ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                         QStringLiteral("packet=data_hash"), QStringLiteral("-show_data_hash"), QStringLiteral("MD5"),
                         QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    QList<QByteArray> hashes;
    for (const QByteArray &line : probed.split('\n')) {
        if (!line.trimmed().isEmpty())
            hashes << line.trimmed();
    }
    return hashes;
}

QString probeValue(const QString &path, const QStringList &what)
{
    const QByteArray probed = ffprobeOutput(
        what + QStringList {QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
    return QString::fromLatin1(probed).split(QLatin1Char('\n')).first().trimmed();
}

double streamDuration(const QString &path, const QString &stream)
{
    return probeValue(path,
                      {QStringLiteral("-select_streams"), stream, QStringLiteral("-show_entries"),
                       QStringLiteral("stream=duration")})
        .toDouble();
}

double streamStart(const QString &path, const QString &stream)
{
    return probeValue(path,
                      {QStringLiteral("-select_streams"), stream, QStringLiteral("-show_entries"),
                       QStringLiteral("stream=start_time")})
        .toDouble();
}

// Seconds of a file's first sound stream as its frames decode one after the other, whatever their times.
double soundSeconds(const QString &path)
{
    QByteArray raw;
    if (!runFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-ac"),
                    QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-f"),
                    QStringLiteral("s16le"), QStringLiteral("-")},
                   &raw))
        return -1;
    return double(raw.size() / 2) / 48000.0;
}

QString pictureSize(const QString &path)
{
    return probeValue(path,
                      {QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                       QStringLiteral("stream=width,height")});
}

struct Span
{
    double start;
    double end;
};

// The numbers of the source's frames that the sections keep: each frame that starts inside one.
QList<int> framesKept(const QList<Span> &sections, double rate)
{
    QList<int> kept;
    for (const Span &s : sections) {
        for (int n = 0; n < int(std::ceil(s.end * rate)); ++n) {
            const double t = n / rate;
            if (t >= s.start - 1e-6 && t < s.end - 1e-6)
                kept << n;
        }
    }
    return kept;
}

// A trim of a transport stream converted to a format (encoded, or compressed to a size).
struct TransportCase
{
    const char *name;
    int format;
    bool sized; // compressed to a size
    QList<Span> sections;
};

struct TrimCase
{
    const char *name;
    QString (*source)();
    double rate;
    QList<Span> sections; // seconds from the file's first picture
    bool soundCopied = false; // the sound goes in as it is (a container that takes it)
};

class TrimFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installCatalogue();
        ASSERT_TRUE(out.isValid());
    }
    void TearDown() override { EncFormatMgr::installSharedManagerForTesting(nullptr); }

    // Converts the item to "MP4" (the picture always encoded: the smart cut takes only H.264), at a
    // rate that keeps the frames' numbers readable.
    QString convert(const IM_MediaItemPtr &item, const QString &name, bool *soundCopied = nullptr,
                    QString *note = nullptr, bool smartCut = false)
    {
        if (!smartCut) {
            item->encodeParam()->EncAutoFlag &= ~EncAutoBit::VideoBitrate;
            item->encodeParam()->VideoParam.VideoBitrate = 4000000;
        }
        const QString output = out.filePath(name);
        auto task = QelTranscodeKit::createConvertTask(item, output, &spy);
        EXPECT_TRUE(task);
        if (!task)
            return {};
        task->start();
        EXPECT_TRUE(waitForEnd(*task, 120000));
        EXPECT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const auto *ffmpegTask = dynamic_cast<FFmpegConvertTask *>(task.get());
        EXPECT_TRUE(ffmpegTask && ffmpegTask->job().smartCut == smartCut);
        if (soundCopied)
            *soundCopied = ffmpegTask && ffmpegTask->job().audioCopied;
        if (note)
            *note = task->resultNote();

        return output;
    }

    // Converts each case's trim of a numbered source of `size` and `rate`: every section holds its own
    // frames, with no note, and the sound lasts as long as the picture.
    void expectSectionsKeepTheirFrames(const QString &source, const QList<TransportCase> &cases, const QString &tag,
                                       QSize size = QSize(160, 96), double rate = 25)
    {
        for (qsizetype index = 0; index < cases.size(); ++index) {
            const TransportCase &c = cases.at(index);
            SCOPED_TRACE(c.name);
            const QList<int> expected = framesKept(c.sections, rate);
            auto item = itemWithFormat(source, c.format);
            ASSERT_TRUE(item);
            // The source's own size (Xvid AVI's is 640x480): no bars, which the numbers' reading would take in.
            item->encodeParam()->EncAutoFlag &= ~EncAutoBit::Resolution;
            item->encodeParam()->VideoParam.VideoWidth = size.width();
            item->encodeParam()->VideoParam.VideoHeight = size.height();
            for (const Span &s : c.sections)
                item->addTrimSection(TrimSection::create(s.start, s.end - s.start));
            QString output;
            IM_ConvertTaskPtr sized;
            if (c.sized) {
                output = out.filePath(QStringLiteral("%1-%2.mp4").arg(tag).arg(index));
                // About 1 Mbit/s: the frames' numbers stay readable.
                sized = TargetSizeConvertTask::create(item, output, qint64(item->trimLength() * 125000));
                ASSERT_TRUE(sized);
                sized->start();
                ASSERT_TRUE(waitForEnd(*sized, 240000));
                ASSERT_EQ(sized->state(), IM_ConvertTask::Succeeded) << sized->failureReason().toStdString();
                EXPECT_EQ(sized->resultNote(), QString());
            } else {
                const QString ext = c.format == 62 ? QStringLiteral(".avi") : QStringLiteral(".mp4");
                QString note;
                output = convert(item, QStringLiteral("%1-%2").arg(tag).arg(index) + ext, nullptr, &note);
                ASSERT_FALSE(output.isEmpty());
                EXPECT_EQ(note, QString());
            }
            EXPECT_EQ(frameNumbers(output), expected);
            EXPECT_EQ(decodeErrors(output).toStdString(), std::string());
            const double picture = streamDuration(output, QStringLiteral("v:0"));
            EXPECT_NEAR(picture, expected.size() / rate, 1.5 / rate);
            EXPECT_NEAR(streamDuration(output, QStringLiteral("a:0")), picture, 0.1);
        }
    }

    QTemporaryDir out;
    TaskSpy spy;
};

TEST_F(TrimFrames, EachSectionHoldsExactlyItsOwnFramesAndSound)
{
    const QList<TrimCase> cases {
        // Three sections, the second starting between two frames (1.55 s lies between 46 and 47). MP4
        // takes the source's AAC: the sections keep it as it is, joined packet after packet.
        {"HEVC, three sections", hevcClip, 30, {{0.3, 1.3}, {1.55, 2.5}, {3.0, 3.9}}, true},
        // MP4 takes the source's AAC: one section keeps it as it is.
        {"HEVC, one section starting between frames", hevcClip, 30, {{0.51, 1.5}}, true},
        // Times count from the file's first picture, not from its sound's first timestamp a little
        // before. MP4 does not take MPEG audio, but takes AC-3: that is kept as it is.
        {"MPEG-2 program stream starting at 0.54 s", cameraClip, 25, {{1.0, 2.0}, {2.5, 3.5}}},
        // One section is sought like the sections of a join: a program stream's seek lands late.
        {"MPEG-2 program stream, one section", cameraClip, 25, {{1.13, 3.3}}},
        {"MPEG-2 open groups, AC-3, one section", openGopCameraClip, 30000.0 / 1001, {{1.21, 3.5}}, true},
        {"MPEG-2 open groups, AC-3, one late section", openGopCameraClip, 30000.0 / 1001, {{2.9, 3.6}}, true},
        {"MPEG-2 open groups, AC-3, two sections", openGopCameraClip, 30000.0 / 1001, {{0.4, 1.7}, {2.2, 3.4}}, true},
        {"MPEG-2 at a camera's size and rate, one late section", dvdCameraClip, 30000.0 / 1001, {{5.9, 7.4}}, true},
        {"MPEG-2 at a camera's size and rate, one middle section", dvdCameraClip, 30000.0 / 1001, {{4.2, 5.7}}, true},
        {"MPEG-2 at a camera's size and rate, three sections",
         dvdCameraClip,
         30000.0 / 1001,
         {{0.3, 1.5}, {2.02, 3.3}, {4.1, 5.6}},
         true},
        // ffmpeg's reader stamps the AC-3 frame at 5.82 s one frame late, and the next with the same
        // time: neither a gap nor an overlap in the sound.
        {"MPEG-2 at a camera's size and rate, one section over a sound frame stamped late",
         dvdCameraClip,
         30000.0 / 1001,
         {{4.5, 7.0}},
         true},
        {"MPEG-2 at a camera's size and rate, three sections, the last over a sound frame stamped late",
         dvdCameraClip,
         30000.0 / 1001,
         {{0.3, 1.5}, {2.5, 3.5}, {4.8, 6.5}},
         true},
    };
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const TrimCase &c = cases.at(index);
        SCOPED_TRACE(c.name);
        const QString source = c.source();
        ASSERT_FALSE(source.isEmpty());
        const QList<int> expected = framesKept(c.sections, c.rate);

        auto item = itemWithFormat(source, 47); // "MP4"
        ASSERT_TRUE(item);
        for (const Span &s : c.sections)
            item->addTrimSection(TrimSection::create(s.start, s.end - s.start));
        bool soundCopied = false;
        const QString output = convert(item, QStringLiteral("case%1.mp4").arg(index), &soundCopied);
        ASSERT_FALSE(output.isEmpty());
        EXPECT_EQ(soundCopied, c.soundCopied);

        EXPECT_EQ(frameNumbers(output), expected);
        const QStringList uneven = unevenFrames(output, 1.0 / c.rate);
        EXPECT_TRUE(uneven.isEmpty()) << uneven.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(decodeErrors(output).toStdString(), std::string());
        if (c.soundCopied) {
            // Not a second generation of the sound: its packets are the source's own, each section's
            // one after the other as in the source (none left out or repeated but at the joins).
            const QList<QByteArray> own = soundPacketHashes(source);
            const QList<QByteArray> kept = soundPacketHashes(output);
            ASSERT_FALSE(kept.isEmpty());
            QSet<QByteArray> pairs;
            for (qsizetype k = 0; k + 1 < own.size(); ++k)
                pairs.insert(own.at(k) + own.at(k + 1));
            qsizetype breaks = 0;
            for (qsizetype k = 0; k < kept.size(); ++k) {
                EXPECT_TRUE(own.contains(kept.at(k))) << "packet " << k;
                if (k > 0 && !pairs.contains(kept.at(k - 1) + kept.at(k)))
                    ++breaks;
            }
            EXPECT_LE(breaks, c.sections.size() - 1);
        }
        // No section's sound is padded or cut short: the picture and the sound start together and
        // last as long.
        EXPECT_NEAR(streamStart(output, QStringLiteral("v:0")), streamStart(output, QStringLiteral("a:0")),
                    1.0 / c.rate);
        const double picture = streamDuration(output, QStringLiteral("v:0"));
        EXPECT_NEAR(picture, expected.size() / c.rate, 0.5 / c.rate);
        EXPECT_NEAR(streamDuration(output, QStringLiteral("a:0")), picture, 1.0 / c.rate);
        // Played one frame after the other, as a player plays an MP4's sound: a gap in its times
        // plays as no gap.
        EXPECT_NEAR(soundSeconds(output), picture, 1.0 / c.rate);

        // The picture has the size the untrimmed conversion gives.
        auto whole = itemWithFormat(source, 47);
        const QString plain = convert(whole, QStringLiteral("plain-") + QFileInfo(output).fileName());
        EXPECT_EQ(pictureSize(output), pictureSize(plain));
    }
}

// A transport stream's key frames far apart: each section of a trim whose picture is encoded (to any
// format, or to a size) holds its own frames, whether its key frame comes before it, inside it or
// not at all before the end, with no note. The seek of such a file lands on the key frame after the
// point asked for: these sections lost their start, or all of their picture under full-length sound.
TEST_F(TrimFrames, SectionsOfATransportStreamWithFarApartKeyFramesKeepTheirFrames)
{
    const QString source = longGopTransportStream();
    ASSERT_FALSE(source.isEmpty());
    const QList<Span> three {{0.5, 2.5}, {4.0, 6.0}, {7.0, 11.0}};
    expectSectionsKeepTheirFrames(source,
                                  {
                                      {"Xvid AVI, one section between the key frames", 62, false, {{4.0, 9.0}}},
                                      {"Xvid AVI, three sections", 62, false, three},
                                      {"HEVC MP4, three sections", 52, false, three},
                                      {"HEVC MP4, one section", 52, false, {{4.0, 9.0}}},
                                      {"MP4 compressed to a size, three sections", 47, true, three},
                                      {"MP4 compressed to a size, one section", 47, true, {{4.0, 9.0}}},
                                  },
                                  QStringLiteral("long-gop"));
}

// A transport stream whose clock wraps inside the file starts below zero on its container's clock:
// each section still holds its own frames, a section lying wholly before the wrap too, whether the
// picture is encoded or compressed to a size. Such sections were cut at zero on that clock, and came
// out empty.
TEST_F(TrimFrames, SectionsOfATransportStreamWhoseClockWrapsKeepTheirFrames)
{
    const QString source = wrappedClockTransportStream();
    ASSERT_FALSE(source.isEmpty());
    ASSERT_LT(probeValue(source, {QStringLiteral("-show_entries"), QStringLiteral("format=start_time")}).toDouble(),
              -3.0);
    const QList<Span> three {{0.5, 2.5}, {4.0, 6.0}, {7.0, 11.0}};
    const QList<Span> beforeTheWrap {{0.5, 2.5}};
    expectSectionsKeepTheirFrames(
        source,
        {
            {"Xvid AVI, three sections", 62, false, three},
            {"Xvid AVI, one section before the wrap", 62, false, beforeTheWrap},
            {"MP4 compressed to a size, three sections", 47, true, three},
            {"MP4 compressed to a size, one section before the wrap", 47, true, beforeTheWrap},
        },
        QStringLiteral("wrapped"));

    // Its sound alone: each section's stretch, the one before the wrap too.
    auto sound = itemWithFormat(source, 69); // "MP3"
    ASSERT_TRUE(sound);
    for (const Span &s : three)
        sound->addTrimSection(TrimSection::create(s.start, s.end - s.start));
    QString note;
    const QString output = convert(sound, QStringLiteral("wrapped-sound.mp3"), nullptr, &note);
    ASSERT_FALSE(output.isEmpty());
    EXPECT_EQ(note, QString());
    EXPECT_NEAR(streamDuration(output, QStringLiteral("a:0")), 8.0, 0.1);
}

// A file whose clock starts 30 s in has a time line of its own length from its start, an MP4 as a
// Matroska file, though both state their duration on their own clock. A section laid to the end of the
// item ends with the file, and on every road (the smart cut of the default MP4, MKV, a picture encoded
// again, compressed to a size) each section holds its own frames, with no note. The MP4's length was
// its clock's, 34 s: a section to its end asked for 30 s the file does not have.
TEST_F(TrimFrames, SectionsOfASourceWhoseClockStartsLateKeepTheirFrames)
{
    constexpr double rate = 25;
    constexpr double toTheEnd = -1; // a section's end: the item's end
    struct Case
    {
        const char *name;
        int format;
        bool sized;
        bool smartCut;
        QList<Span> sections;
    };
    const QList<Span> three {{0.5, 1.5}, {2.0, 2.6}, {3.0, toTheEnd}};
    const QList<Span> one {{1.0, toTheEnd}};
    const QList<Case> cases {
        {"MP4, smart cut, three sections", 47, false, true, three},
        {"MP4, smart cut, one section", 47, false, true, one},
        {"MKV, three sections", 57, false, true, three},
        {"Xvid AVI, three sections", 62, false, false, three},
        {"Xvid AVI, one section", 62, false, false, one},
        {"MP4 compressed to a size, three sections", 47, true, false, three},
    };
    for (const QString &extension : {QStringLiteral(".mp4"), QStringLiteral(".mkv")}) {
        const QString source = QString::fromStdString(TestMedia::numberedClipWithClockAt(extension.toStdString(), 30));
        ASSERT_FALSE(source.isEmpty());
        ASSERT_GT(probeValue(source, {QStringLiteral("-show_entries"), QStringLiteral("format=start_time")}).toDouble(),
                  29.9);
        for (qsizetype index = 0; index < cases.size(); ++index) {
            const Case &c = cases.at(index);
            SCOPED_TRACE(extension.toStdString() + ": " + c.name);
            auto item = itemWithFormat(source, c.format);
            ASSERT_TRUE(item);
            EXPECT_NEAR(item->length(), 4.0, 0.1);
            QList<Span> sections;
            for (Span s : c.sections) {
                if (s.end == toTheEnd)
                    s.end = item->length();
                sections << s;
                item->addTrimSection(TrimSection::create(s.start, s.end - s.start));
            }
            if (c.format == 62 || c.sized) {
                // The source's own size: no bars, which the numbers' reading would take in.
                item->encodeParam()->EncAutoFlag &= ~EncAutoBit::Resolution;
                item->encodeParam()->VideoParam.VideoWidth = 320;
                item->encodeParam()->VideoParam.VideoHeight = 240;
            }
            const QString name = QStringLiteral("late%1-%2").arg(extension).arg(index);
            QString output;
            QString note;
            if (c.sized) {
                output = out.filePath(name + QStringLiteral(".mp4"));
                auto sized = TargetSizeConvertTask::create(item, output, qint64(item->trimLength() * 125000));
                ASSERT_TRUE(sized);
                sized->start();
                ASSERT_TRUE(waitForEnd(*sized, 240000));
                ASSERT_EQ(sized->state(), IM_ConvertTask::Succeeded) << sized->failureReason().toStdString();
                note = sized->resultNote();
            } else {
                const QString ext = c.format == 62 ? QStringLiteral(".avi")
                    : c.format == 57               ? QStringLiteral(".mkv")
                                                   : QStringLiteral(".mp4");
                output = convert(item, name + ext, nullptr, &note, c.smartCut);
                ASSERT_FALSE(output.isEmpty());
            }
            EXPECT_EQ(note, QString());
            // The sound lasts a little longer than the picture: its 100 frames are all there are.
            QList<int> expected = framesKept(sections, rate);
            expected.removeIf([](int n) { return n >= 100; });
            EXPECT_EQ(frameNumbers(output), expected);
        }
    }
}

// A section's bound may lie between a frame's time on the source's frame grid and its stored stamp:
// Matroska keeps stamps in whole milliseconds, and at 23.976 fps most lie a fraction of one off the
// grid. The frame goes with the section by its time, as its sound and the output's length count it,
// whichever side its stamp lies on. The picture was cut by the stamps (and by the input's seek): it
// lost such a frame while the length kept it, and a joined output showed the frame before it twice.
TEST_F(TrimFrames, AFrameWhoseStampLiesAcrossABoundGoesByItsTime)
{
    constexpr double rate = 24000.0 / 1001;
    const QString source
        = numberedClip("trim-frames-film-rate.mkv", "s=160x96:r=24000/1001:d=6", "",
                       {"-c:v", "libx264", "-preset", "ultrafast", "-g", "24", "-c:a", "aac", "-shortest"}, 6);
    ASSERT_FALSE(source.isEmpty());
    // The stamps on the source's time line, which starts at its first picture.
    const double firstPicture = timeLineStart(source);
    QList<double> stamps;
    for (const QByteArray &line :
         ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                        QStringLiteral("packet=pts_time"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), source})
             .split('\n')) {
        if (!line.trimmed().isEmpty())
            stamps << line.trimmed().toDouble() - firstPicture;
    }
    std::sort(stamps.begin(), stamps.end());
    ASSERT_GT(stamps.size(), 140);
    const auto timeOf = [&](int n) { return n / rate; };
    // The first frame from `from` s on whose stamp lies later (or earlier) than its time.
    const auto storedOff = [&](double from, bool later) {
        for (int n = int(std::ceil(from * rate)); n < stamps.size(); ++n) {
            const double off = stamps.at(n) - timeOf(n);
            if (later ? off > 1e-4 : off < -1e-4)
                return n;
        }
        return -1;
    };
    // A start between a frame stored early and its time, an end on the stamp of a frame stored late.
    const auto section = [&](double from, double to) {
        const int first = storedOff(from, false);
        const int last = storedOff(to, true);
        EXPECT_TRUE(first >= 0 && last > first) << from << " to " << to;
        return Span {(stamps.value(first) + timeOf(first)) / 2, stamps.value(last)};
    };
    const QList<Span> three {section(0.4, 1.6), section(2.3, 3.4), section(4.1, 5.6)};
    const Span endingAcross = section(1.0, 4.0);
    expectSectionsKeepTheirFrames(
        source,
        {
            {"Xvid AVI, three sections", 62, false, three},
            {"Xvid AVI, one section ending across a stamp", 62, false, {{1.0, endingAcross.end}}},
            {"MP4 compressed to a size, three sections", 47, true, three},
        },
        QStringLiteral("film-rate"), QSize(160, 96), rate);
}

// A program stream whose pictures do not all carry a timestamp (B-frames, packets shared by several
// pictures): each such picture takes its place in decoding order, and every section of a trim whose
// picture is encoded (to any format, or to a size) holds each of its own pictures once, in order. A
// picture without a stamp was lost, and the one after it shown twice.
TEST_F(TrimFrames, PicturesWithoutTheirOwnTimestampKeepTheirPlace)
{
    const QString source = unstampedPicturesProgramStream();
    ASSERT_FALSE(source.isEmpty());
    const QByteArray stamps
        = ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                         QStringLiteral("packet=pts"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), source});
    ASSERT_GT(stamps.count("N/A"), 10);
    const QList<Span> three {{0.5, 2.5}, {3.0, 4.0}, {4.5, 5.5}};
    const QList<Span> one {{4.0, 5.5}};
    expectSectionsKeepTheirFrames(source,
                                  {
                                      {"Xvid AVI, three sections", 62, false, three},
                                      {"Xvid AVI, one section", 62, false, one},
                                      {"MP4, three sections", 47, false, three},
                                      {"MP4, one section", 47, false, one},
                                      {"MP4 compressed to a size, three sections", 47, true, three},
                                      {"MP4 compressed to a size, one section", 47, true, one},
                                  },
                                  QStringLiteral("unstamped"), QSize(320, 240));
}

// A DVD-like program stream whose reader stamps some AC-3 frames off and then on time again, however
// the jitter is spread (a frame late and the next with the same stamp; two late, the third with the
// second's stamp; a little early): no stamp that comes back is taken for a gap, so no frame is lost
// and no later sound moves. Trimmed to the default "MP4" and to "MKV" (the picture encoded, the
// sound copied), in one section and in three, each beep is heard within an AC-3 frame of its flash
// over the whole output.
TEST_F(TrimFrames, SoundStampsThatJitterAndComeBackMoveNoSound)
{
    const QString source = glitchedBeepingDvdClip();
    const QList<Span> one {{0.5, 9.5}};
    const QList<Span> three {{0.5, 2.6}, {3.3, 6.7}, {7.3, 9.8}};
    struct Case
    {
        const char *name;
        int format;
        const char *extension;
        QList<Span> sections;
        int flashes;
    };
    const QList<Case> cases {
        {"MP4, one section", 47, ".mp4", one, 9},
        {"MP4, three sections", 47, ".mp4", three, 7},
        {"MKV, one section", 57, ".mkv", one, 9},
        {"MKV, three sections", 57, ".mkv", three, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto item = itemWithFormat(source, c.format);
        ASSERT_TRUE(item);
        for (const Span &s : c.sections)
            item->addTrimSection(TrimSection::create(s.start, s.end - s.start));
        bool soundCopied = false;
        const QString output = convert(
            item,
            QStringLiteral("glitched-") + QString::fromLatin1(c.name).replace(QLatin1String(", "), QLatin1String("-"))
                + QLatin1String(c.extension),
            &soundCopied);
        ASSERT_FALSE(output.isEmpty());
        EXPECT_TRUE(soundCopied);
        const QList<double> flashes = flashTimes(output);
        const QList<double> beeps = soundBurstTimes(output);
        ASSERT_EQ(flashes.size(), c.flashes);
        ASSERT_EQ(beeps.size(), flashes.size());
        for (qsizetype k = 0; k < flashes.size(); ++k)
            EXPECT_NEAR(beeps.at(k), flashes.at(k), 0.032) << "flash " << k;
    }
}

// A file cut short still states its full length (Matroska keeps it in its header): a section past
// the cut comes out empty, while the output as a whole is not short enough for the shortfall of the
// total to be noted. The row says so, whether the picture is copied between the cuts or encoded;
// the same trim of the whole file says nothing.
TEST_F(TrimFrames, ASectionLostToDamageIsNoted)
{
    const QString whole = gopClip(QStringLiteral(".mkv")); // 4 s
    const QString cut = out.filePath(QStringLiteral("cut.mkv"));
    ASSERT_TRUE(QFile::copy(whole, cut));
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() * 3 / 4)); // about 3 s left
    }
    // The third section lies past the data; the other two make up more than four fifths of the asked.
    const QList<Span> sections {{0.1, 1.5}, {1.6, 2.6}, {3.4, 3.95}};
    struct Case
    {
        const char *name;
        QString source;
        bool encoded; // the picture encoded again (else copied between the cuts)
        bool noted;
    };
    const QList<Case> cases {
        {"cut file, copied picture", cut, false, true},
        {"cut file, encoded picture", cut, true, true},
        {"whole file, copied picture", whole, false, false},
        {"whole file, encoded picture", whole, true, false},
    };
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Case &c = cases.at(index);
        SCOPED_TRACE(c.name);
        auto item = itemWithFormat(c.source, 47); // "MP4"
        ASSERT_TRUE(item);
        ASSERT_NEAR(item->length(), 4.0, 0.1);
        for (const Span &s : sections)
            item->addTrimSection(TrimSection::create(s.start, s.end - s.start));
        if (c.encoded) {
            // A size of the user's own: the picture cannot be copied.
            item->encodeParam()->EncAutoFlag &= ~EncAutoBit::Resolution;
            item->encodeParam()->VideoParam.VideoWidth = 80;
            item->encodeParam()->VideoParam.VideoHeight = 60;
        }
        auto task
            = QelTranscodeKit::createConvertTask(item, out.filePath(QStringLiteral("damage%1.mp4").arg(index)), &spy);
        ASSERT_TRUE(task);
        task->start();
        ASSERT_TRUE(waitForEnd(*task, 120000));
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const auto *ffmpegTask = dynamic_cast<FFmpegConvertTask *>(task.get());
        ASSERT_TRUE(ffmpegTask);
        EXPECT_EQ(ffmpegTask->job().smartCut, !c.encoded);
        if (c.noted)
            EXPECT_EQ(task->resultNote(), TrimSectionCheck::shortSectionNote());
        else
            EXPECT_EQ(task->resultNote(), QString());
    }
}

} // namespace
