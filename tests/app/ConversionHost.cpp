// A stand-in for the app in the tests of how workers end with it: starts two real conversions of the
// given source into the given folder (or, with "sized", one conversion to a file size, in two passes),
// says "started" once per running task and "ended <state>" per finished task, and quits when every
// task has ended or on SIGTERM/SIGINT, as the app does.

#include "EncFormatMgr.h"
#include "GlobalQueue.h"
#include "IM_ConvertTaskDelegate.h"
#include "IM_MediaItem.h"
#include "MediaProbe.h"
#include "QelTranscodeKit.h"
#include "QuitOnSignals.h"
#include "tagEncodeParamEx.h"

#include <QCoreApplication>
#include <QDir>

#include <clocale>
#include <cstdio>

namespace {

class Reporter : public IM_ConvertTaskDelegate
{
public:
    int running = 0;
    int ended = 0;
    int total = 0;

    void mediaConvertStartTask(IM_ConvertTask &) override
    {
        std::printf("started\n");
        std::fflush(stdout);
    }
    void mediaConvertEndTask(IM_ConvertTask &task) override
    {
        std::printf("ended %d\n", task.state());
        std::fflush(stdout);
        if (++ended == total)
            QCoreApplication::quit();
    }
};

// Converting the short source to 4K H.264 keeps a worker busy for seconds, long enough to be caught.
IM_MediaItemPtr slowItem(const QString &source)
{
    const auto info = MediaProbe::probeFile(source);
    const auto items = info ? MediaProbe::itemsForFile(info) : IM_MediaItemList();
    const auto format = EncFormatMgr::sharedManager()->formatItemForID(EncFormatMgr::kDefaultFormatID);
    if (items.isEmpty() || !format)
        return nullptr;
    tagEncodeParamEx param {};
    format->getDefaultSettings(&param);
    param.EncAutoFlag = 0;
    param.VideoParam.VideoWidth = 3840;
    param.VideoParam.VideoHeight = 2160;
    items.first()->setEncodeParam(&param);
    items.first()->setFormatId(EncFormatMgr::kDefaultFormatID);
    return items.first();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList arguments = QCoreApplication::arguments();
    const bool sized = arguments.size() == 4 && arguments.at(3) == QLatin1String("sized");
    if (arguments.size() != 3 && !sized) {
        std::fprintf(stderr, "usage: conversion_host SOURCE FOLDER [sized]\n");
        return 2;
    }
    QuitOnSignals quitOnSignals;
    Reporter reporter;
    QList<IM_ConvertTaskPtr> tasks;
    for (int i = 0; i < (sized ? 1 : 2); ++i) {
        const auto item = slowItem(arguments.at(1));
        const QString output = QDir(arguments.at(2)).filePath(QStringLiteral("out%1.mp4").arg(i));
        constexpr qint64 kSize = 4'000'000;
        auto task = !item ? nullptr
            : sized       ? QelTranscodeKit::createSizedConvertTask(item, output, kSize, &reporter)
                          : QelTranscodeKit::createConvertTask(item, output, &reporter);
        if (!task) {
            std::fprintf(stderr, "cannot make a conversion task\n");
            return 2;
        }
        tasks << task;
    }
    reporter.total = int(tasks.size());
    for (const auto &task : std::as_const(tasks))
        task->start();
    const int rc = app.exec();
    tasks.clear();
    GlobalQueue::shutdown();
    return rc;
}
