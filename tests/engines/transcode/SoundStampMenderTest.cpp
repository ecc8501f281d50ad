#include "SoundStampMender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr std::int64_t kAc3Ticks = 2880; // an AC-3 frame (1536 samples at 48 kHz) at 90 kHz
constexpr double kUnstamped = std::numeric_limits<double>::quiet_NaN(); // a packet read without a stamp

// The stamps the mender gives packets of one frame each, read with the given stamps (in frames).
std::vector<double> mendedStamps(const std::vector<double> &read)
{
    SoundStampMender mender;
    std::vector<double> stamps;
    const auto keep = [&](std::vector<FFmpeg::PacketPtr> decided) {
        for (const auto &packet : decided)
            stamps.push_back(packet->pts == AV_NOPTS_VALUE ? kUnstamped : double(packet->pts) / kAc3Ticks);
    };
    for (const double stamp : read) {
        FFmpeg::PacketPtr packet(av_packet_alloc());
        packet->pts = std::isnan(stamp) ? AV_NOPTS_VALUE : std::llround(stamp * kAc3Ticks);
        packet->dts = packet->pts;
        keep(mender.take(std::move(packet), kAc3Ticks));
    }
    keep(mender.drain());
    return stamps;
}

std::vector<double> stampRun(int from, int to)
{
    std::vector<double> list;
    for (int f = from; f < to; ++f)
        list.push_back(f);
    return list;
}

std::vector<double> operator+(std::vector<double> a, const std::vector<double> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A frame whose stamp jitters and comes back, however the jitter is spread over the packets, is put
// where the count of the sound before it puts it; a real gap or overlap, which the stamps after it go
// on from, stays; a frame without a stamp takes its place in the count.
TEST(SoundStampMender, JitterThatComesBackIsNoGapAndARealGapStaysOne)
{
    struct Case
    {
        const char *name;
        std::vector<double> read;
        std::vector<double> expected;
    };
    const std::vector<Case> cases {
        {"stamps on time", stampRun(0, 20), stampRun(0, 20)},
        {"one frame late, then the same stamp again", stampRun(0, 5) + std::vector<double> {6, 6} + stampRun(7, 20),
         stampRun(0, 20)},
        {"one frame late, one normal step, then the same stamp again",
         stampRun(0, 5) + std::vector<double> {6, 7, 7} + stampRun(8, 20), stampRun(0, 20)},
        {"three frames late, then back", stampRun(0, 5) + std::vector<double> {6, 7, 8, 8} + stampRun(9, 20),
         stampRun(0, 20)},
        {"a little early, then back", stampRun(0, 5) + std::vector<double> {4.4} + stampRun(6, 20), stampRun(0, 20)},
        {"a little early over two frames, then back", stampRun(0, 5) + std::vector<double> {4.4, 5.4} + stampRun(7, 20),
         stampRun(0, 20)},
        {"two glitches close together", stampRun(0, 5) + std::vector<double> {6, 6, 8, 9, 9} + stampRun(10, 20),
         stampRun(0, 20)},
        {"late in the last frames read", stampRun(0, 17) + std::vector<double> {18, 18, 19}, stampRun(0, 20)},
        {"frames without a stamp", stampRun(0, 5) + std::vector<double> {kUnstamped, kUnstamped} + stampRun(7, 20),
         stampRun(0, 20)},
        {"a real gap of two frames", stampRun(0, 5) + stampRun(7, 20), stampRun(0, 5) + stampRun(7, 20)},
        {"a real gap of half a second", stampRun(0, 5) + stampRun(20, 40), stampRun(0, 5) + stampRun(20, 40)},
        {"a real gap, then a glitch after it", stampRun(0, 5) + std::vector<double> {7, 8, 10, 10} + stampRun(11, 20),
         stampRun(0, 5) + stampRun(7, 20)},
        // The frame after the gap stamped early by as much as the gap is no return to the count
        // before it: the stamps after it go on from the gap.
        {"a real gap, then a frame stamped early by as much",
         stampRun(0, 5) + std::vector<double> {7, 8, 7} + stampRun(10, 20), stampRun(0, 5) + stampRun(7, 20)},
        {"a real gap in the last frame read", stampRun(0, 10) + std::vector<double> {12},
         stampRun(0, 10) + std::vector<double> {12}},
        {"the stamps go back for good", stampRun(0, 8) + stampRun(6, 20), stampRun(0, 8) + stampRun(6, 20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mendedStamps(c.read), c.expected);
    }
}

} // namespace
