/*
 * Plays short real clips, two DVD discs and one unreadable file through an mpv-backed player and
 * checks what comes back through a delegate, Qt signals and the player's own getters. A typical
 * test makes a recorder, gives it to a player, opens a clip and starts playback from the handler
 * passed to open, since nothing can play before the file is ready. Results arrive later, so the
 * tests wait with qWaitFor, which keeps the event loop running until a condition holds or the time
 * is up. The VR filter test needs no player, because it only compares filter strings.
 */
#include "MpvUltraPlayer.h"
#include "PlayerTestSupport.h"
#include "TestMedia.h"
#include "ZQUltraPlayerDelegate.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts callbacks instead of setting flags, so a test can tell exactly once from at least once.
// The counters are plain ints read without a lock, so the callbacks have to arrive on the thread
// that runs the test.
struct UltraRecorder : ZQUltraPlayerDelegate
{
    int started = 0, paused = 0, resumed = 0, progress = 0, stopped = 0, ended = 0, infos = 0;
    QList<double> finishedSeeks;
    QStringList errors;
    double lastPosition = -1;
    void mediaPlayDidStarted() override { ++started; }
    void mediaPlayDidPause() override { ++paused; }
    void mediaPlayDidResume() override { ++resumed; }
    void mediaPlayDidProgress(double position) override
    {
        ++progress;
        lastPosition = position;
    }
    void mediaPlayDidStoped() override { ++stopped; }
    void mediaPlayDidEnd() override { ++ended; }
    // Positions are kept in order of arrival, so first() is the landing place of the first seek.
    void mediaPlayDidFinishSeek(double position) override { finishedSeeks << position; }
    void mediaInfoDidLoaded() override { ++infos; }
    void mediaPlayDidError(const QString &error) override { errors << error; }
};

// The null output of mpv keeps playback at its normal pace without a sound device, so the tests
// run on machines that have none. The player is given only the recorder's address: the recorder
// has to outlive it, which is why the tests declare the recorder first and so destroy it last.
std::unique_ptr<MpvUltraPlayer> makeUltraPlayer(UltraRecorder &recorder)
{
    MpvUltraPlayer::Settings settings;
    settings.audioOutput = QStringLiteral("null");
    auto player = std::make_unique<MpvUltraPlayer>(settings);
    player->setDelegate(&recorder);
    return player;
}

// The tests rely on this clip lasting about two seconds and holding one subtitle track.
QString twoAudioClip()
{
    return QString::fromStdString(TestMedia::path(TestMedia::Kind::MkvTwoAudioSrt));
}

} // namespace

TEST(MpvUltraPlayer, OpensPlaysSeeksAndEndsWithTheFilesTracks)
{
    UltraRecorder recorder;
    auto player = makeUltraPlayer(recorder);
    ASSERT_TRUE(player->isValid());
    bool opened = false;
    // The second argument is the disc title, -1 for a plain file. The handler captures locals by
    // reference, so they must still exist when it runs from the event loop.
    player->open(twoAudioClip(), -1, ZQUltraPlayer::PlayLocal, 1, [&] {
        opened = true;
        player->setVolume(50);
        player->play();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.started == 1; }, PlayerTestSupport::kPlayerWait));
    EXPECT_TRUE(opened);
    EXPECT_EQ(recorder.infos, 1);
    EXPECT_NEAR(player->duration(), 2.0, 0.1);
    EXPECT_TRUE(player->seekabled());
    EXPECT_TRUE(player->videoEnabled());
    EXPECT_EQ(player->innerSubtitles().size(), 1);
    EXPECT_EQ(player->playStatus(), ZQUltraPlayer::StatusPlaying);

    // The picture is drawn in software at the size asked for.
    QSignalSpy frames(player.get(), &MpvUltraPlayer::frameReady);
    // The spy is made after playback started, so this waits for a frame announced from now on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frames.isEmpty(); }, PlayerTestSupport::kPlayerWait));
    const QImage frame = player->renderFrame(QSize(320, 240));
    EXPECT_EQ(frame.size(), QSize(320, 240));

    // Switching tracks while playing keeps playing.
    player->setAudioStreamID(1);
    // Index 0 picks the file's first inner subtitle. Index -1 with a path loads an outside file,
    // and -1 with an empty path turns subtitles off.
    player->setSubtitleStream(0, {});
    // Taken after both switches, so that a report already on its way cannot pass for continued
    // playback: from 10, the wait ends at 13.
    const int progressBefore = recorder.progress;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return recorder.progress > progressBefore + 2; }, PlayerTestSupport::kPlayerWait));
    player->pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.paused == 1; }, PlayerTestSupport::kPlayerWait));
    EXPECT_EQ(player->playStatus(), ZQUltraPlayer::StatusPaused);
    // Seeking while paused keeps the position from running on, so the landing place can be held to
    // within 0.05 s of the target.
    player->seek(1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.finishedSeeks.isEmpty(); }, PlayerTestSupport::kPlayerWait));
    EXPECT_NEAR(recorder.finishedSeeks.first(), 1.0, 0.05);
    player->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.ended == 1; }, PlayerTestSupport::kPlayerWait));
    EXPECT_EQ(recorder.resumed, 1);
    EXPECT_GT(recorder.progress, 0);
    // The natural end and stop() both leave this status; only the ended and stopped callbacks tell
    // them apart.
    EXPECT_EQ(player->playStatus(), ZQUltraPlayer::StatusStopped);
    EXPECT_TRUE(recorder.errors.isEmpty());
}

// A picture view that comes up late (its first OpenGL context) takes the file up again: from where
// the user asked it to start while no view has shown a picture, and from the shown place after that.
TEST(MpvUltraPlayer, AViewThatComesUpLateTakesTheFileUpWhereTheUserAskedIt)
{
    UltraRecorder recorder;
    auto player = makeUltraPlayer(recorder);
    player->addView(); // there, but drawing nothing yet
    player->open(twoAudioClip(), -1, ZQUltraPlayer::PlayLocal, 1, [&] { player->play(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.started == 1; }, PlayerTestSupport::kPlayerWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() > 0.3; }, PlayerTestSupport::kPlayerWait));
    // Playback is past 0.3 s by now, so 0.0 can only be the place asked for at the start, not the
    // current position.
    EXPECT_DOUBLE_EQ(player->reopenPosition(), 0.0);

    player->pause();
    player->seek(1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.finishedSeeks.isEmpty(); }, PlayerTestSupport::kPlayerWait));
    // The seek is a new request by the user, so it replaces 0.0 although still no picture was
    // drawn.
    EXPECT_DOUBLE_EQ(player->reopenPosition(), 1.0);

    player->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() > 1.2; }, PlayerTestSupport::kPlayerWait));
    // Drawing a picture is what switches the reopening place over to the current position. Waiting
    // for 1.2 s first keeps that position distinct from the 1.0 asked for earlier.
    ASSERT_FALSE(player->renderFrame(QSize(64, 48)).isNull());
    EXPECT_DOUBLE_EQ(player->reopenPosition(), player->position());
    player->removeView();
}

TEST(MpvUltraPlayer, StopIsNotTheEndOfTheMedia)
{
    UltraRecorder recorder;
    auto player = makeUltraPlayer(recorder);
    player->open(twoAudioClip(), -1, ZQUltraPlayer::PlayLocal, 1, [&] { player->play(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.started == 1; }, PlayerTestSupport::kPlayerWait));
    player->stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.stopped == 1; }, PlayerTestSupport::kPlayerWait));
    // A callback that must not come cannot be waited for, so the event loop runs a further 300 ms
    // to let a late end report show up.
    QTest::qWait(300);
    EXPECT_EQ(recorder.ended, 0);
    EXPECT_EQ(player->playStatus(), ZQUltraPlayer::StatusStopped);
}

TEST(MpvUltraPlayer, ALateOpenResultIsDropped)
{
    UltraRecorder recorder;
    auto player = makeUltraPlayer(recorder);
    int firstHandler = 0, secondHandler = 0;
    // The second open follows without a turn of the event loop, so the first result is still
    // outstanding when it is replaced.
    player->open(twoAudioClip(), -1, ZQUltraPlayer::PlayLocal, 1, [&] { ++firstHandler; });
    player->open(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)), -1, ZQUltraPlayer::PlayLocal, 1,
                 [&] { ++secondHandler; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondHandler == 1; }, PlayerTestSupport::kPlayerWait));
    EXPECT_EQ(firstHandler, 0);
    EXPECT_EQ(recorder.infos, 1);
    // The second file has no subtitle track: the information is the second file's.
    EXPECT_TRUE(player->innerSubtitles().isEmpty());
}

TEST(MpvUltraPlayer, AnUnreadableFileIsAnError)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.mp4"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    // Closing flushes the buffered bytes to disk before the player reads the file by its path.
    file.close();
    UltraRecorder recorder;
    auto player = makeUltraPlayer(recorder);
    bool opened = false;
    player->open(bad, -1, ZQUltraPlayer::PlayLocal, 1, [&] { opened = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.errors.isEmpty(); }, PlayerTestSupport::kPlayerWait));
    EXPECT_FALSE(opened);
    // A failed open leaves the player idle, not stopped as after playback.
    EXPECT_EQ(player->playStatus(), ZQUltraPlayer::StatusIdle);
}

// A disc title opens that title of the disc, from the folder and from the image (the disc's path
// opened as one file fails); a title the disc does not have is an error. (The length mpv reports for
// a title of this disc is its title set's, so the titles are told apart by their numbers.)
TEST(MpvUltraPlayer, ADiscTitleOpensThatTitleOfTheDisc)
{
    for (const TestMedia::Kind kind : {TestMedia::Kind::DvdFolder, TestMedia::Kind::DvdIso}) {
        const QString disc = QString::fromStdString(TestMedia::path(kind));
        for (const auto &[title, exists] : {std::pair {1, true}, std::pair {2, true}, std::pair {3, false}}) {
            // Names the disc and title in a failure, since the same checks run for six
            // combinations.
            SCOPED_TRACE(disc.toStdString() + " title " + std::to_string(title));
            UltraRecorder recorder;
            auto player = makeUltraPlayer(recorder);
            bool opened = false;
            player->open(disc, title, ZQUltraPlayer::PlayLocal, 3, [&] { opened = true; });
            // Either result ends the wait, so the title that does not exist need not run into the
            // time limit.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return opened || !recorder.errors.isEmpty(); }, PlayerTestSupport::kPlayerWait));
            EXPECT_EQ(opened, exists) << recorder.errors.join(QLatin1Char(' ')).toStdString();
            if (exists) {
                EXPECT_TRUE(player->videoEnabled());
            }
        }
    }
}

TEST(MpvUltraPlayer, SnapshotsAndTheExternalSubtitleWhilePlaying)
{
    QTemporaryDir dir;
    const QString srt = dir.filePath(QStringLiteral("clip.srt"));
    QFile subtitle(srt);
    ASSERT_TRUE(subtitle.open(QIODevice::WriteOnly));
    // One cue covers the clip's whole length of two seconds.
    subtitle.write("1\n00:00:00,000 --> 00:00:02,000\nHello\n");
    subtitle.close();

    UltraRecorder recorder;
    auto player = makeUltraPlayer(recorder);
    player->open(twoAudioClip(), -1, ZQUltraPlayer::PlayLocal, 1, [&] {
        player->setSubtitleStream(-1, srt);
        player->play();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.started == 1; }, PlayerTestSupport::kPlayerWait));
    player->pause();
    QSignalSpy written(player.get(), &MpvUltraPlayer::snapshotWritten);
    const QString shot = dir.filePath(QStringLiteral("clip_00000.jpg"));
    // True here only means the request was taken. The file is complete once snapshotWritten
    // arrives, whose second argument tells whether writing succeeded; the spy is set up beforehand
    // so the signal cannot be missed.
    ASSERT_TRUE(player->captureImage2File(shot));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !written.isEmpty(); }, PlayerTestSupport::kPlayerWait));
    EXPECT_TRUE(written.first().at(1).toBool());
    QImageReader reader(shot);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(320, 240));
}

TEST(MpvUltraPlayer, VRFilterChains)
{
    EXPECT_TRUE(MpvUltraPlayer::vrFilter(0, 0, 0, 0, 1).isEmpty());
    // Keeps one eye of a side-by-side picture: of 320x240, the left 160x240. Mode 4 keeps the top
    // half instead, 320x120.
    EXPECT_EQ(MpvUltraPlayer::vrFilter(2, 0, 0, 0, 1), QStringLiteral("crop=iw/2:ih:0:0"));
    EXPECT_EQ(MpvUltraPlayer::vrFilter(4, 0, 0, 0, 1), QStringLiteral("crop=iw:ih/2:0:0"));
    const QString sphere = MpvUltraPlayer::vrFilter(3, 30, -10, 0, 0.5f);
    EXPECT_TRUE(sphere.startsWith(QStringLiteral("v360=input=e:output=flat:in_stereo=sbs")));
    EXPECT_TRUE(sphere.contains(QStringLiteral("yaw=30.00:pitch=-10.00")));
    // Zooming out (a smaller scale) widens the field of view.
    EXPECT_TRUE(sphere.contains(QStringLiteral("h_fov=180.00")));
}

TEST(MpvUltraPlayer, TheVRViewPlays)
{
    UltraRecorder recorder;
    auto player = makeUltraPlayer(recorder);
    player->open(twoAudioClip(), -1, ZQUltraPlayer::PlayLocal, 1, [&] {
        player->setVRShowMode(1);
        player->play();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.started == 1; }, PlayerTestSupport::kPlayerWait));
    // Angle and scale change during playback, and the clip must still reach its end without an
    // error.
    player->setVRRotateAngle(0, 20, 5);
    player->setVRShowScale(1.2f);
    EXPECT_FLOAT_EQ(player->getVRShowScale(), 1.2f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.ended == 1; }, PlayerTestSupport::kPlayerWait));
    EXPECT_TRUE(recorder.errors.isEmpty());
}

namespace {

// How far two pictures differ over the lower third, where subtitles are drawn (mean of |a - b| on green).
double lowerThirdDifference(const QImage &a, const QImage &b)
{
    // Pictures that cannot be compared give -1, which no real mean can be, so callers testing for
    // 0 or for more than 0.5 never take it as a match or a change.
    if (a.size() != b.size() || a.isNull())
        return -1;
    double sum = 0;
    int count = 0;
    // For a height of 240 this covers rows 160 to 239, which at a width of 320 is 25600 pixels.
    for (int y = a.height() * 2 / 3; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x, ++count)
            sum += std::abs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y)));
    return count ? sum / count : -1;
}

} // namespace

// A subtitle turned off or chosen while paused is drawn at once, not when playback resumes (the
// file's default track shows to begin with).
TEST(MpvUltraPlayer, SubtitlesChangeWhilePaused)
{
    // The clip with its subtitle track marked as the default one.
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("default_subtitle.mkv"));
    QProcess remux;
    // Needs ffmpeg on the search path. Streams are copied, not encoded again, so only the
    // subtitle's default mark is meant to change.
    remux.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), twoAudioClip(),
                 QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("copy"),
                 QStringLiteral("-disposition:s:0"), QStringLiteral("default"), clip});
    ASSERT_TRUE(remux.waitForFinished(60000));
    ASSERT_EQ(remux.exitCode(), 0) << remux.readAllStandardError().toStdString();

    UltraRecorder recorder;
    auto player = makeUltraPlayer(recorder);
    QSignalSpy frames(player.get(), &MpvUltraPlayer::frameReady);
    player->open(clip, -1, ZQUltraPlayer::PlayLocal, 1, [&] { player->play(); });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return recorder.started == 1 && !frames.isEmpty(); }, PlayerTestSupport::kPlayerWait));
    player->pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.paused == 1; }, PlayerTestSupport::kPlayerWait));
    const QSize size(320, 240);
    // The paused picture, once no frame of playback is still on its way.
    QImage shown;
    // Settled means two renders in a row have the same lower third. The first pass only fills
    // shown, which afterwards holds the reference picture with the subtitle.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage now = player->renderFrame(size);
            const bool settled = !shown.isNull() && lowerThirdDifference(now, shown) == 0;
            shown = now;
            return settled;
        },
        5000));

    player->setSubtitleStream(-1, {});
    QImage without;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            without = player->renderFrame(size);
            // Over 25600 pixels a mean above 0.5 needs a sum above 12800, which 51 pixels going
            // from black to white already reach.
            return lowerThirdDifference(shown, without) > 0.5;
        },
        5000))
        << "turning the subtitle off was not drawn while paused";

    player->setSubtitleStream(0, {});
    // Compared with the picture without a subtitle, so a difference means text is drawn again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lowerThirdDifference(player->renderFrame(size), without) > 0.5; },
                                PlayerTestSupport::kPlayerWait))
        << "a subtitle chosen while paused was not drawn";
    EXPECT_EQ(player->playStatus(), ZQUltraPlayer::StatusPaused);
    // However the paused picture gets redrawn, the delegate must not be told of a seek that nobody
    // asked for.
    EXPECT_TRUE(recorder.finishedSeeks.isEmpty());
}
