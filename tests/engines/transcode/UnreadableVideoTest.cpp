// A source that holds a picture stream giving no picture (its headers lost with the head of the file,
// or a codec the app does not know) is no sound file: converted to a format with a picture, plainly,
// trimmed or compressed to a size, it fails and says why, rather than come out as its sound alone and
// seem converted. Converted to a sound format it gives its sound; a sound file with a cover picture
// stays a sound conversion.
#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "FFmpegConvertTask.h"
#include "OutputPlacer.h"
#include "QelTranscodeKit.h"
#include "TargetSizeConvertTask.h"
#include "TestMedia.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

using namespace TranscodeTestSupport;

namespace {

// 4 s of H.264 (one key frame, at the start) with AAC in a transport stream whose first kilobyte is
// zeroed: the stream's headers are gone, and it is listed with no picture size.
QString damagedHeadTransportStream()
{
    return QString::fromStdString(TestMedia::cached("unreadable-video-head.ts", [](const std::string &tmp) {
        if (!TestMedia::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=4", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=44100:duration=4", "-c:v", "libx264", "-preset",
                                "ultrafast", "-g", "250", "-c:a", "aac", "-shortest", "-f", "mpegts"},
                               tmp))
            return false;
        QFile file(QString::fromStdString(tmp));
        return file.open(QIODevice::ReadWrite) && file.write(QByteArray(1024, '\0')) == 1024;
    }));
}

// 4 s of MPEG-4 video under a codec tag no decoder claims, with MP3 sound, in AVI: the stream has its
// size, but no codec.
QString unknownTagAvi()
{
    return generated("unreadable-video-tag.avi",
                     {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=4", "-f", "lavfi", "-i",
                      "sine=frequency=440:sample_rate=44100:duration=4", "-c:v", "mpeg4", "-tag:v", "ABCD", "-strict",
                      "-1", "-c:a", "libmp3lame", "-shortest", "-f", "avi"});
}

// 4 s of MPEG-4 video with AAC in Matroska, its track's codec id renamed to one no reader knows.
QString unknownCodecIdMkv()
{
    return QString::fromStdString(TestMedia::cached("unreadable-video-codec-id.mkv", [](const std::string &tmp) {
        if (!TestMedia::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=4", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=44100:duration=4", "-c:v", "mpeg4", "-c:a", "aac",
                                "-shortest", "-f", "matroska"},
                               tmp))
            return false;
        QFile file(QString::fromStdString(tmp));
        if (!file.open(QIODevice::ReadWrite))
            return false;
        QByteArray bytes = file.readAll();
        const QByteArray known("V_MPEG4/ISO/ASP");
        const qsizetype at = bytes.indexOf(known);
        if (at < 0)
            return false;
        bytes.replace(at, known.size(), QByteArray("V_MPEG4/ISO/XYZ"));
        return file.seek(0) && file.write(bytes) == bytes.size();
    }));
}

// 4 s of H.264 with AAC in a transport stream, its keyframes' pictures taken out: no picture of it
// can be decoded, though its stream states its size.
QString keyframelessTransportStream()
{
    return QString::fromStdString(TestMedia::cached("unreadable-video-keyless.ts", [](const std::string &tmp) {
        const std::string whole = tmp + ".whole.ts";
        const bool made
            = TestMedia::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=4", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=44100:duration=4", "-c:v", "libx264", "-preset",
                                 "ultrafast", "-g", "250", "-c:a", "aac", "-shortest", "-f", "mpegts"},
                                whole)
            && TestMedia::ffmpeg({"-i", whole, "-c", "copy", "-bsf:v", "filter_units=remove_types=5", "-f", "mpegts"},
                                 tmp);
        std::remove(whole.c_str());
        return made;
    }));
}

// 8 s of H.264 with AAC in a transport stream with 4 kB zeroed inside its first seconds, where the
// sound then holds a frame cut short: copied into MP4, that frame stops ffmpeg's ADTS filter. Where the
// 4 kB go is searched for (at 4 kB steps), as the packets' places depend on the encoders.
QString holedTransportStream()
{
    return QString::fromStdString(TestMedia::cached("unreadable-video-holed.ts", [](const std::string &tmp) {
        const std::string whole = tmp + ".whole.ts";
        const std::string probe = tmp + ".probe.mp4";
        bool found = false;
        if (TestMedia::ffmpeg({"-f",       "lavfi",   "-i",        "testsrc2=size=320x240:rate=25:duration=8",
                               "-f",       "lavfi",   "-i",        "sine=frequency=440:sample_rate=44100:duration=8",
                               "-c:v",     "libx264", "-preset",   "ultrafast",
                               "-threads", "1",       "-g",        "50",
                               "-c:a",     "aac",     "-shortest", "-f",
                               "mpegts"},
                              whole)) {
            QFile source(QString::fromStdString(whole));
            const QByteArray bytes = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
            constexpr qsizetype kHole = 4096;
            for (qsizetype at = kHole; !found && at + kHole < bytes.size() / 3; at += kHole) {
                QByteArray holed = bytes;
                holed.replace(at, kHole, QByteArray(kHole, '\0'));
                QFile file(QString::fromStdString(tmp));
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(holed) != holed.size())
                    break;
                file.close();
                // The sound of the trim below (0.5 s to 2.5 s), copied as the cut copies it.
                found = !TestMedia::ffmpeg(
                    {"-i", tmp, "-ss", "0.5", "-t", "2", "-map", "0:a", "-c", "copy", "-f", "mp4"}, probe);
            }
        }
        std::remove(whole.c_str());
        std::remove(probe.c_str());
        return found;
    }));
}

// 1 s of MP3 carrying a cover picture.
QString soundWithCover()
{
    return generated("unreadable-video-cover.mp3",
                     {"-f",
                      "lavfi",
                      "-i",
                      "sine=frequency=440:sample_rate=44100:duration=1",
                      "-f",
                      "lavfi",
                      "-i",
                      "color=c=red:s=64x64:d=0.1",
                      "-map",
                      "0:a",
                      "-map",
                      "1:v",
                      "-frames:v",
                      "1",
                      "-c:a",
                      "libmp3lame",
                      "-c:v",
                      "mjpeg",
                      "-disposition:v",
                      "attached_pic",
                      "-id3v2_version",
                      "3"});
}

class UnreadableVideo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installCatalogue();
        ASSERT_TRUE(out.isValid());
    }
    void TearDown() override { EncFormatMgr::installSharedManagerForTesting(nullptr); }

    QTemporaryDir out;
    TaskSpy spy;
};

TEST_F(UnreadableVideo, APictureStreamGivingNoPictureFailsAFormatWithAPicture)
{
    const QList<QPair<const char *, QString>> unreadable {{"damaged head", damagedHeadTransportStream()},
                                                          {"unknown codec tag", unknownTagAvi()},
                                                          {"unknown codec id", unknownCodecIdMkv()}};
    const QString cover = soundWithCover();
    for (const auto &[name, path] : unreadable)
        ASSERT_FALSE(path.isEmpty()) << name;
    ASSERT_FALSE(cover.isEmpty());
    struct Case
    {
        std::string name;
        QString source;
        int format;
        bool sized; // compressed to a size
        QList<QPair<double, double>> sections; // start, length
        bool fails;
        const char *extension;
    };
    const QList<QPair<double, double>> three {{0.2, 0.8}, {1.5, 0.8}, {2.8, 0.8}};
    QList<Case> cases;
    for (const auto &[name, path] : unreadable) {
        const std::string source(name);
        cases << Case {source + ", MP4", path, 47, false, {}, true, ".mp4"}
              << Case {source + ", Xvid AVI", path, 62, false, {}, true, ".avi"}
              << Case {source + ", MP4, one section", path, 47, false, {{0.5, 2.0}}, true, ".mp4"}
              << Case {source + ", Xvid AVI, three sections", path, 62, false, three, true, ".avi"}
              << Case {source + ", MP4 compressed to a size", path, 47, true, {}, true, ".mp4"}
              << Case {source + ", MP3, three sections", path, 69, false, three, false, ".mp3"};
    }
    cases << Case {"sound with a cover, MP4", cover, 47, false, {}, false, ".mp4"};
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Case &c = cases.at(index);
        SCOPED_TRACE(c.name);
        auto item = itemWithFormat(c.source, c.format);
        ASSERT_TRUE(item);
        ASSERT_FALSE(item->hasVideo());
        for (const auto &[start, length] : c.sections)
            item->addTrimSection(TrimSection::create(start, length));
        const QString output = out.filePath(QStringLiteral("out%1").arg(index) + QLatin1String(c.extension));
        const IM_ConvertTaskPtr task = c.sized ? TargetSizeConvertTask::create(item, output, 200000)
                                               : QelTranscodeKit::createConvertTask(item, output, &spy);
        ASSERT_TRUE(task);
        task->start();
        ASSERT_TRUE(waitForEnd(*task, 120000));
        if (c.fails) {
            EXPECT_EQ(task->state(), IM_ConvertTask::Failed);
            EXPECT_EQ(task->failureReason().toStdString(),
                      ConvertArgumentBuilder::unreadableVideoReason(c.source).toStdString());
            EXPECT_FALSE(QFile::exists(output));
        } else {
            EXPECT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
            const auto streams = outputStreams(output);
            EXPECT_TRUE(streams.contains(qMakePair(QStringLiteral("audio"), false)));
        }
    }
}

// A trim cut without encoding it all (the default MP4, and MKV) reads the source itself and hands the
// worker what it cut: when the worker fails, its lines name the hand-over, not the source. A source
// without a keyframe fails as the trim encoded again fails on it; a sound frame cut short stops the
// worker, and the row says so in the app's words while ffmpeg's lines go to the log.
TEST_F(UnreadableVideo, ACutTrimThatFailsSaysWhyInTheAppsWords)
{
    const QString keyless = keyframelessTransportStream();
    const QString holed = holedTransportStream();
    ASSERT_FALSE(keyless.isEmpty());
    ASSERT_FALSE(holed.isEmpty());
    struct Case
    {
        const char *name;
        QString source;
        int format;
        QString reason;
        const char *logged; // a line of ffmpeg's the log holds
        const char *extension;
    };
    const QList<Case> cases {
        {"no keyframe, MP4", keyless, 47, OutputPlacer::noPictureReason(), nullptr, ".mp4"},
        {"no keyframe, MKV", keyless, 57, OutputPlacer::noPictureReason(), nullptr, ".mkv"},
        {"no keyframe, encoded to Xvid AVI", keyless, 62, OutputPlacer::noPictureReason(), nullptr, ".avi"},
        {"a sound frame cut short, MP4", holed, 47, FFmpegConvertTask::cutSectionsFailure(holed),
         "Error parsing ADTS frame header", ".mp4"},
    };
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Case &c = cases.at(index);
        SCOPED_TRACE(c.name);
        auto item = itemWithFormat(c.source, c.format);
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->hasVideo());
        item->addTrimSection(TrimSection::create(0.5, 2.0));
        const QString output = out.filePath(QStringLiteral("cut%1").arg(index) + QLatin1String(c.extension));
        const IM_ConvertTaskPtr task = QelTranscodeKit::createConvertTask(item, output, &spy);
        ASSERT_TRUE(task);
        task->start();
        ASSERT_TRUE(waitForEnd(*task, 120000));
        EXPECT_EQ(task->state(), IM_ConvertTask::Failed);
        EXPECT_EQ(task->failureReason().toStdString(), c.reason.toStdString());
        if (c.logged) {
            EXPECT_TRUE(logText().contains(QLatin1String(c.logged)));
        }
        EXPECT_FALSE(QFile::exists(output));
    }
}

} // namespace
