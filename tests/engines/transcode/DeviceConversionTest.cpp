/*
 * Converts one phone video for two device names and reads each result back through ffprobe, so the
 * checks see the written file and not the task's own account of it. The ffprobe streams become a
 * JSON array, from which the helpers take the first stream of a kind and its bit rate. The source
 * is probed first, because finding mov_text in the output says nothing about kept subtitles unless
 * the source has a text track.
 */
#include "QelTranscodeKit.h"
#include "TestMedia.h"
#include "TranscodeTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TranscodeTestSupport;

// A file converted for a device takes that device's profile (its picture size and bit rates), not
// the source's high rates, and keeps the subtitle tracks an MP4 can hold.

namespace {

// The streams of a file as ffprobe reports them.
QJsonArray streamsOf(const QString &path)
{
    const auto result = TestMedia::runCapturing({"ffprobe", "-v", "error", "-show_entries",
                                                 "stream=codec_type,codec_name,width,height,bit_rate", "-of", "json",
                                                 path.toStdString()});
    // If ffprobe prints no JSON, each step falls back to an empty value and the caller gets an
    // empty array.
    return QJsonDocument::fromJson(QByteArray::fromStdString(result.out))
        .object()
        .value(QLatin1String("streams"))
        .toArray();
}

QJsonObject firstOfType(const QJsonArray &streams, const char *type)
{
    for (const auto &value : streams) {
        if (value.toObject().value(QLatin1String("codec_type")).toString() == QLatin1String(type))
            return value.toObject();
    }
    // The empty object stands for a missing stream: its codec name reads as an empty string and
    // its sizes as 0, so the comparisons fail without a separate check.
    return {};
}

qint64 streamBitRate(const QJsonObject &stream)
{
    // ffprobe writes bit_rate as a JSON string, so it is read as text first; a missing or
    // non-numeric rate becomes 0.
    return stream.value(QLatin1String("bit_rate")).toString().toLongLong();
}

} // namespace

TEST(DeviceConversion, TakesTheDeviceProfileAndKeepsTextSubtitles)
{
    installCatalogue();
    const QString source = phoneVideo();
    const QJsonArray sourceStreams = streamsOf(source);
    ASSERT_EQ(firstOfType(sourceStreams, "subtitle").value(QLatin1String("codec_name")).toString(),
              QLatin1String("subrip"));

    struct Case
    {
        const char *device;
        int width;
        int height;
        qint64 videoCeiling; // the profile's rate bound
    };
    const Case cases[] = {
        {"androidphone", 1280, 720, 6'000'000},
        {"iphone", 1920, 1080, 9'000'000},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString output = dir.filePath(QString::fromLatin1(c.device) + QLatin1String(".mp4"));
        TaskSpy spy;
        auto task = QelTranscodeKit::createConvertTaskToMP4(source, output, &spy, QString::fromLatin1(c.device));
        ASSERT_TRUE(task) << c.device;
        task->start();
        ASSERT_TRUE(waitForEnd(*task, 120000)) << c.device;
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << c.device;

        const QJsonArray streams = streamsOf(output);
        const QJsonObject video = firstOfType(streams, "video");
        EXPECT_EQ(video.value(QLatin1String("codec_name")).toString(), QLatin1String("h264")) << c.device;
        EXPECT_EQ(video.value(QLatin1String("width")).toInt(), c.width) << c.device;
        EXPECT_EQ(video.value(QLatin1String("height")).toInt(), c.height) << c.device;
        // Without this lower bound a rate that ffprobe did not report, read as 0, would pass the
        // ceiling below.
        EXPECT_GT(streamBitRate(video), 0) << c.device;
        EXPECT_LE(streamBitRate(video), c.videoCeiling) << c.device;
        const QJsonObject audio = firstOfType(streams, "audio");
        EXPECT_EQ(audio.value(QLatin1String("codec_name")).toString(), QLatin1String("aac")) << c.device;
        EXPECT_GT(streamBitRate(audio), 0) << c.device;
        EXPECT_LE(streamBitRate(audio), 160'000) << c.device; // the profile's 128 kbit/s, not the source's 384
        EXPECT_EQ(firstOfType(streams, "subtitle").value(QLatin1String("codec_name")).toString(),
                  QLatin1String("mov_text"))
            << c.device;
    }
}
