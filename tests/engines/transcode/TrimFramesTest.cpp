// Trims whose picture is encoded again (any codec the smart cut does not copy): every section holds
// exactly the source's frames whose times lie in it, counted from the file's start, and its sound
// lasts as long as its picture. The sources number their frames in their picture, so every output
// frame is traced to the source frame it shows.
#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "FFmpegConvertTask.h"
#include "QelTranscodeKit.h"
#include "TestMedia.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace TranscodeTestSupport;

namespace {

// A source whose frame n shows, on the left half, the grey level 16 + 6 (n mod 32) and on the right
// half 16 + 6 floor(n / 32): levels far enough apart to survive two lossy encodings.
// `more` adds filters after the numbering.
QString numberedClip(const std::string &name, const std::string &picture, const std::string &more,
                     const std::vector<std::string> &encoding)
{
    return QString::fromStdString(TestMedia::cached(name, [&](const std::string &tmp) {
        std::vector<std::string> args {"ffmpeg",
                                       "-nostdin",
                                       "-hide_banner",
                                       "-loglevel",
                                       "error",
                                       "-y",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "color=c=gray:" + picture
                                           + ",format=yuv420p,geq=lum='16+6*if(lt(X,W/2),mod(N,32),floor(N/32))'"
                                             ":cb=128:cr=128"
                                           + more,
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=frequency=440:sample_rate=48000:duration=4"};
        args.insert(args.end(), encoding.begin(), encoding.end());
        args.push_back(tmp);
        return TestMedia::run(args) == 0;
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

// The numbers of a file's frames in presentation order (-1 where a frame shows no number).
QList<int> frameNumbers(const QString &path)
{
    constexpr int w = 16;
    constexpr int h = 2;
    QByteArray raw;
    if (!runFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                    QStringLiteral("-vsync"), QStringLiteral("passthrough"), QStringLiteral("-vf"),
                    QStringLiteral("scale=%1:%2").arg(w).arg(h), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                    QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-")},
                   &raw))
        return {};
    const qsizetype frameBytes = w * h * 3 / 2;
    QList<int> numbers;
    for (qsizetype at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
        // Columns away from the middle, where the scaling blends the halves.
        const auto level = [&](int from) {
            double sum = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = from; x < from + 4; ++x)
                    sum += std::uint8_t(raw.at(at + y * w + x));
            }
            return std::lround((sum / (4 * h) - 16) / 6);
        };
        const long low = level(2);
        const long high = level(10);
        numbers << (low >= 0 && low < 32 && high >= 0 ? int(high * 32 + low) : -1);
    }
    return numbers;
}

QString probeValue(const QString &path, const QStringList &what)
{
    QProcess ffprobe;
    ffprobe.start(
        QStringLiteral("ffprobe"),
        QStringList {QStringLiteral("-v"), QStringLiteral("error")} + what
            + QStringList {QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
    ffprobe.waitForFinished(30000);
    return QString::fromLatin1(ffprobe.readAllStandardOutput()).split(QLatin1Char('\n')).first().trimmed();
}

double streamDuration(const QString &path, const QString &stream)
{
    return probeValue(path,
                      {QStringLiteral("-select_streams"), stream, QStringLiteral("-show_entries"),
                       QStringLiteral("stream=duration")})
        .toDouble();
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

struct TrimCase
{
    const char *name;
    QString (*source)();
    double rate;
    QList<Span> sections; // seconds from the file's start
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
    QString convert(const IM_MediaItemPtr &item, const QString &name)
    {
        item->encodeParam()->EncAutoFlag &= ~EncAutoBit::VideoBitrate;
        item->encodeParam()->VideoParam.VideoBitrate = 4000000;
        const QString output = out.filePath(name);
        auto task = QelTranscodeKit::createConvertTask(item, output, &spy);
        EXPECT_TRUE(task);
        if (!task)
            return {};
        task->start();
        EXPECT_TRUE(waitForEnd(*task, 120000));
        EXPECT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const auto *ffmpegTask = dynamic_cast<FFmpegConvertTask *>(task.get());
        EXPECT_TRUE(ffmpegTask && !ffmpegTask->job().smartCut);
        return output;
    }

    QTemporaryDir out;
    TaskSpy spy;
};

TEST_F(TrimFrames, EachSectionHoldsExactlyItsOwnFramesAndSound)
{
    const QList<TrimCase> cases {
        // Three sections, the second starting between two frames (1.55 s lies between 46 and 47).
        {"HEVC, three sections", hevcClip, 30, {{0.3, 1.3}, {1.55, 2.5}, {3.0, 3.9}}},
        {"HEVC, one section starting between frames", hevcClip, 30, {{0.51, 1.5}}},
        // Times count from the file's start (its sound's first timestamp), not from its picture's.
        {"MPEG-2 program stream starting at 0.54 s", cameraClip, 25, {{1.0, 2.0}, {2.5, 3.5}}},
    };
    for (const TrimCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = c.source();
        ASSERT_FALSE(source.isEmpty());
        // Where the source's frames lie on the file's time line, as ffprobe reads the file.
        const double fileStart
            = probeValue(source, {QStringLiteral("-show_entries"), QStringLiteral("format=start_time")}).toDouble();
        const double firstFrame = probeValue(source,
                                             {QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                              QStringLiteral("-show_entries"), QStringLiteral("stream=start_time")})
                                      .toDouble()
            - fileStart;
        QList<int> expected;
        for (const Span &s : c.sections) {
            for (int n = 0; n < int(4 * c.rate); ++n) {
                const double t = firstFrame + n / c.rate;
                if (t >= s.start - 1e-6 && t < s.end - 1e-6)
                    expected << n;
            }
        }

        auto item = itemWithFormat(source, 47); // "MP4"
        ASSERT_TRUE(item);
        for (const Span &s : c.sections)
            item->addTrimSection(TrimSection::create(s.start, s.end - s.start));
        const QString output
            = convert(item, QString::fromLatin1(c.name).left(4) + QStringLiteral("%1.mp4").arg(c.sections.size()));
        ASSERT_FALSE(output.isEmpty());

        EXPECT_EQ(frameNumbers(output), expected);
        // No section's sound is padded or cut short: the sound lasts as long as the picture.
        const double picture = streamDuration(output, QStringLiteral("v:0"));
        EXPECT_NEAR(picture, expected.size() / c.rate, 0.5 / c.rate);
        EXPECT_NEAR(streamDuration(output, QStringLiteral("a:0")), picture, 1.0 / c.rate);

        // The picture has the size the untrimmed conversion gives.
        auto whole = itemWithFormat(source, 47);
        const QString plain = convert(whole, QStringLiteral("plain-") + QFileInfo(output).fileName());
        EXPECT_EQ(pictureSize(output), pictureSize(plain));
    }
}

} // namespace
