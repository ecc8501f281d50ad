// The conversion engine against the ffmpeg program doing the same jobs, in one run:
//   1. a clip to H.264/AAC MP4 (same preset and bit rates),
//   2. a lossless remux of the clip from MP4 to MKV,
//   3. four such encodings with the queue's limit at 4 against one after another (and the same
//      for the ffmpeg program started four at a time);
// and, given a film (H.264 with AC-3 in MKV, a keyframe every 2 s):
//   4. the film to the default "MP4" (a remux) against `ffmpeg -c copy`, and against that copy
//      flushed to disk, as the engine's result is before it is reported;
//   5. three sections of the film joined into that MP4 (the engine's smart cut: frame-exact cuts)
//      against `ffmpeg -ss/-to -c copy` of each section and the concat demuxer (cuts at keyframes),
//      and one section of it against one such copy;
//   6. the clip compressed to a quarter of its size (two passes) against HandBrakeCLI's two passes
//      with a turbo first pass at the bit rate that size leaves (when HandBrakeCLI is installed).
// Prints the median wall times of the rounds and the ratios; in each round the two sides run one
// after the other, each side first in half of an even number of rounds, and both start alike: their
// outputs removed, earlier writes flushed, the inputs read into memory beforehand. Both sides of 1 and 2 run the same
// ffmpeg command, so their ratio is only the engine's own overhead (starting the worker, following
// its progress, the final flush and rename); what the formats themselves give is measured by bench/formats.
// Usage: bench_convert <source.mp4> <work folder> [rounds] [encode|remux|parallel|film|trim|compress|all] [film.mkv]
#include "BenchRounds.h"
#include "DurableRename.h"
#include "EncFormatMgr.h"
#include "EngineWaiter.h"
#include "IM_ConvertTaskManager.h"
#include "IM_ConvertTaskManagerDelegate.h"
#include "LosslessDecision.h"
#include "MediaProbe.h"
#include "QelTranscodeKit.h"
#include "TargetSizeConvertTask.h"
#include "TrimSection.h"
#include "tagEncodeParamEx.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace BenchRounds;

namespace {

constexpr int kVideoBitrate = 8000000;
constexpr int kAudioBitrate = 128000;
const char *kPreset = "veryfast"; // the engine's speed 2

IM_MediaItemPtr probeItem(const QString &path)
{
    const auto info = MediaProbe::probeFile(path);
    const auto items = info ? MediaProbe::itemsForFile(info) : IM_MediaItemList();
    return items.isEmpty() ? nullptr : items.first();
}

IM_MediaItemPtr encodeItem(const QString &source)
{
    auto item = probeItem(source);
    const auto format = EncFormatMgr::sharedManager()->formatItemForID(47);
    tagEncodeParamEx p {};
    p.VideoParam.VideoEncodeSpeed = 2;
    format->getDefaultSettings(&p);
    p.VideoParam.VideoBitrate = kVideoBitrate;
    p.AudioParam.AudioBitrate = kAudioBitrate;
    p.EncAutoFlag = EncAutoBit::Resolution | EncAutoBit::FrameRate | EncAutoBit::SampleRate | EncAutoBit::Channels;
    item->setEncodeParam(&p);
    item->setFormatId(47);
    return item;
}

// Before each timed run, the same for both sides: the run's outputs are removed, so that each side
// writes new files (overwriting one that has blocks on disk costs more: ext4 writes a file that was
// truncated and rewritten out as soon as it is closed), and what earlier runs left in memory goes to
// the disk now, so that no run is timed writing another's output.
void prepare(const QStringList &outputs)
{
    for (const auto &o : outputs)
        QFile::remove(o);
    ::sync();
}

// Reads a file once, so that every timed run, whichever side runs first, reads it from memory.
void warm(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.read(1 << 20).isEmpty()) { }
    }
}

// Seconds for the engine to run the items through a queue with the given limit.
double engineRun(const QList<IM_MediaItemPtr> &items, const QStringList &outputs, int limit)
{
    prepare(outputs);
    EngineWaiter waiter;
    IM_ConvertTaskManager queue(&waiter);
    queue.setMaxNumOfConvTasks(limit);
    for (int i = 0; i < items.size(); ++i)
        queue.addTask(QelTranscodeKit::createConvertTask(items[i], outputs[i], nullptr));
    QElapsedTimer timer;
    timer.start();
    queue.start();
    waiter.loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (waiter.failed)
        std::exit(1);
    return seconds;
}

// Seconds for the ffmpeg program to run the jobs, `parallel` at a time (one after another with 1, as a
// script runs them); with `flush`, until their outputs (each job's last argument) are on disk too.
double programRun(const QList<QStringList> &jobs, int parallel, bool flush = false)
{
    QStringList outputs;
    for (const auto &job : jobs)
        outputs << job.last();
    prepare(outputs);
    QElapsedTimer timer;
    timer.start();
    for (int first = 0; first < jobs.size(); first += parallel) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (int i = first; i < std::min<int>(first + parallel, jobs.size()); ++i) {
            auto p = std::make_unique<QProcess>();
            p->setStandardOutputFile(QProcess::nullDevice());
            p->setStandardErrorFile(QProcess::nullDevice());
            p->start(QStringLiteral("ffmpeg"), jobs[i]);
            running.push_back(std::move(p));
        }
        for (auto &p : running) {
            if (!p->waitForFinished(-1) || p->exitCode() != 0) {
                std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(jobs.first().join(QLatin1Char(' '))));
                std::exit(1);
            }
        }
    }
    for (const auto &job : jobs) {
        if (flush && DurableRename::syncFile(QFile::encodeName(job.last()).toStdString()) != 0)
            std::exit(1);
    }
    return timer.nsecsElapsed() / 1e9;
}

// ffmpeg copying the first picture and sound of input: `before` goes ahead of the input, `after`
// ends the command.
QStringList copyJob(const QString &input, const QStringList &before, const QStringList &after)
{
    return QStringList {QStringLiteral("-nostdin"), QStringLiteral("-y")} + before
        + QStringList {QStringLiteral("-i"),   input,
                       QStringLiteral("-map"), QStringLiteral("0:v:0"),
                       QStringLiteral("-map"), QStringLiteral("0:a:0"),
                       QStringLiteral("-c"),   QStringLiteral("copy")}
    + after;
}

// ffmpeg copying `length` seconds of the film from `from`: sought before the input, it copies from the
// keyframe before `from` and the MP4's edit list starts the picture at the asked frame, so the file
// shows the frames asked for, as the engine's smart cut holds them.
QStringList oneSectionCopy(const QString &film, double from, double length, const QDir &work)
{
    return copyJob(film, {QStringLiteral("-ss"), QString::number(from), QStringLiteral("-t"), QString::number(length)},
                   {QStringLiteral("-f"), QStringLiteral("mp4"), work.filePath(QStringLiteral("one-program.mp4"))});
}

QStringList encodeJob(const QString &source, const QString &output)
{
    return {QStringLiteral("-nostdin"),
            QStringLiteral("-y"),
            QStringLiteral("-i"),
            source,
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-preset"),
            QString::fromLatin1(kPreset),
            QStringLiteral("-b:v"),
            QString::number(kVideoBitrate),
            QStringLiteral("-c:a"),
            QStringLiteral("aac"),
            QStringLiteral("-b:a"),
            QString::number(kAudioBitrate),
            QStringLiteral("-f"),
            QStringLiteral("mp4"),
            output};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto arguments = BenchRounds::readArguments(argc, argv);
    if (!arguments)
        return 2;
    // Named, not bound: the rounds' lambdas capture them.
    const QString &source = arguments->source;
    const QDir &work = arguments->work;
    const int rounds = arguments->rounds;
    const QString only = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    const QString film = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    const auto wanted = [&](const char *part) {
        return only.isEmpty() || only == QLatin1String("all") || only == QLatin1String(part);
    };
    EncFormatMgr::sharedManager();
    warm(source);
    if (!film.isEmpty())
        warm(film);

    // 1. Encoding.
    std::vector<double> engineEncode, programEncode;
    const QString engineOut = work.filePath(QStringLiteral("engine.mp4"));
    const QString programOut = work.filePath(QStringLiteral("program.mp4"));
    for (int r = 0; r < rounds && wanted("encode"); ++r) {
        inTurn(
            r, [&] { engineEncode.push_back(engineRun({encodeItem(source)}, {engineOut}, 1)); },
            [&] { programEncode.push_back(programRun({encodeJob(source, programOut)}, 1)); });
    }

    // 2. Remux.
    std::vector<double> engineRemux, programRemux;
    const QString remuxOut = work.filePath(QStringLiteral("engine.mkv"));
    const QString programRemuxOut = work.filePath(QStringLiteral("program.mkv"));
    for (int r = 0; r < rounds && wanted("remux"); ++r) {
        auto item = probeItem(source);
        const auto mkv = EncFormatMgr::sharedManager()->formatItemForID(57);
        tagEncodeParamEx p {};
        mkv->getDefaultSettings(&p);
        item->setEncodeParam(&p);
        item->setFormatId(57);
        if (!LosslessDecision::isMediaItemLossless(*item, mkv, true) || !item->mediaInfo().audioCopied) {
            std::fprintf(stderr, "the remux is not a stream copy\n");
            return 1;
        }
        inTurn(
            r, [&] { engineRemux.push_back(engineRun({item}, {remuxOut}, 1)); },
            [&] {
                programRemux.push_back(
                    programRun({{QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-i"), source,
                                 QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-map"),
                                 QStringLiteral("0:a:0"), QStringLiteral("-c"), QStringLiteral("copy"),
                                 QStringLiteral("-f"), QStringLiteral("matroska"), programRemuxOut}},
                               1));
            });
    }

    // 3. Four at once against one after another.
    QList<IM_MediaItemPtr> four;
    QStringList fourOut;
    QList<QStringList> fourJobs;
    for (int i = 0; i < 4; ++i) {
        four << encodeItem(source);
        fourOut << work.filePath(QStringLiteral("engine-%1.mp4").arg(i));
        fourJobs << encodeJob(source, work.filePath(QStringLiteral("program-%1.mp4").arg(i)));
    }
    std::vector<double> engineSerial, engineParallel, programSerial, programParallel;
    for (int r = 0; r < rounds && wanted("parallel"); ++r) {
        inTurn(
            r,
            [&] {
                engineSerial.push_back(engineRun(four, fourOut, 1));
                engineParallel.push_back(engineRun(four, fourOut, 4));
            },
            [&] {
                programSerial.push_back(programRun(fourJobs, 1));
                programParallel.push_back(programRun(fourJobs, 4));
            });
    }

    // 4. A film into the default "MP4".
    // The engine flushes its result to disk before it says it is done; the copy's time is given both
    // without and with that flush.
    std::vector<double> engineFilm, programFilm, programFilmFlushed;
    const auto mp4 = EncFormatMgr::sharedManager()->formatItemForID(47);
    const auto filmItem = [&] {
        auto item = probeItem(film);
        tagEncodeParamEx p {};
        mp4->getDefaultSettings(&p);
        item->setEncodeParam(&p);
        item->setFormatId(47);
        return item;
    };
    for (int r = 0; r < rounds && !film.isEmpty() && wanted("film"); ++r) {
        auto item = filmItem();
        if (!LosslessDecision::isMediaItemLossless(*item, mp4, true) || !item->mediaInfo().audioCopied) {
            std::fprintf(stderr, "the film into MP4 is not a stream copy\n");
            return 1;
        }
        const auto copy = [&](const QString &output) {
            return copyJob(film, {}, {QStringLiteral("-f"), QStringLiteral("mp4"), output});
        };
        inTurn(
            r, [&] { engineFilm.push_back(engineRun({item}, {work.filePath(QStringLiteral("film-engine.mp4"))}, 1)); },
            [&] {
                programFilm.push_back(programRun({copy(work.filePath(QStringLiteral("film-program.mp4")))}, 1));
                programFilmFlushed.push_back(
                    programRun({copy(work.filePath(QStringLiteral("film-flushed.mp4")))}, 1, true));
            });
    }

    // 5. Three sections of the film joined: about a quarter of it each, cut inside groups of pictures.
    std::vector<double> engineTrim, programTrim;
    for (int r = 0; r < rounds && !film.isEmpty() && wanted("trim"); ++r) {
        auto item = filmItem();
        const double scale = item->length() / 30.0;
        QList<QPair<double, double>> sections;
        for (const auto &[from, to] : {std::pair {2.3, 9.7}, std::pair {12.1, 19.5}, std::pair {21.7, 28.2}})
            sections.append({from * scale, to * scale});
        for (const auto &[from, to] : sections)
            item->addTrimSection(TrimSection::create(from, to - from));
        LosslessDecision::isMediaItemLossless(*item, mp4, true);
        QList<QStringList> cuts;
        QByteArray list = "ffconcat version 1.0\n";
        for (int k = 0; k < sections.size(); ++k) {
            const QString piece = work.filePath(QStringLiteral("trim-piece-%1.mkv").arg(k));
            cuts << copyJob(film,
                            {QStringLiteral("-ss"), QString::number(sections[k].first), QStringLiteral("-to"),
                             QString::number(sections[k].second)},
                            {piece});
            list += "file '" + piece.toUtf8() + "'\n";
        }
        const QString listFile = work.filePath(QStringLiteral("trim.ffconcat"));
        QFile file(listFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(list) != list.size())
            return 1;
        file.close();
        const QStringList join {QStringLiteral("-nostdin"),
                                QStringLiteral("-y"),
                                QStringLiteral("-f"),
                                QStringLiteral("concat"),
                                QStringLiteral("-safe"),
                                QStringLiteral("0"),
                                QStringLiteral("-i"),
                                listFile,
                                QStringLiteral("-c"),
                                QStringLiteral("copy"),
                                QStringLiteral("-f"),
                                QStringLiteral("mp4"),
                                work.filePath(QStringLiteral("trim-program.mp4"))};
        inTurn(
            r, [&] { engineTrim.push_back(engineRun({item}, {work.filePath(QStringLiteral("trim-engine.mp4"))}, 1)); },
            [&] { programTrim.push_back(programRun(cuts + QList<QStringList> {join}, 1)); });
    }

    // 5b. One section of the film, 5 s cut inside groups of pictures, against one `ffmpeg -c copy` showing
    // the same frames (see oneSectionCopy); the sides alternate as in the other jobs.
    std::vector<double> engineOne, programOne;
    for (int r = 0; r < rounds && !film.isEmpty() && wanted("trim"); ++r) {
        auto item = filmItem();
        const double from = item->length() * 0.41 + 0.3;
        item->addTrimSection(TrimSection::create(from, 5.0));
        LosslessDecision::isMediaItemLossless(*item, mp4, true);
        inTurn(
            r, [&] { engineOne.push_back(engineRun({item}, {work.filePath(QStringLiteral("one-engine.mp4"))}, 1)); },
            [&] { programOne.push_back(programRun({oneSectionCopy(film, from, 5.0, work)}, 1)); });
    }

    // 6. Compressing to a size.
    std::vector<double> engineCompress, programCompress;
    qint64 engineBytes = 0, programBytes = 0;
    const qint64 target = QFileInfo(source).size() / 4;
    const QString handBrake = QStandardPaths::findExecutable(QStringLiteral("HandBrakeCLI"));
    for (int r = 0; r < rounds && !handBrake.isEmpty() && wanted("compress"); ++r) {
        auto item = encodeItem(source);
        LosslessDecision::isMediaItemLossless(*item, mp4, true);
        item->encodeParam()->VideoParam.VideoEncodeSpeed = 0; // x264 medium, as HandBrake's preset below
        item->encodeParam()->AudioParam.AudioBitrate = 256000; // the source's 192 kbit/s is kept
        const QString out = work.filePath(QStringLiteral("compress-engine.mp4"));
        const auto engineSide = [&] {
            EngineWaiter waiter;
            IM_ConvertTaskManager queue(&waiter);
            auto task = TargetSizeConvertTask::create(item, out, target);
            queue.addTask(task);
            prepare({out});
            QElapsedTimer timer;
            timer.start();
            queue.start();
            waiter.loop.exec();
            engineCompress.push_back(timer.nsecsElapsed() / 1e9);
            engineBytes = QFileInfo(out).size();
            return !waiter.failed;
        };
        const auto handBrakeSide = [&] {
            const double seconds = item->length();
            const qint64 kbps = qint64((double(target) * 0.99 * 8.0 / seconds - 192000.0) / 1000.0);
            const QString hbOut = work.filePath(QStringLiteral("compress-handbrake.mp4"));
            prepare({hbOut});
            QElapsedTimer hbTimer;
            hbTimer.start();
            QProcess hb;
            hb.setStandardOutputFile(QProcess::nullDevice());
            hb.setStandardErrorFile(QProcess::nullDevice());
            hb.start(handBrake,
                     {QStringLiteral("-i"), source, QStringLiteral("-o"), hbOut, QStringLiteral("-f"),
                      QStringLiteral("av_mp4"), QStringLiteral("-e"), QStringLiteral("x264"),
                      QStringLiteral("--encoder-preset"), QStringLiteral("medium"), QStringLiteral("-b"),
                      QString::number(kbps), QStringLiteral("--two-pass"), QStringLiteral("--turbo"),
                      QStringLiteral("-E"), QStringLiteral("av_aac"), QStringLiteral("-B"), QStringLiteral("192")});
            if (!hb.waitForFinished(-1) || hb.exitCode() != 0)
                return false;
            programCompress.push_back(hbTimer.nsecsElapsed() / 1e9);
            programBytes = QFileInfo(hbOut).size();
            return true;
        };
        bool ran = true;
        inTurn(
            r, [&] { ran = engineSide() && ran; }, [&] { ran = handBrakeSide() && ran; });
        if (!ran)
            return 1;
    }

    const double e1 = median(engineEncode), p1 = median(programEncode);
    const double e2 = median(engineRemux), p2 = median(programRemux);
    const double es = median(engineSerial), ep = median(engineParallel);
    const double ps = median(programSerial), pp = median(programParallel);
    std::printf("job                              engine s   ffmpeg s   overhead (goal)\n");
    if (!engineEncode.empty())
        std::printf("H.264/AAC MP4 encode            %9.2f  %9.2f   %.3f (<= 1.05)\n", e1, p1,
                    pairedRatio(engineEncode, programEncode));
    if (!engineRemux.empty())
        std::printf("remux MP4 to MKV                %9.2f  %9.2f   %.3f (<= 1.1)\n", e2, p2,
                    pairedRatio(engineRemux, programRemux));
    if (!engineSerial.empty()) {
        std::printf("4 encodes, one after another    %9.2f  %9.2f\n", es, ps);
        std::printf("4 encodes, limit 4              %9.2f  %9.2f\n", ep, pp);
        std::printf("throughput gain of limit 4: engine %.2f (>= 1.3), ffmpeg four at a time %.2f\n",
                    pairedRatio(engineSerial, engineParallel), pairedRatio(programSerial, programParallel));
    }
    if (!engineFilm.empty()) {
        std::printf("film (H.264+AC-3 MKV) to MP4    %9.2f  %9.2f   %.3f (<= 1.5)\n", median(engineFilm),
                    median(programFilm), pairedRatio(engineFilm, programFilm));
        std::printf("  the copy flushed to disk too             %9.2f   %.3f\n", median(programFilmFlushed),
                    pairedRatio(engineFilm, programFilmFlushed));
    }
    if (!engineTrim.empty())
        std::printf("3 sections of the film joined   %9.2f  %9.2f   %.3f (<= 1.5; ffmpeg cuts at keyframes)\n",
                    median(engineTrim), median(programTrim), pairedRatio(engineTrim, programTrim));
    if (!engineOne.empty())
        std::printf("1 section (5 s) of the film     %9.2f  %9.2f   %.3f (<= 1.5; the same frames shown)\n",
                    median(engineOne), median(programOne), pairedRatio(engineOne, programOne));
    if (!engineCompress.empty())
        std::printf("compress to %lld B (2 passes)  %9.2f  %9.2f   %.3f (<= 1.0; HandBrakeCLI; sizes %lld / %lld B)\n",
                    qlonglong(target), median(engineCompress), median(programCompress),
                    pairedRatio(engineCompress, programCompress), qlonglong(engineBytes), qlonglong(programBytes));
    std::printf("(medians of %d rounds, ratios of pairs of rounds, each side first in one; preset %s, %d bit/s video, "
                "%d bit/s audio; "
                "load average at the end %.1f)\n",
                rounds, kPreset, kVideoBitrate, kAudioBitrate, loadAverage());
    return 0;
}
