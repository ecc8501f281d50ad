// One conversion as the app makes it: the source probed, the format applied the way the conversion
// list applies it (its defaults, the copy decision, the parameter rules), then run through the engine's
// queue. Prints what was chosen and how long the engine took, as one line of "key=value" fields:
//   seconds= video= width= height= fps= vkbps= audio= channels= akbps= copy=
// Usage: bench_formats <source> <format id> <output>
#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "EngineWaiter.h"
#include "FourCC.h"
#include "IM_ConvertTaskManager.h"
#include "IM_MediaItemExtended.h"
#include "MediaProbe.h"
#include "QelTranscodeKit.h"
#include "tagEncodeParamEx.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <source> <format id> <output>\n", argv[0]);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const int formatId = std::atoi(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);

    const auto format = EncFormatMgr::sharedManager()->formatItemForID(formatId);
    const auto info = MediaProbe::probeFile(source);
    const auto items = info ? MediaProbe::itemsForFile(info) : IM_MediaItemList();
    if (!format || items.isEmpty()) {
        std::fprintf(stderr, "no format %d or unreadable source\n", formatId);
        return 1;
    }
    const IM_MediaItemPtr item = items.first();
    tagEncodeParamEx p {};
    format->getDefaultSettings(&p);
    item->setEncodeParam(&p);
    item->setFormatId(formatId);
    Extended::isMediaItemLossless(*item);
    const tagEncodeParamEx e = ConvertArgumentBuilder::effectiveParam(*item);

    QFile::remove(output);
    EngineWaiter waiter;
    IM_ConvertTaskManager queue(&waiter);
    queue.setMaxNumOfConvTasks(1);
    queue.addTask(QelTranscodeKit::createConvertTask(item, output, nullptr));
    QElapsedTimer timer;
    timer.start();
    queue.start();
    waiter.loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (waiter.failed > 0)
        return 1;

    const MediaInfo &m = item->mediaInfo();
    std::printf("seconds=%.3f video=%s width=%d height=%d fps=%.3f vkbps=%d audio=%s channels=%d akbps=%d copy=%s%s\n",
                seconds, e.VideoDisable ? "-" : qPrintable(FourCCToString(e.VideoParam.VideoFourCC)),
                e.VideoParam.VideoWidth, e.VideoParam.VideoHeight, e.VideoParam.VideoFramerate,
                e.VideoParam.VideoBitrate / 1000,
                e.AudioDisable ? "-" : qPrintable(FourCCToString(e.AudioParam.AudioFourCC)), e.AudioParam.AudioChnanel,
                e.AudioParam.AudioBitrate / 1000, m.videoCopied ? "v" : "", m.audioCopied ? "a" : "");
    return 0;
}
