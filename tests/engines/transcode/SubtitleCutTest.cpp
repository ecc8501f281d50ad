// A trimmed conversion that keeps the source's subtitle tracks cuts them like the picture: only the
// cues (or parts of cues) inside the sections, moved to where their section lies in the output.
#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "QelTranscodeKit.h"
#include "SubtitleCutFeeder.h"
#include "TargetSizeConvertTask.h"
#include "TestMedia.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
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

// Converts a source trimmed to sections (start, length) with its subtitles kept as a row does, or
// compressed to a size, and expects it to succeed.
void convertTrimmed(const QString &source, int format, const QList<QPair<double, double>> &sections,
                    const QString &output, bool sized)
{
    auto item = itemWithFormat(source, format);
    ASSERT_TRUE(item);
    item->setIsKeepAllSubtitle(true);
    for (const auto &[start, length] : sections)
        item->addTrimSection(TrimSection::create(start, length));
    TaskSpy spy;
    const IM_ConvertTaskPtr task = sized ? TargetSizeConvertTask::create(item, output, 400000)
                                         : QelTranscodeKit::createConvertTask(item, output, &spy);
    ASSERT_TRUE(task);
    task->start();
    ASSERT_TRUE(waitForEnd(*task, 120000));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
}

// Writes `output`: the program stream `base` with a DVD subpicture track (a white box) shown at each
// of `times` (spumux's "start\" end=\"end" pairs, after the stream's first picture).
bool withSubpictures(const QString &base, const QString &output, const QList<const char *> &times)
{
    const QString image = output + QStringLiteral(".png");
    const QString script = output + QStringLiteral(".xml");
    const auto cleanUp = [&] {
        QFile::remove(image);
        QFile::remove(script);
    };
    QImage box(96, 32, QImage::Format_ARGB32);
    box.fill(Qt::transparent);
    for (int y = 4; y < 28; ++y) {
        for (int x = 4; x < 92; ++x)
            box.setPixelColor(x, y, Qt::white);
    }
    QFile xml(script);
    if (!box.save(image, "PNG") || !xml.open(QIODevice::WriteOnly)) {
        cleanUp();
        return false;
    }
    QByteArray spus;
    for (const char *t : times)
        spus += QByteArray("<spu start=\"") + t + "\" image=\"" + QFile::encodeName(image)
            + "\" xoffset=\"16\" yoffset=\"16\"/>\n";
    xml.write("<subpictures><stream>\n" + spus + "</stream></subpictures>\n");
    xml.close();
    QProcess spumux;
    spumux.setStandardInputFile(base);
    spumux.setStandardOutputFile(output);
    spumux.start(QStringLiteral("spumux"), {QStringLiteral("-m"), QStringLiteral("dvd"), script});
    const bool made
        = spumux.waitForFinished(60000) && spumux.exitStatus() == QProcess::NormalExit && spumux.exitCode() == 0;
    cleanUp();
    return made;
}

// A 6 s 320x240 MPEG-2/MP2 program stream with a DVD subpicture track (a white box) shown 0.5-1.0,
// 1.6-2.4, 2.8-3.2, 3.8-4.2 and 4.6-5.0 s after its first picture; its clock starts about 0.5 s in.
QString subpictureProgramStream()
{
    return QString::fromStdString(TestMedia::cached("subpicture-cut.mpg", [](const std::string &tmp) {
        const QString base = QString::fromStdString(tmp) + QStringLiteral(".base.mpg");
        const bool made = TestMedia::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=6", "-f",
                                             "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=6", "-c:v",
                                             "mpeg2video", "-g", "12", "-c:a", "mp2", "-f", "vob"},
                                            base.toStdString())
            && withSubpictures(base, QString::fromStdString(tmp),
                               {"00:00:00.50\" end=\"00:00:01.00", "00:00:01.60\" end=\"00:00:02.40",
                                "00:00:02.80\" end=\"00:00:03.20", "00:00:03.80\" end=\"00:00:04.20",
                                "00:00:04.60\" end=\"00:00:05.00"});
        QFile::remove(base);
        return made;
    }));
}

// A DVD folder with one 8 s NTSC title (352x240) whose subpicture track shows one box, 7.0-7.6 s in:
// after the stretch a reader of the title learns its streams from.
QString subtitledDvdFolder()
{
    return QString::fromStdString(TestMedia::cached("subpicture-dvd-8s", [](const std::string &tmp) {
        const QString base = QString::fromStdString(tmp) + QStringLiteral(".base.mpg");
        const QString muxed = QString::fromStdString(tmp) + QStringLiteral(".mpg");
        ::setenv("VIDEO_FORMAT", "NTSC", 1); // dvdauthor's table of contents needs it
        const bool made = TestMedia::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=352x240:rate=30000/1001:duration=8",
                                             "-f", "lavfi", "-i", "sine=sample_rate=48000:duration=8", "-target",
                                             "ntsc-dvd", "-s", "352x240", "-b:v", "1000k", "-shortest"},
                                            base.toStdString())
            && withSubpictures(base, muxed, {"00:00:07.00\" end=\"00:00:07.60"})
            && TestMedia::run({"dvdauthor", "-o", tmp, "-t", muxed.toStdString()}) == 0
            && TestMedia::run({"dvdauthor", "-o", tmp, "-T"}) == 0;
        QFile::remove(base);
        QFile::remove(muxed);
        return made;
    }));
}

// The subpicture clip as a transport stream whose clock starts at about 1.4 s (DVB subtitles, each
// cleared by a packet of its own), as an MKV whose clock starts at 30 s, or as it is.
QString subpictureClip(const std::string &kind)
{
    const std::string source = subpictureProgramStream().toStdString();
    if (source.empty() || kind == "program stream")
        return QString::fromStdString(source);
    if (kind == "transport stream")
        return QString::fromStdString(TestMedia::cached("subpicture-cut.ts", [&](const std::string &tmp) {
            return TestMedia::ffmpeg({"-i", source, "-map", "0", "-c:v", "copy", "-c:a", "copy", "-c:s", "dvbsub",
                                      "-output_ts_offset", "0", "-f", "mpegts"},
                                     tmp);
        }));
    return QString::fromStdString(TestMedia::cached("subpicture-cut-30.mkv", [&](const std::string &tmp) {
        return TestMedia::ffmpeg({"-fflags", "+genpts", "-i", source, "-map", "0", "-c", "copy", "-output_ts_offset",
                                  "30", "-f", "matroska"},
                                 tmp);
    }));
}

// Where a file's picture starts on its container's clock.
double firstPicture(const QString &path)
{
    // A transport stream lists its streams twice, in its program and on their own.
    return ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                          QStringLiteral("stream=start_time"), QStringLiteral("-of"),
                          QStringLiteral("default=noprint_wrappers=1:nokey=1"), path})
        .trimmed()
        .split('\n')
        .first()
        .trimmed()
        .toDouble();
}

// When the subpictures of a file's first subtitle track show, in seconds after its first picture
// (packets that clear the screen left out).
QList<double> subpicturesOf(const QString &path)
{
    const double picture = firstPicture(path);
    const QByteArray shown = ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("s:0"),
                                            QStringLiteral("-show_frames"), QStringLiteral("-show_entries"),
                                            QStringLiteral("subtitle=pts_time,start_display_time,num_rects"),
                                            QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    QList<double> times;
    for (const QByteArray &line : shown.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() == 3 && fields.at(2).toInt() > 0)
            times << fields.at(0).toDouble() + fields.at(1).toDouble() / 1000 - picture;
    }
    return times;
}

// The codecs of a file's subtitle streams, in order (a transport stream's listed once).
QStringList subtitleCodecs(const QString &path)
{
    const QByteArray listed = ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("s"),
                                             QStringLiteral("-show_entries"), QStringLiteral("stream=index,codec_name"),
                                             QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    QStringList seen;
    QStringList codecs;
    for (const QByteArray &line : listed.split('\n')) {
        const QString entry = QString::fromUtf8(line.trimmed());
        if (entry.isEmpty() || seen.contains(entry))
            continue;
        seen << entry;
        codecs << entry.section(QLatin1Char(','), 1);
    }
    return codecs;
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
        // The file's time line starts at its picture, though its sound's priming starts a little before.
        const QString output
            = out.filePath(QStringLiteral("late%1.%2").arg(index).arg(QLatin1String(c.format == 47 ? "mp4" : "mkv")));
        ASSERT_NO_FATAL_FAILURE(convertTrimmed(source, c.format, {{0.48, 3.0}, {5.48, 1.4}}, output, c.sized));
        expectCues(cuesOf(output), expected);
    }
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

// Picture subtitles (DVD subpictures, DVB pages) are cut like the picture too: their packets copied
// into a container that holds them, each inside a section once, at its place in the output (one
// shown across a cut from the section's start), none from outside; wherever the source's clock
// starts, plainly trimmed and compressed to a size. An MP4 holds no picture subtitles: it is made
// without them, as the untrimmed conversion makes it.
TEST(SubtitleCut, PictureSubtitlesAreCutToTheSections)
{
    installCatalogue();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    struct Case
    {
        std::string source;
        int format;
        bool sized;
    };
    const QList<Case> cases {{"transport stream", 57, false}, {"mkv from 30 s", 57, false},
                             {"program stream", 57, false},   {"mkv from 30 s", 57, true},
                             {"program stream", 58, false},   {"transport stream", 58, false},
                             {"transport stream", 47, false}};
    // Sections 2.0-3.6 s and 4.4-5.6 s after the first picture: the one shown 1.6-2.4 s starts the
    // output, the one at 2.8 s follows 0.8 s in, the one at 4.6 s 0.2 s after the second section.
    const QList<double> expected {0.0, 0.8, 1.8};
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Case &c = cases.at(index);
        const bool mp4 = c.format == 47;
        SCOPED_TRACE(c.source + " to format " + std::to_string(c.format) + (c.sized ? ", compressed" : ""));
        const QString source = subpictureClip(c.source);
        ASSERT_FALSE(source.isEmpty());
        const QList<double> inSource = subpicturesOf(source);
        ASSERT_EQ(inSource.size(), 5);
        EXPECT_NEAR(inSource.at(1), 1.6, 0.04);
        const QString output
            = out.filePath(QStringLiteral("pictures%1.%2").arg(index).arg(QLatin1String(mp4 ? "mp4" : "mkv")));
        ASSERT_NO_FATAL_FAILURE(convertTrimmed(source, c.format, {{2.0, 1.6}, {4.4, 1.2}}, output, c.sized));
        EXPECT_NEAR(formatDuration(output), 2.8, 0.1);
        const QList<double> shown = subpicturesOf(output);
        if (mp4) {
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        ASSERT_EQ(shown.size(), expected.size()) << "shown at "
                                                 << QStringList([&] {
                                                        QStringList t;
                                                        for (double s : shown)
                                                            t << QString::number(s);
                                                        return t;
                                                    }())
                                                        .join(QLatin1Char(' '))
                                                        .toStdString();
        for (qsizetype i = 0; i < shown.size(); ++i)
            EXPECT_NEAR(shown.at(i), expected.at(i), 0.04) << "subpicture " << i;
    }
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

// A section where no subpicture shows is a picture and its sound like any other: the trim keeps the
// track (empty, or as much of it as the other sections hold) and succeeds, whatever the source
// (DVD subpictures in a program stream or an MKV, DVB pages in a transport stream) and whether it
// goes to MKV, to HD MKV (encoded) or to an MKV compressed to a size.
TEST(SubtitleCut, SectionsWithoutSubpicturesConvert)
{
    installCatalogue();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // Sections after the first picture: before the first subpicture and in the gaps after the first
    // two (a DVB page's clearing shows nothing); or one of them with the one at 2.8-3.2 s, which
    // then reaches the output 0.6 s in.
    const QList<QPair<double, double>> gaps {{0.04, 0.4}, {1.08, 0.44}, {2.48, 0.28}};
    const QList<QPair<double, double>> gapAndOne {{0.04, 0.4}, {2.6, 0.8}};
    struct Case
    {
        std::string source;
        int format;
        bool sized;
        QList<QPair<double, double>> sections;
        double length;
        QList<double> shown;
    };
    const QList<Case> cases {
        {"program stream", 57, false, gaps, 1.12, {}},       {"program stream", 58, false, gaps, 1.12, {}},
        {"program stream", 57, true, gaps, 1.12, {}},        {"mkv from 30 s", 57, false, gaps, 1.12, {}},
        {"mkv from 30 s", 58, false, gaps, 1.12, {}},        {"mkv from 30 s", 57, true, gaps, 1.12, {}},
        {"transport stream", 57, false, gaps, 1.12, {}},     {"transport stream", 58, false, gaps, 1.12, {}},
        {"transport stream", 57, true, gaps, 1.12, {}},      {"program stream", 57, false, gapAndOne, 1.2, {0.6}},
        {"mkv from 30 s", 58, false, gapAndOne, 1.2, {0.6}}, {"transport stream", 57, true, gapAndOne, 1.2, {0.6}},
    };
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Case &c = cases.at(index);
        SCOPED_TRACE(c.source + " to format " + std::to_string(c.format) + (c.sized ? ", compressed" : "") + ", "
                     + std::to_string(c.sections.size()) + " sections");
        const QString source = subpictureClip(c.source);
        ASSERT_FALSE(source.isEmpty());
        const QString output = out.filePath(QStringLiteral("empty%1.mkv").arg(index));
        ASSERT_NO_FATAL_FAILURE(convertTrimmed(source, c.format, c.sections, output, c.sized));
        EXPECT_NEAR(formatDuration(output), c.length, 0.1);
        // The track is the source's own, and nothing else came along with it.
        EXPECT_EQ(subtitleCodecs(output), subtitleCodecs(source));
        const QList<double> shown = subpicturesOf(output);
        ASSERT_EQ(shown.size(), c.shown.size());
        for (qsizetype i = 0; i < shown.size(); ++i)
            EXPECT_NEAR(shown.at(i), c.shown.at(i), 0.04) << "subpicture " << i;
    }
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

// A track the output was to keep (all of them when the user keeps them all, or those a format that
// keeps the source as it is keeps unasked) and its container cannot hold is left out with a note the
// finished row shows: picture subtitles outside MKV, any subtitle in a format that holds none. A
// track the user dropped, or one the output holds, brings no note.
TEST(SubtitleCut, TracksTheOutputCannotHoldAreNoted)
{
    installCatalogue();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString pictures = QStringLiteral("Converted; the picture subtitles were left out: only MKV keeps them");
    const QString none = QStringLiteral("Converted; the subtitle tracks were left out: this format holds none");
    enum class Choice { None, NoSubtitle, KeepAll };
    struct Case
    {
        const char *name;
        bool pictureSource;
        int format;
        Choice choice;
        bool trimmed;
        QString note;
        QStringList kept; // the output's subtitle codecs
    };
    const QList<Case> cases {
        {"DVD subpictures to MP4", true, 47, Choice::None, false, pictures, {}},
        {"DVD subpictures to MP4, trimmed and kept", true, 47, Choice::KeepAll, true, pictures, {}},
        {"DVD subpictures to MP4, dropped by the user", true, 47, Choice::NoSubtitle, false, {}, {}},
        {"DVD subpictures to MKV", true, 57, Choice::None, false, {}, {QStringLiteral("dvd_subtitle")}},
        {"text to MP4", false, 47, Choice::None, false, {}, {QStringLiteral("mov_text")}},
        {"text to AVI", false, 61, Choice::None, false, none, {}},
    };
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Case &c = cases.at(index);
        SCOPED_TRACE(c.name);
        const QString source = c.pictureSource ? subpictureClip("program stream") : subtitledClip();
        ASSERT_FALSE(source.isEmpty());
        auto item = itemWithFormat(source, c.format);
        ASSERT_TRUE(item);
        if (c.choice == Choice::KeepAll)
            item->setIsKeepAllSubtitle(true);
        else if (c.choice == Choice::NoSubtitle)
            item->setValue(QStringLiteral("isNoSubtitleKey"), true);
        if (c.trimmed)
            item->addTrimSection(TrimSection::create(1.0, 3.0));
        EXPECT_EQ(ConvertArgumentBuilder::subtitlesLeftOutNote(*item), c.note);
        TaskSpy spy;
        const QString output = out.filePath(QStringLiteral("noted%1").arg(index)) + QLatin1Char('.')
            + QLatin1String(c.format == 47       ? "mp4"
                                : c.format == 57 ? "mkv"
                                                 : "avi");
        const IM_ConvertTaskPtr task = QelTranscodeKit::createConvertTask(item, output, &spy);
        ASSERT_TRUE(task);
        task->start();
        ASSERT_TRUE(waitForEnd(*task, 120000));
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        EXPECT_EQ(task->resultNote(), c.note);
        EXPECT_EQ(subtitleCodecs(output), c.kept);
    }
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

// A DVD title keeps its subpicture track in MKV as the same disc's VOB file does: whole, and cut to one
// piece of it, even though the track's first subpicture comes long after the title's start.
TEST(SubtitleCut, DiscTitlesKeepTheirSubpictures)
{
    installCatalogue();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString folder = subtitledDvdFolder();
    ASSERT_FALSE(folder.isEmpty());
    struct Case
    {
        const char *name;
        double start;
        double length; // 0: the whole title
        double shown; // where the subpicture shows in the output
    };
    const QList<Case> cases {{"the whole title", 0, 0, 7.0}, {"one piece of it", 2.0, 5.5, 5.0}};
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Case &c = cases.at(index);
        SCOPED_TRACE(c.name);
        auto item = itemWithFormat(folder, 57);
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->ifoFileInfo());
        if (c.length > 0)
            item->addTrimSection(TrimSection::create(c.start, c.length));
        EXPECT_TRUE(ConvertArgumentBuilder::keepsSourceSubtitles(*item)) << "the row shows them kept";
        TaskSpy spy;
        const QString output = out.filePath(QStringLiteral("title%1.mkv").arg(index));
        const IM_ConvertTaskPtr task = QelTranscodeKit::createConvertTask(item, output, &spy);
        ASSERT_TRUE(task);
        task->start();
        ASSERT_TRUE(waitForEnd(*task, 120000));
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        EXPECT_EQ(task->resultNote(), QString());
        EXPECT_EQ(subtitleCodecs(output), QStringList {QStringLiteral("dvd_subtitle")});
        const QList<double> shown = subpicturesOf(output);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_NEAR(shown.first(), c.shown, 0.1);
    }
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}
