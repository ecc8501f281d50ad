// The engine player as the player window uses it, in a window of its own: the time from open() to the
// first frame drawn, the latency of seeks (seek() to the finished-seek report), and the frames mpv
// counted as dropped over a stretch of playback. Prints one "name value" line per figure.
// Usage: bench_player_latency FILE [playback-seconds]

#include "MpvUltraPlayer.h"
#include "UltraPlayerView.h"
#include "ZQUltraPlayerDelegate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct BenchDelegate : ZQUltraPlayerDelegate
{
    std::function<void()> started, seekFinished, ended;
    void mediaPlayDidStarted() override
    {
        if (started)
            started();
    }
    void mediaPlayDidFinishSeek(double) override
    {
        if (seekFinished)
            seekFinished();
    }
    void mediaPlayDidEnd() override
    {
        if (ended)
            ended();
    }
    void mediaPlayDidError(const QString &error) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(error));
        QCoreApplication::exit(1);
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [playback-seconds]\n", argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int playSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    MpvUltraPlayer::Settings settings;
    settings.audioOutput = QStringLiteral("null");
    MpvUltraPlayer player(settings);
    BenchDelegate delegate;
    player.setDelegate(&delegate);
    QWidget window;
    window.resize(1280, 720);
    QWidget *view = UltraPlayerView::create(&player, &window);
    view->setGeometry(window.rect());
    window.show();
    std::printf("rendering %s\n", player.usesOpenGL() ? "opengl" : "software-or-pending");

    QElapsedTimer clock;
    std::vector<double> seekTimes;
    const std::vector<double> seekTargets {5, 12, 3, 15, 8, 1, 10};
    std::size_t nextSeek = 0;
    std::function<void()> seekOnce;

    bool rewinding = false;
    seekOnce = [&] {
        if (nextSeek >= seekTargets.size()) {
            std::printf("seek_median_ms %.1f\n", median(seekTimes));
            // Playback from the start for the dropped-frame count.
            rewinding = true;
            player.seek(0);
            return;
        }
        clock.restart();
        player.seek(seekTargets[nextSeek++]);
    };
    delegate.seekFinished = [&] {
        if (rewinding) {
            rewinding = false;
            player.resume();
            QTimer::singleShot(playSeconds * 1000, &app, [&] {
                const MpvUltraPlayer::DroppedFrames dropped = player.droppedFrames();
                std::printf("played_seconds %d\n", playSeconds);
                std::printf("dropped_decoder %lld\n", static_cast<long long>(dropped.decoder));
                std::printf("dropped_output %lld\n", static_cast<long long>(dropped.output));
                QCoreApplication::quit();
            });
            return;
        }
        seekTimes.push_back(clock.nsecsElapsed() / 1e6);
        QTimer::singleShot(100, &app, [&] { seekOnce(); });
    };

    bool firstFrame = false;
    QObject::connect(&player, &MpvUltraPlayer::firstFrameRendered, &app, [&] {
        if (firstFrame)
            return;
        firstFrame = true;
        std::printf("open_to_first_frame_ms %.1f\n", clock.nsecsElapsed() / 1e6);
        std::printf("rendering %s\n", player.usesOpenGL() ? "opengl" : "software");
        // Seeks run paused, as a user's click on the bar does.
        QTimer::singleShot(500, &app, [&] {
            player.pause();
            seekOnce();
        });
    });

    // A view that never draws (no OpenGL context on this display) or a seek that never ends stops the
    // run with a sentence instead of hanging it.
    QTimer::singleShot((60 + playSeconds) * 1000, &app, [&] {
        std::fprintf(stderr, "bench_player_latency: %s within %d s\n",
                     firstFrame ? "the seeks and the playback did not end" : "no frame was drawn", 60 + playSeconds);
        QCoreApplication::exit(1);
    });

    // Opened once the window is up, so an OpenGL view has its context before the file starts.
    QTimer::singleShot(500, &app, [&] {
        clock.start();
        player.open(file, -1, ZQUltraPlayer::PlayLocal, 1, [&] { player.play(); });
    });
    return app.exec();
}
