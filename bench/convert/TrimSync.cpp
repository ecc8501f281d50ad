// One trim of a file converted by the engine as the conversion list sets it up (the format's default
// settings and its copy decision), for trim-sync.sh, which checks the output's sound against its
// picture. Prints the task's end ("Successful", or "Failed" and the reason), any note on the row, and
// whether the picture was copied, smart cut or encoded and the sound copied.
// Usage: bench_trim_sync <source> <output> <format id> <from-to>[,<from-to>...]   (seconds)
#include "EncFormatMgr.h"
#include "EngineWaiter.h"
#include "FFmpegConvertTask.h"
#include "IM_ConvertTaskManager.h"
#include "IM_MediaItemExtended.h"
#include "MediaProbe.h"
#include "QelTranscodeKit.h"
#include "TrimSection.h"
#include "tagEncodeParamEx.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <source> <output> <format id> <from-to>[,<from-to>...]\n", argv[0]);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const int formatId = QString::fromLocal8Bit(argv[3]).toInt();
    const auto info = MediaProbe::probeFile(source);
    const auto items = info ? MediaProbe::itemsForFile(info) : IM_MediaItemList();
    const auto format = EncFormatMgr::sharedManager()->formatItemForID(formatId);
    if (items.isEmpty() || !format) {
        std::fprintf(stderr, "cannot read %s, or no format %d\n", argv[1], formatId);
        return 2;
    }
    const IM_MediaItemPtr item = items.first();
    tagEncodeParamEx p {};
    format->getDefaultSettings(&p);
    item->setEncodeParam(&p);
    item->setFormatId(formatId);
    for (const QString &span : QString::fromLocal8Bit(argv[4]).split(QLatin1Char(','))) {
        const QStringList bounds = span.split(QLatin1Char('-'));
        if (bounds.size() != 2) {
            std::fprintf(stderr, "a section reads from-to: %s\n", qPrintable(span));
            return 2;
        }
        const double from = bounds.at(0).toDouble();
        item->addTrimSection(TrimSection::create(from, bounds.at(1).toDouble() - from));
    }
    Extended::isMediaItemLossless(*item, true);

    EngineWaiter waiter;
    IM_ConvertTaskManager queue(&waiter);
    const IM_ConvertTaskPtr task = QelTranscodeKit::createConvertTask(item, output, nullptr);
    queue.addTask(task);
    queue.start();
    waiter.loop.exec();
    const bool succeeded = task->state() == IM_ConvertTask::Succeeded;
    std::printf("%s%s%s\n", succeeded ? "Successful" : "Failed", succeeded ? "" : ": ",
                succeeded ? "" : qPrintable(task->failureReason()));
    if (!task->resultNote().isEmpty())
        std::printf("note: %s\n", qPrintable(task->resultNote()));
    if (const auto *run = dynamic_cast<const FFmpegConvertTask *>(task.get())) {
        const ConvertJob &job = run->job();
        std::printf("picture %s, sound %s\n",
                    job.videoCopied    ? "copied"
                        : job.smartCut ? "smart cut"
                                       : "encoded",
                    job.audioCopied ? "copied" : "encoded");
    }
    return succeeded ? 0 : 1;
}
