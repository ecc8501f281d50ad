// A trimmed conversion that keeps the source's subtitle tracks cuts them like the picture: only the
// cues (or parts of cues) inside the sections, moved to where their section lies in the output.
#include "EncFormatMgr.h"
#include "QelTranscodeKit.h"
#include "SubtitleCutFeeder.h"
#include "TargetSizeConvertTask.h"
#include "TestMedia.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>

using namespace TranscodeTestSupport;

namespace {

using Cue = SubtitleCutFeeder::Cue;

// 7 s, 160x120 at 25 fps, H.264 + AAC + a text track with three cues (1-2 s, 2.2-3 s, 6-6.5 s): two
// in the first 5 s (the second crossing 2.48 s) and one after; in MKV unless told. Its container's clock starts
// `clockStart` seconds in (the sound's priming a little before).
QString subtitledClip(const std::string &container = "matroska", const std::string &clockStart = "0")
{
    const std::string srt = TestMedia::cached("subtitle-cut.srt", [](const std::string &tmp) {
        FILE *f = std::fopen(tmp.c_str(), "w");
        if (!f)
            return false;
        std::fputs("1\n00:00:01,000 --> 00:00:02,000\nOne\n\n"
                   "2\n00:00:02,200 --> 00:00:03,000\nTwo\n\n"
                   "3\n00:00:06,000 --> 00:00:06,500\nThree\n\n",
                   f);
        return std::fclose(f) == 0;
    });
    const bool mp4 = container == "mp4";
    const std::string name = clockStart == "0" && !mp4 ? std::string("subtitle-cut.mkv")
                                                       : "subtitle-cut-" + clockStart + (mp4 ? ".mp4" : ".mkv");
    return QString::fromStdString(TestMedia::cached(name, [&](const std::string &tmp) {
        return TestMedia::ffmpeg({"-f",
                                  "lavfi",
                                  "-i",
                                  "testsrc2=size=160x120:rate=25:duration=7",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "sine=frequency=440:sample_rate=44100:duration=7",
                                  "-i",
                                  srt,
                                  "-map",
                                  "0:v",
                                  "-map",
                                  "1:a",
                                  "-map",
                                  "2:s",
                                  "-c:v",
                                  "libx264",
                                  "-preset",
                                  "ultrafast",
                                  "-g",
                                  "25",
                                  "-pix_fmt",
                                  "yuv420p",
                                  "-c:a",
                                  "aac",
                                  "-c:s",
                                  mp4 ? "mov_text" : "srt",
                                  "-output_ts_offset",
                                  clockStart,
                                  "-f",
                                  container},
                                 tmp);
    }));
}

// The cues of a file's first subtitle track, read back by the ffmpeg program.
QList<Cue> cuesOf(const QString &path)
{
    QByteArray srt;
    if (!runFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:s:0"), QStringLiteral("-f"),
                    QStringLiteral("srt"), QStringLiteral("-")},
                   &srt))
        return {};
    const auto seconds = [](const QString &t) { // 00:00:01,000
        const QStringList parts = t.trimmed().split(QRegularExpression(QStringLiteral("[:,]")));
        return parts.size() == 4
            ? parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt() + parts[3].toInt() / 1000.0
            : -1.0;
    };
    QList<Cue> cues;
    for (const QString &block : QString::fromUtf8(srt).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        const QStringList lines = block.trimmed().split(QLatin1Char('\n'));
        if (lines.size() < 3 || !lines.at(1).contains(QStringLiteral("-->")))
            continue;
        const QStringList times = lines.at(1).split(QStringLiteral("-->"));
        cues.append({seconds(times.at(0)), seconds(times.at(1)), lines.mid(2).join(QLatin1Char('\n')).trimmed()});
    }
    return cues;
}

double formatStart(const QString &path)
{
    const QByteArray probed
        = ffprobeOutput({QStringLiteral("-show_entries"), QStringLiteral("format=start_time"), QStringLiteral("-of"),
                         QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
    return probed.trimmed().toDouble();
}

double formatDuration(const QString &path)
{
    const QByteArray probed
        = ffprobeOutput({QStringLiteral("-show_entries"), QStringLiteral("format=duration"), QStringLiteral("-of"),
                         QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
    return probed.trimmed().toDouble();
}

void expectCues(const QList<Cue> &actual, const QList<Cue> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(expected.at(i).text.toStdString());
        EXPECT_EQ(actual.at(i).text, expected.at(i).text);
        EXPECT_NEAR(actual.at(i).start, expected.at(i).start, 0.011);
        EXPECT_NEAR(actual.at(i).end, expected.at(i).end, 0.011);
    }
}

} // namespace

// Cues against the sections: inside, crossing a cut (its part inside kept), outside; the second
// section's cues move to where it starts in the output.
TEST(SubtitleCut, CuesAreCutToTheSectionsAndMovedToTheOutputsTimeLine)
{
    const QList<Cue> cues {{0.5, 1.5, QStringLiteral("before and into")},
                           {2.0, 3.0, QStringLiteral("inside")},
                           {3.5, 6.5, QStringLiteral("across the gap")},
                           {7.0, 8.0, QStringLiteral("in the gap")},
                           {9.5, 12.0, QStringLiteral("past the end")}};
    const QList<SubtitleCutInput::Section> sections {{1.0, 4.0, 0.0}, {9.0, 10.0, 3.0}};
    expectCues(SubtitleCutFeeder::cut(cues, sections),
               {{0.0, 0.5, QStringLiteral("before and into")},
                {1.0, 2.0, QStringLiteral("inside")},
                {2.5, 3.0, QStringLiteral("across the gap")},
                {3.5, 4.0, QStringLiteral("past the end")}});
    // WebVTT: blank lines inside a cue would end it, and its markup characters are entities.
    EXPECT_EQ(SubtitleCutFeeder::webVtt({{61.25, 3723.5, QStringLiteral("a <b> & c\n\nd --> e")}}),
              QByteArray("WEBVTT\n\n00:01:01.250 --> 01:02:03.500\na &lt;b&gt; &amp; c\nd --&gt; e\n\n"));
}

// As the user does it: subtitles kept on a row trimmed to its first 5 s give a 5 s file with the two
// cues of those 5 s; two sections (an MKV, whose picture is cut without encoding it all) give the
// cues of both, the second section's moved up to where it follows the first.
TEST(SubtitleCut, TrimmedConversionsKeepTheCuesOfTheirSections)
{
    installCatalogue();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    struct Case
    {
        const char *name;
        int format;
        QList<QPair<double, double>> sections;
        double length;
        QList<Cue> cues;
    };
    const QList<Case> cases {
        {"MP4, the first 5 s",
         47,
         {{0.0, 5.0}},
         5.0,
         {{1.0, 2.0, QStringLiteral("One")}, {2.2, 3.0, QStringLiteral("Two")}}},
        {"MKV, two sections",
         57,
         {{0.48, 2.48}, {5.52, 7.0}},
         3.48,
         {{0.52, 1.52, QStringLiteral("One")},
          {1.72, 2.0, QStringLiteral("Two")},
          {2.48, 2.98, QStringLiteral("Three")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto item = itemWithFormat(subtitledClip(), c.format);
        ASSERT_TRUE(item);
        item->setIsKeepAllSubtitle(true);
        for (const auto &[start, end] : c.sections)
            item->addTrimSection(TrimSection::create(start, end - start));
        TaskSpy spy;
        const QString output
            = out.filePath(QStringLiteral("cut%1.%2").arg(c.format).arg(QLatin1String(c.format == 47 ? "mp4" : "mkv")));
        auto task = QelTranscodeKit::createConvertTask(item, output, &spy);
        ASSERT_TRUE(task);
        task->start();
        ASSERT_TRUE(waitForEnd(*task, 120000));
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        EXPECT_NEAR(formatDuration(output), c.length, 0.1);
        expectCues(cuesOf(output), c.cues);
    }
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

// Sections are set on the source's time line, which starts at the file's earliest time, wherever its
// container's clock starts: 30 s in, 1.4 s in (as a transport stream's), or at 0. Every cue inside a
// section reaches the output at its time there, plainly trimmed and compressed to a size.
TEST(SubtitleCut, CuesKeepTheirPlaceWhereTheSourcesClockStartsLate)
{
    installCatalogue();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    struct Case
    {
        std::string container;
        std::string clockStart;
        int format;
        bool sized;
    };
    const QList<Case> cases {
        {"matroska", "30", 57, false}, {"matroska", "1.4", 47, false}, {"matroska", "0", 47, true},
        {"mp4", "30", 47, false},      {"mp4", "1.4", 57, false},      {"mp4", "30", 47, true},
        {"mp4", "0", 57, false},
    };
    // Sections from a picture to a picture (0.48-3.48 s and 5.48-6.88 s of the clip's picture), each
    // holding its cues whole: the second section follows the first 3 s in.
    const QList<Cue> expected {{0.52, 1.52, QStringLiteral("One")},
                               {1.72, 2.52, QStringLiteral("Two")},
                               {3.52, 4.02, QStringLiteral("Three")}};
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Case &c = cases.at(index);
        SCOPED_TRACE(c.container + " from " + c.clockStart + (c.sized ? " s, compressed" : " s"));
        const QString source = subtitledClip(c.container, c.clockStart);
        ASSERT_FALSE(source.isEmpty());
        // The file starts with its sound's priming, a little before its picture.
        const double picture = std::stod(c.clockStart) - formatStart(source);
        auto item = itemWithFormat(source, c.format);
        ASSERT_TRUE(item);
        item->setIsKeepAllSubtitle(true);
        item->addTrimSection(TrimSection::create(picture + 0.48, 3.0));
        item->addTrimSection(TrimSection::create(picture + 5.48, 1.4));
        const QString output
            = out.filePath(QStringLiteral("late%1.%2").arg(index).arg(QLatin1String(c.format == 47 ? "mp4" : "mkv")));
        TaskSpy spy;
        const IM_ConvertTaskPtr task = c.sized ? TargetSizeConvertTask::create(item, output, 400000)
                                               : QelTranscodeKit::createConvertTask(item, output, &spy);
        ASSERT_TRUE(task);
        task->start();
        ASSERT_TRUE(waitForEnd(*task, 120000));
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        expectCues(cuesOf(output), expected);
    }
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}
