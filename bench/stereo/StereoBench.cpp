// 2D-to-3D conversions against the same conversions in 2D, in one run: a clip to H.264/AAC MP4 at its
// own size and rate, as the engine converts it (same preset and bit rates on both sides), once in 2D,
// once in 3D side by side and once as a red-cyan anaglyph. Prints the median wall times of the rounds
// and the ratios of 3D to 2D within each round (goal: at most 2.0, the 3D step costing no more than
// the encoding), and the frames per second of the 3D step alone.
// Usage: bench_stereo <source.mp4> <work folder> [rounds]
#include "BenchRounds.h"
#include "EncFormatMgr.h"
#include "EngineWaiter.h"
#include "IM_ConvertTaskManager.h"
#include "MediaProbe.h"
#include "QelTranscodeKit.h"
#include "StereoFrameFeeder.h"
#include "tagEncodeParamEx.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kVideoBitrate = 8000000;
constexpr int kAudioBitrate = 128000;

// The clip to MP4 H.264 at the engine's speed 2 ("veryfast"); 3D of `type` unless it is negative.
IM_MediaItemPtr stereoBenchItem(const QString &source, int type)
{
    const auto info = MediaProbe::probeFile(source);
    const auto items = info ? MediaProbe::itemsForFile(info) : IM_MediaItemList();
    if (items.isEmpty())
        return nullptr;
    auto item = items.first();
    tagEncodeParamEx p {};
    p.VideoParam.VideoEncodeSpeed = 2;
    EncFormatMgr::sharedManager()->formatItemForID(47)->getDefaultSettings(&p);
    p.VideoParam.VideoBitrate = kVideoBitrate;
    p.AudioParam.AudioBitrate = kAudioBitrate;
    p.EncAutoFlag = EncAutoBit::Resolution | EncAutoBit::FrameRate | EncAutoBit::SampleRate | EncAutoBit::Channels;
    p.bUse2Vov3E = type >= 0;
    p.type2Vov3E = std::max(type, 0);
    item->setEncodeParam(&p);
    item->setFormatId(47);
    return item;
}

double convertOnce(const IM_MediaItemPtr &item, const QString &output)
{
    QFile::remove(output);
    EngineWaiter waiter;
    IM_ConvertTaskManager queue(&waiter);
    queue.addTask(QelTranscodeKit::createConvertTask(item, output, nullptr));
    QElapsedTimer timer;
    timer.start();
    queue.start();
    waiter.loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (waiter.failed)
        std::exit(1);
    return seconds;
}

// Seconds for the 3D step alone (decoding, the 3D engine, the layout) to pass every frame of the
// source at its own size through a pipe that is read as fast as it fills; the frames count.
double feedOnce(const QString &source, const ZQStreamInfo &video, int type, std::int64_t &frames)
{
    StereoInput input;
    input.sourcePath = source;
    input.width = video.videoSrcInfo.width;
    input.height = video.videoSrcInfo.height;
    input.rate = QString::number(video.videoSrcInfo.frameRate);
    input.layout = type;
    auto feeder = StereoFrameFeeder::create(input);
    if (!feeder)
        std::exit(1);
    const int fd = feeder->readEnd();
    QElapsedTimer timer;
    timer.start();
    feeder->start();
    std::vector<char> buffer(1 << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) { }
    const double seconds = timer.nsecsElapsed() / 1e9;
    feeder->join();
    if (!feeder->error().isEmpty()) {
        std::fprintf(stderr, "the 3D step failed: %s\n", qPrintable(feeder->error()));
        std::exit(1);
    }
    frames = feeder->framesWritten();
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto arguments = BenchRounds::readArguments(argc, argv);
    if (!arguments)
        return 2;
    const auto &[source, work, rounds] = *arguments;
    const auto probed = MediaProbe::probeFile(source);
    if (!probed || probed->programInfos.isEmpty() || probed->programInfos.first().videoStreamInfos.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const ZQStreamInfo video = probed->programInfos.first().videoStreamInfos.first();

    std::vector<double> flat, sideBySide, anaglyph, feedSideBySide, feedAnaglyph;
    std::int64_t frames = 0;
    for (int r = 0; r < rounds; ++r) {
        feedSideBySide.push_back(feedOnce(source, video, 1, frames));
        feedAnaglyph.push_back(feedOnce(source, video, 0, frames));
        flat.push_back(convertOnce(stereoBenchItem(source, -1), work.filePath(QStringLiteral("2d.mp4"))));
        sideBySide.push_back(convertOnce(stereoBenchItem(source, 1), work.filePath(QStringLiteral("3d-sbs.mp4"))));
        anaglyph.push_back(convertOnce(stereoBenchItem(source, 0), work.filePath(QStringLiteral("3d-anaglyph.mp4"))));
    }
    std::printf("job                              wall s   3D / 2D (goal <= 2.0)\n");
    std::printf("2D H.264/AAC MP4               %8.2f\n", BenchRounds::median(flat));
    std::printf("3D side by side                %8.2f   %.2f\n", BenchRounds::median(sideBySide),
                BenchRounds::pairedRatio(sideBySide, flat));
    std::printf("3D red-cyan anaglyph           %8.2f   %.2f\n", BenchRounds::median(anaglyph),
                BenchRounds::pairedRatio(anaglyph, flat));
    std::printf("the 3D step alone, %lld frames of %dx%d: side by side %.1f frames/s, anaglyph %.1f frames/s\n",
                static_cast<long long>(frames), video.videoSrcInfo.width, video.videoSrcInfo.height,
                frames / BenchRounds::median(feedSideBySide), frames / BenchRounds::median(feedAnaglyph));
    std::printf("(medians of %d rounds, ratios within each round; %d bit/s video, %d bit/s audio; load average at "
                "the end %.1f)\n",
                rounds, kVideoBitrate, kAudioBitrate, BenchRounds::loadAverage());
    return 0;
}
