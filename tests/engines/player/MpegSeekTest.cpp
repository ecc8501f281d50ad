// Exact seeks in a camcorder's MPEG-2 clips, which mpv can seek only by guessing from their timestamps
// (program and transport streams): every seek shows the first frame at or after the time asked for,
// the frame a trim section starting there begins with, also when the item is trimmed. The clips show
// their frame numbers, so each check reads the picture itself.
#include "IM_MediaItem.h"
#include "MediaProbe.h"
#include "MpvEffectPlayer.h"
#include "NumberedPicture.h"
#include "PlayerTestSupport.h"
#include "TestMedia.h"
#include "TrimSection.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace PlayerTestSupport;

namespace {

constexpr int kLandingWait = PlayerTestSupport::kPlayerWait;
constexpr double kCamcorderFrame = 1001.0 / 30000.0;

struct Clip
{
    const char *name;
    TestMedia::Kind kind;
};

void PrintTo(const Clip &clip, std::ostream *out)
{
    *out << clip.name;
}

// Decoders of a clip, one per core, from construction to destruction: a machine as busy as one that
// builds and tests beside the player.
class BusyMachine
{
public:
    explicit BusyMachine(const QString &clip)
    {
        for (int i = 0; i < std::max(2, QThread::idealThreadCount()); ++i) {
            auto decoder = std::make_unique<QProcess>();
            decoder->start(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("quiet"),
                            QStringLiteral("-stream_loop"), QStringLiteral("-1"), QStringLiteral("-threads"),
                            QStringLiteral("2"), QStringLiteral("-i"), clip, QStringLiteral("-f"),
                            QStringLiteral("null"), QStringLiteral("-")});
            m_started = decoder->waitForStarted(kLandingWait) && m_started;
            m_decoders.push_back(std::move(decoder));
        }
    }
    ~BusyMachine()
    {
        for (const auto &decoder : m_decoders) {
            decoder->kill();
            decoder->waitForFinished(kLandingWait);
        }
    }
    bool started() const { return m_started; }

private:
    std::vector<std::unique_ptr<QProcess>> m_decoders;
    bool m_started = true;
};

class MpegSeek : public ::testing::TestWithParam<Clip>
{
protected:
    void SetUp() override
    {
        const QString path = QString::fromStdString(TestMedia::path(GetParam().kind));
        const ZQMediaFileInfoPtr info = MediaProbe::probeFile(path);
        ASSERT_TRUE(info && !info->programInfos.isEmpty());
        ASSERT_FALSE(info->programInfos.first().videoStreamInfos.isEmpty());
        item = IM_MediaItem::create(info->programInfos.first(), info);
        MpvEffectPlayer::Settings settings;
        settings.audioOutput = QStringLiteral("null");
        player = std::make_unique<MpvEffectPlayer>(QSize(360, 240), QSize(), settings);
        ASSERT_TRUE(player->isValid());
    }

    // The time of frame n on the item's time line, which starts at the first picture, and the first
    // frame at or after a time.
    double frameTime(int n) const { return n * kCamcorderFrame; }
    int frameFrom(double t) const { return std::max(0, int(std::ceil(t / kCamcorderFrame - 1e-6))); }

    // The number the shown picture carries (-1: none yet).
    int shownFrame() const { return numberedFrameShown(*player); }

    // Waits for the picture to settle on frame n, the player saying it shows that frame's time at
    // virtual time v.
    ::testing::AssertionResult shows(int n, double v)
    {
        const bool settled = QTest::qWaitFor(
            [&] { return shownFrame() == n && std::abs(player->virtualProgressTime() - v) < 0.0005; }, kLandingWait);
        if (settled)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "shows frame " << shownFrame() << " at " << player->virtualProgressTime() << " s, not frame " << n
            << " at " << v << " s";
    }

    IM_MediaItemPtr item;
    std::unique_ptr<MpvEffectPlayer> player;
};

} // namespace

// A run of one-frame steps of the trim window forward and back, each sought as the window seeks: a
// seek that lands in the group of pictures after the right one shows a later frame (the wrong way for
// a step back), and a frame starting a hair before the time is not the one a cut there starts with.
TEST_P(MpegSeek, EverySeekShowsTheFirstFrameFromItsTime)
{
    player->setTrimsPlayMode(true);
    player->setMediaItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == 0; }, kLandingWait));

    QList<double> times;
    for (int step = 0; step <= 14; ++step)
        times << 0.40 + 0.04 * step;
    for (int step = 1; step <= 14; ++step)
        times << 0.96 - 0.04 * step;
    times << 0.04 << 1.24 << 1.64; // frames 1, 37 and 48 start 1.3, 0.1 and 0.2 ms before these
    for (const double t : times) {
        SCOPED_TRACE(t);
        player->seekVirtualPlayTime(t);
        const int n = frameFrom(t);
        ASSERT_TRUE(shows(n, frameTime(n)));
        EXPECT_NEAR(player->realProgressTime(), frameTime(n), 0.0005);
    }
}

// A trimmed item plays each of its sections from its first frame on, as its conversion keeps them:
// one section is an edit list on the file's own clock, several are played one after the other.
TEST_P(MpegSeek, EachSectionShowsItsFirstFrame)
{
    struct Case
    {
        const char *name;
        QList<QPair<double, double>> sections; // start, length
        QList<QPair<double, double>> seeks; // virtual time, real time of the frame shown from there
    };
    const Case cases[] = {
        {"one section", {{0.52, 1.0}}, {{0.0, 0.52}, {0.4, 0.92}, {0.04, 0.56}}},
        {"two sections", {{0.30, 0.40}, {1.10, 0.60}}, {{0.4, 1.10}, {0.44, 1.14}, {0.0, 0.30}, {0.36, 0.66}}},
    };
    player->setTrimsPlayMode(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        item->removeAllTrimSections();
        for (const auto &[start, length] : c.sections)
            item->addTrimSection(TrimSection::create(start, length));
        player->setMediaItem(item);
        // Without a seek the first picture is the first section's own.
        const int first = frameFrom(c.sections.first().first);
        ASSERT_TRUE(shows(first, frameTime(first) - c.sections.first().first));
        for (const auto &[at, real] : c.seeks) {
            SCOPED_TRACE(at);
            player->seekVirtualPlayTime(at);
            const int n = frameFrom(real);
            ASSERT_TRUE(shows(n, at + frameTime(n) - real));
        }
    }
}

// Played through, the sections follow one another without a frame of what lies between them, and the
// player stops at the end of the last.
TEST_P(MpegSeek, PlayingASectionGoesOnAtTheNextOnesFirstFrame)
{
    item->addTrimSection(TrimSection::create(0.20, 0.50));
    item->addTrimSection(TrimSection::create(1.20, 0.40));
    RecordingDelegate delegate;
    player->setDelegate(&delegate);
    player->setTrimsPlayMode(true);
    player->setMediaItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == frameFrom(0.20); }, kLandingWait));

    player->seekVirtualPlayTime(0.30);
    ASSERT_TRUE(shows(frameFrom(0.50), frameTime(frameFrom(0.50)) - 0.20));
    QList<int> seen;
    QObject::connect(player.get(), &MpvEffectPlayer::frameChanged, player.get(), [&] {
        const int n = shownFrame();
        if (n >= 0 && (seen.isEmpty() || seen.last() != n))
            seen << n;
    });
    player->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.stops == 1; }, kLandingWait));
    EXPECT_TRUE(player->isStop());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_GE(seen.first(), frameFrom(0.50));
    EXPECT_LE(seen.last(), frameFrom(1.60) - 1);
    for (const int n : seen)
        EXPECT_TRUE(n < frameFrom(0.70) || n >= frameFrom(1.20)) << "frame " << n << " lies between the sections";
    EXPECT_GE(seen.last(), frameFrom(1.20)) << "the second section was not played";
    EXPECT_FALSE(delegate.offMainThread);
}

// Every switch from one section to the next on a busy machine: short sections played round three
// times while decoders keep every core busy. There mpv tells of a section's end while it still plays
// on, and a time read just after a seek lands has moved on: no frame between the sections is shown
// at any switch, no section's start is shown twice, and playing never stalls at a switch.
TEST_P(MpegSeek, SwitchingSectionsOnABusyMachineShowsEachSectionOnceInOrder)
{
    const QList<QPair<double, double>> sections {{0.10, 0.20}, {0.45, 0.20}, {0.80, 0.20}, {1.15, 0.20}, {1.50, 0.20}};
    for (const auto &[start, length] : sections)
        item->addTrimSection(TrimSection::create(start, length));
    const auto kept = [&](int n) {
        return std::any_of(sections.cbegin(), sections.cend(), [&](const auto &section) {
            return n >= frameFrom(section.first) && n < frameFrom(section.first + section.second);
        });
    };
    player->setRepeatPlayMode(true);
    player->setTrimsPlayMode(true);
    player->setMediaItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == frameFrom(0.10); }, kLandingWait));

    QList<int> seen;
    QStringList backwards;
    int rounds = 0;
    QObject::connect(player.get(), &MpvEffectPlayer::frameChanged, player.get(), [&] {
        const int n = shownFrame();
        if (n < 0 || (!seen.isEmpty() && seen.last() == n))
            return;
        if (!seen.isEmpty() && n < seen.last()) {
            if (n < frameFrom(sections.at(1).first))
                ++rounds;
            else
                backwards << QStringLiteral("%1 -> %2").arg(seen.last()).arg(n);
        }
        seen << n;
    });
    BusyMachine busy(item->mediaPath());
    ASSERT_TRUE(busy.started());
    player->play();
    const bool roundsPlayed = QTest::qWaitFor([&] { return rounds >= 3; }, 4 * kLandingWait);
    player->pause();
    ASSERT_TRUE(roundsPlayed) << "played " << seen.size() << " frames in " << rounds << " rounds";
    for (const int n : seen)
        EXPECT_TRUE(kept(n)) << "frame " << n << " lies between the sections";
    EXPECT_TRUE(backwards.isEmpty()) << "went back within a round: "
                                     << backwards.join(QStringLiteral(", ")).toStdString();
}

// A seek while playing on a busy machine goes on from the frame it lands on: there a time read just
// after the landing has moved on, and taken for a late landing it made the player seek again and
// show the frames from the landing a second time.
TEST_P(MpegSeek, ASeekWhilePlayingOnABusyMachineGoesOnFromItsFrame)
{
    const double target = 0.30;
    // Played round and round: a main thread held up for as long as the clip lasts still sees frames
    // after each seek.
    player->setRepeatPlayMode(true);
    player->setTrimsPlayMode(true);
    player->setMediaItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == 0; }, kLandingWait));
    // The first seek learns how far before its time the file must be read (a late landing is sought
    // again from further back); the seeks below land at once. Playing starts on that frame, so each
    // seek below comes when playing has gone at least four frames past it: a frame of the target's
    // shown before a seek lands is never one played on from before it.
    player->seekVirtualPlayTime(target);
    ASSERT_TRUE(shows(frameFrom(target), frameTime(frameFrom(target))));
    struct Shown
    {
        int frame;
        int seeks;
    };
    QList<Shown> seen;
    int seeks = 0;
    QObject::connect(player.get(), &MpvEffectPlayer::frameChanged, player.get(), [&] {
        const int n = shownFrame();
        if (n >= 0 && (seen.isEmpty() || seen.last().frame != n || seen.last().seeks != seeks))
            seen << Shown {n, seeks};
    });
    BusyMachine busy(item->mediaPath());
    ASSERT_TRUE(busy.started());
    player->play();
    for (int round = 0; round < 4; ++round) {
        const int count = int(seen.size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= count + 4; }, kLandingWait));
        ++seeks;
        player->seekVirtualPlayTime(target);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::count_if(seen.cbegin(), seen.cend(), [&](const Shown &s) { return s.seeks == seeks; }) >= 6;
        },
        kLandingWait));
    player->pause();
    // After each seek, once its frame is shown, the frames only go forward (until the clip comes round
    // again: a frame before the seek's).
    for (int seek = 1; seek <= seeks; ++seek) {
        SCOPED_TRACE(seek);
        bool landed = false;
        int last = -1;
        for (const Shown &shown : seen) {
            if (shown.seeks != seek)
                continue;
            if (landed && shown.frame < frameFrom(target))
                break;
            landed |= shown.frame == frameFrom(target);
            if (landed && last >= 0) {
                EXPECT_GT(shown.frame, last) << "frame " << shown.frame << " after frame " << last;
            }
            if (landed)
                last = shown.frame;
        }
        EXPECT_TRUE(landed) << "frame " << frameFrom(target) << " was not shown";
    }
}

// Playing that reaches the end while the main thread is busy tells of the end only after a seek sent
// meanwhile: that stale end stopped the player, which then stood on the frame the seek landed on. The
// first seek, near the end of a file without an index, lands only when read from further back.
TEST_P(MpegSeek, ASeekSentAsPlayingReachesTheEndPlaysOnFromWhereItLands)
{
    const double target = 0.30;
    player->setTrimsPlayMode(true);
    player->setMediaItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == 0; }, kLandingWait));
    const int nearEnd = frameFrom(item->length()) - 6;
    player->seekVirtualPlayTime(frameTime(nearEnd));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->isLanding() && shownFrame() == nearEnd; }, kLandingWait))
        << "shows frame " << shownFrame() << ", not " << nearEnd;
    player->play();
    // The main thread held as a loaded machine holds it, while mpv plays on to the end (it waits for a
    // frame to be drawn only a little while). On a machine so slow that mpv has not reached the end
    // by then, the seek simply comes first.
    QThread::sleep(3);
    player->seekVirtualPlayTime(target);
    bool landed = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const int n = shownFrame();
            landed |= n == frameFrom(target);
            return landed && n >= frameFrom(target) + 3;
        },
        kLandingWait))
        << (landed ? "stands on frame " : "never showed its frame, shows ") << shownFrame();
    player->pause();
}

INSTANTIATE_TEST_SUITE_P(Camcorder, MpegSeek,
                         ::testing::Values(Clip {"ProgramStream", TestMedia::Kind::CamcorderMpeg2Ps},
                                           Clip {"TransportStream", TestMedia::Kind::CamcorderMpeg2Ts}),
                         [](const ::testing::TestParamInfo<Clip> &info) { return std::string(info.param.name); });
