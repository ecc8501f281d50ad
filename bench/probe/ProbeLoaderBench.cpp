// Loads every media file of a folder through ZQMediaLoader in one request, then runs
// "ffprobe -show_streams -show_format" once per file, and prints files per second of both and the
// ratio. Usage: bench_probe_loader <folder> [rounds]
#include "FFmpegMediaLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

// Times two ways of reading media information over the same list of files and keeps the fastest
// round of each. main lists the folder, makes a short untimed ffprobe pass, then alternates
// loaderRun and ffprobeRun. loaderRun sits in the application's event loop until EndWaiter, told
// that the load ended, copies the counts out of the info map and quits the loop. ffprobeRun needs
// no loop: it blocks on one child process after another.
class EndWaiter : public ZQMediaLoaderDelegate
{
public:
    bool ended = false;
    int loaded = 0;
    int failed = 0;
    void mediaLoaderDidEndLoad(ZQMediaLoader &, const QVariantMap &info) override
    {
        loaded = int(ZQMediaLoader::loadedItems(info).size());
        failed = int(info.value(ZQMediaLoaderKeys::FailLoadFilesKey).toList().size());
        ended = true;
        QCoreApplication::quit();
    }
};

double loaderRun(const QStringList &files, int *loaded, int *failed)
{
    FFmpegMediaLoader loader;
    EndWaiter waiter;
    QElapsedTimer timer;
    timer.start();
    loader.loadFiles(files, 0, &waiter);
    // Runs until the waiter calls quit(), so main's QCoreApplication must exist by now. loader and
    // waiter are locals and have to live until this returns.
    QCoreApplication::exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    *loaded = waiter.loaded;
    *failed = waiter.failed;
    return seconds;
}

double ffprobeRun(const QStringList &files, int *ok)
{
    QElapsedTimer timer;
    timer.start();
    *ok = 0;
    for (const auto &file : files) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(QStringLiteral("ffprobe"),
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                       QStringLiteral("-show_format"), file});
        // A process that cannot start, crashes, exits with a nonzero code or runs past 60 seconds
        // is left out of ok, but its time stays in the total.
        if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            ++*ok;
    }
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [rounds]\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // atoi gives 0 for text that is no number, which max raises to one round.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    QStringList files;
    for (const auto &name : dir.entryList(QDir::Files, QDir::Name))
        files << dir.filePath(name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no files in %s\n", argv[1]);
        return 2;
    }

    // Warm the page cache so both sides read from memory.
    int ok = 0;
    ffprobeRun(files.mid(0, 5), &ok);

    // Any real round is shorter than this starting value. The counts below are overwritten each
    // round, so the last round's are printed.
    double best = 1e9;
    double bestPeer = 1e9;
    int loaded = 0;
    int failed = 0;
    int peerOk = 0;
    for (int r = 0; r < rounds; ++r) {
        best = std::min(best, loaderRun(files, &loaded, &failed));
        bestPeer = std::min(bestPeer, ffprobeRun(files, &peerOk));
    }
    // 200 files in 4 s are 50 files/s; against 10 s for ffprobe, 20 files/s, the ratio is 2.5. The
    // two best times may come from different rounds.
    const double ours = files.size() / best;
    const double peer = files.size() / bestPeer;
    std::printf("files: %lld (loaded %d items, %d failed; ffprobe succeeded on %d)\n", (long long)files.size(), loaded,
                failed, peerOk);
    std::printf("ZQMediaLoader: %.3f s, %.1f files/s (best of %d)\n", best, ours, rounds);
    std::printf("ffprobe      : %.3f s, %.1f files/s (best of %d)\n", bestPeer, peer, rounds);
    std::printf("ratio        : %.1fx\n", ours / peer);
    return 0;
}
