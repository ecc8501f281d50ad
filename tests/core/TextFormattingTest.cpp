/*
 * Checks how sizes, speeds, durations and times are turned into text and how such text is parsed
 * back, together with resolution, bit rate, random number and file digest helpers. Most tests loop
 * over a table of inputs and expected results whose rows sit on both sides of a unit change or
 * limit. Where two functions format the same quantity, one table drives both, so a change to
 * either alone fails. The tests keep no common state; only the digest test touches the disk,
 * inside a temporary directory.
 */
#include "TextFormatting.h"
#include "CommonFunUI.h"
#include "GolobFun.h"
#include "HumanReadable.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

#include <set>

namespace {

struct SizeCase
{
    // Also holds bytes per second or plain seconds in the speed and duration tables.
    qint64 bytes;
    const char *text;
};

} // namespace

TEST(TextFormatting, SizeTextsStepBy1000WithStrictUnitThresholds)
{
    // A value must exceed a threshold to move up: 1000000 is still "1000.0 KB" and one byte more
    // gives "1.0 MB". GB is the last unit here, so 4700000000000 stays "4700.0 GB". Zero and
    // negative sizes share the fixed text "0 MB".
    const SizeCase cases[] = {
        {-5, "0 MB"},
        {0, "0 MB"},
        {1, "0.0 KB"},
        {999, "1.0 KB"},
        {999999, "1000.0 KB"},
        {1000000, "1000.0 KB"},
        {1000001, "1.0 MB"},
        {1500000, "1.5 MB"},
        {1000000000, "1000.0 MB"},
        {1000000001, "1.0 GB"},
        {1500000000, "1.5 GB"},
        {4700000000000, "4700.0 GB"},
    };
    for (const SizeCase &c : cases)
        EXPECT_EQ(convertSizeToMacOSString(c.bytes), QLatin1String(c.text)) << c.bytes;
}

TEST(TextFormatting, StandardSizeTextsStepBy1024)
{
    // The same strict comparison with powers of 1024: 1048576 remains in KB, while 1610612736 is
    // 1.5 times 1024 cubed.
    const SizeCase cases[] = {
        {0, "0 MB"},         {1024, "1.0 KB"},          {1048576, "1024.0 KB"},
        {1048577, "1.0 MB"}, {1073741824, "1024.0 MB"}, {1610612736, "1.5 GB"},
    };
    for (const SizeCase &c : cases)
        EXPECT_EQ(convertSizeToStandardString(c.bytes), QLatin1String(c.text)) << c.bytes;
}

TEST(TextFormatting, FileSizeTextNeverShowsNegativeOrBareZero)
{
    // Zero and negative sizes read "0.0 KB" here, unlike the "0 MB" of the functions above.
    const SizeCase cases[] = {
        {-1, "0.0 KB"},      {0, "0.0 KB"},       {999999, "1000.0 KB"},  {1000000, "1000.0 KB"},
        {1000001, "1.0 MB"}, {2500000, "2.5 MB"}, {1000000001, "1.0 GB"},
    };
    for (const SizeCase &c : cases)
        EXPECT_EQ(HumanReadable::stringWithFilesize(c.bytes), QLatin1String(c.text)) << c.bytes;
}

TEST(TextFormatting, SpeedRoundsEachUnitFromThePreviousOne)
{
    // The rounded count in the next unit decides the step up: 1400000 rounds to only 1 MB and
    // stays "1400 KB/s", whereas 1500000 rounds to 2 and becomes "2 MB/s".
    const SizeCase cases[] = {
        {-100, "0 KB/s"},          {499, "0 KB/s"},        {500, "1 KB/s"},
        {1999, "2 KB/s"},          {1400000, "1400 KB/s"}, {1500000, "2 MB/s"},
        {1400000000, "1400 MB/s"}, {1999999999, "2 GB/s"}, {7300000000, "7 GB/s"},
    };
    for (const SizeCase &c : cases) {
        EXPECT_EQ(GolobFun::speed(c.bytes), QLatin1String(c.text)) << c.bytes;
        EXPECT_EQ(HumanReadable::stringWithSpeed(c.bytes), QLatin1String(c.text)) << c.bytes;
    }
}

TEST(TextFormatting, SecondsAndDurations)
{
    // Anything below one second reads "1 second". The unit is chosen before rounding, so 3599
    // seconds is 59.98 minutes and prints "60.0 minutes", not an hour.
    const SizeCase seconds[] = {
        {-3, "1 second"},    {0, "1 second"},     {1, "1 second"},        {2, "2 seconds"},    {59, "59 seconds"},
        {60, "1.0 minutes"}, {90, "1.5 minutes"}, {3599, "60.0 minutes"}, {3600, "1.0 hours"}, {5400, "1.5 hours"},
    };
    for (const SizeCase &c : seconds) {
        EXPECT_EQ(GolobFun::convertTimeToString(c.bytes), QLatin1String(c.text)) << c.bytes;
        EXPECT_EQ(HumanReadable::stringWithSeconds(c.bytes), QLatin1String(c.text)) << c.bytes;
    }

    // The hour field appears from 3600 seconds on and may grow past two digits.
    const SizeCase durations[] = {
        {0, "00:00"}, {59, "00:59"}, {3599, "59:59"}, {3600, "01:00:00"}, {3723, "01:02:03"}, {360000, "100:00:00"},
    };
    for (const SizeCase &c : durations)
        EXPECT_EQ(HumanReadable::stringWithDuration(c.bytes), QLatin1String(c.text)) << c.bytes;
}

TEST(TextFormatting, FrameTimeKeepsTheFrameRateInRange)
{
    struct Case
    {
        qint64 ms;
        int fps;
        const char *text;
    };
    // The last field fits a division by whole milliseconds per frame: 1000 / 30 gives 33 and 999 /
    // 33 gives 30, so a frame number can equal the rate. Rate 0 gives the same result as 25, while
    // -7 acts like 1 and 5000 like 1000, which keeps the frame length at 1 ms or more.
    const Case cases[] = {
        {3723040, 25, "01:02:03:01"},  {3723040, 0, "01:02:03:01"}, {999, 25, "00:00:00:24"},
        {999, 30, "00:00:00:30"},      {500, 1, "00:00:00:00"},     {999, 1000, "00:00:00:999"},
        {999, 5000, "00:00:00:999"},   {999, -7, "00:00:00:00"},    {-40, 25, "00:00:00:00"},
        {36000000, 25, "10:00:00:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(timeFormatEx(c.ms, c.fps), QLatin1String(c.text)) << c.ms << " at " << c.fps;
}

TEST(TextFormatting, TimeTextToSeconds)
{
    // Each further field multiplies the sum so far by 60, and an unreadable field counts as 0, so
    // "1:xx:03" is 3603. In the row ending in ":8" the product still fits, at 9223372036854775800,
    // and only adding 8 passes the maximum, so the addition needs its own check.
    const std::pair<const char *, qint64> cases[] = {
        {"1:02:03", 3723},
        {"02:03", 123},
        {"45", 45},
        {"", 0},
        {"1:xx:03", 3603},
        {"0:0:10.9", 10},
        {"2:", 120},
        // Numbers a request may hold that no time reaches are held at the ends of the range.
        {"9223372036854775807:59", std::numeric_limits<qint64>::max()},
        {"153722867280912930:8", std::numeric_limits<qint64>::max()},
        {"1:1:1:1:1:1:1:1:1:1:1:1", std::numeric_limits<qint64>::max()},
        {"-9223372036854775807:59", std::numeric_limits<qint64>::min()},
    };
    for (const auto &[text, seconds] : cases)
        EXPECT_EQ(GolobFun::convertStringToTime(QLatin1String(text)), seconds) << text;
}

TEST(TextFormatting, ResolutionPicksTheNearestStandardHeight)
{
    // Only the number after "*" counts, so a non-numeric width is accepted and text without "*"
    // gives 0. The result never lies above the given height: 1088 gives 1080, 300 gives 240, and
    // 100 gives 0.
    const std::pair<const char *, int> cases[] = {
        {"1280*720", 720},   {"1920*1088", 1080}, {"640*300", 240}, {"640*420", 360}, {"3840*2160", 2160},
        {"7680*4320", 2160}, {"320*100", 0},      {"720", 0},       {"", 0},          {"x*1450", 1440},
    };
    for (const auto &[text, height] : cases)
        EXPECT_EQ(GolobFun::covertStringToResolution(QLatin1String(text)), height) << text;
}

TEST(TextFormatting, VideoSiteDurationsAndViews)
{
    // Hours without minutes ("PT1H30S") are not converted; like other unmatched text, the input
    // comes back unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"PT1H2M3S", "01:02:03"}, {"PT12M5S", "12:05"}, {"PT1H30S", "PT1H30S"}, {"PT", "PT"}, {"", ""},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(CommonFunUI::formatYoutobeDuration(QLatin1String(text)), QLatin1String(expected)) << text;

    EXPECT_EQ(CommonFunUI::fetchStr(QStringLiteral("PT5M10S"), QStringLiteral("M"), QStringLiteral("S")),
              QStringLiteral("10"));
    EXPECT_FALSE(CommonFunUI::fetchStr(QStringLiteral("PT"), QStringLiteral("PT"), QStringLiteral("S")));
    EXPECT_FALSE(CommonFunUI::fetchStr(QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("c")));
    // A right marker only before the left one is missing, not a reversed range.
    EXPECT_FALSE(CommonFunUI::fetchStr(QStringLiteral("S..M"), QStringLiteral("M"), QStringLiteral("S")));

    // Digit grouping depends on the machine's locale, so the expected text is built from the same
    // locale instead of a literal.
    EXPECT_EQ(CommonFunUI::formatYoutobeViews(1234567), QLocale::system().toString(qlonglong(1234567)));
}

TEST(TextFormatting, AudioBitRateFromSizeAndDuration)
{
    struct Case
    {
        qint64 bytes;
        double duration;
        int rate;
    };
    // A zero duration gives 128000 without dividing. Below 50000 bytes per second the rate falls
    // into fixed steps; from there it scales as 128000 / 167030, so 50000 gives 38316 after
    // truncation.
    const Case cases[] = {
        {1000000, 0.0, 128000}, {31999, 1.0, 128000}, {32000, 1.0, 256000}, {39999, 1.0, 256000},
        {40000, 1.0, 320000},   {49999, 1.0, 320000}, {50000, 1.0, 38316},  {167030, 1.0, 128000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommonFunUI::calcBitrate(c.bytes, c.duration), c.rate) << c.bytes;
}

TEST(TextFormatting, RandomFloatStaysInsideItsRange)
{
    std::set<float> seen;
    for (int i = 0; i < 2000; ++i) {
        const float v = CommonFunUI::randomFloatBetween(0.5f, 0.51f);
        ASSERT_GE(v, 0.5f);
        ASSERT_LT(v, 0.51f);
        seen.insert(v);
    }
    // A constant would pass both range checks, so the number of distinct values shows that the
    // results really vary within this narrow range.
    EXPECT_GT(seen.size(), 50u);
    // An empty or reversed range gives its lower end instead of dividing by zero.
    EXPECT_FLOAT_EQ(CommonFunUI::randomFloatBetween(0.3f, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(CommonFunUI::randomFloatBetween(0.7f, 0.2f), 0.7f);
}

TEST(TextFormatting, FileDigests)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The local QFile closes when the lambda returns, so the bytes are flushed before MD5String
    // opens the path. EXPECT is used because a gtest ASSERT can't appear in a function that
    // returns a value.
    const auto write = [&dir](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    EXPECT_EQ(MD5String(write("abc", "abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // Larger than any read buffer, so the file is digested piece by piece.
    EXPECT_EQ(MD5String(write("big", QByteArray(3 * 1024 * 1024 + 7, 'v'))),
              QString::fromLatin1(
                  QCryptographicHash::hash(QByteArray(3 * 1024 * 1024 + 7, 'v'), QCryptographicHash::Md5).toHex()));
    // An empty file gives a null string, not the MD5 of zero bytes, so callers can't tell it from
    // a missing file.
    EXPECT_TRUE(MD5String(write("empty", QByteArray())).isNull());
    EXPECT_TRUE(MD5String(dir.filePath(QStringLiteral("missing"))).isNull());
}
