/*
 * Checks the argument lists that YtDlpCommand builds for yt-dlp and the reading of what comes
 * back, without starting a process. Requests come from a helper that fixes the address and the
 * work folder, and the lists are searched with another that finds the value behind an option. The
 * remaining tests feed in fixed text: progress and result lines, a cookie string, and information
 * JSON that becomes a ZQMediaSniffingResult. The tests share no state, so their order doesn't
 * matter.
 */
#include "YtDlpCommand.h"
#include "QelFetchKit.h"
#include "ZQMediaSniffingResult.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Quality, container and speedup keep the defaults of Request; a test that needs them sets them on
// the returned copy.
YtDlpCommand::Request request(int content, const QString &subtitle = {})
{
    YtDlpCommand::Request r;
    r.url = u"https://example.org/watch?v=1"_s;
    r.content = content;
    r.subtitleCode = subtitle;
    r.workDir = u"/tmp/w"_s;
    return r;
}

// Looks at the first occurrence only. An absent option and one with nothing behind it both give an
// empty string, so a comparison with a non-empty value fails for either.
QString optionValue(const QStringList &args, const QString &option)
{
    const qsizetype i = args.indexOf(option);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

} // namespace

TEST(YtDlpCommand, SubtitlesAreRequestedOnlyWhenAskedFor)
{
    struct Case
    {
        int content;
        QString code;
        bool subtitles;
    };
    // 10 is 2 with the bit 8 added, and it takes both that bit and a language code to request
    // subtitles: 2 with "en" lacks the bit, 10 with no code lacks the language.
    const Case cases[] = {
        {2, u"en"_s, false}, // a default language alone asks for nothing
        {10, u"en"_s, true},
        {10, QString(), false},
        {4, u"fr"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        const QStringList args = YtDlpCommand::downloadArguments(request(c.content, c.code));
        EXPECT_EQ(args.contains(u"--write-subs"_s), c.subtitles);
        if (c.subtitles) {
            EXPECT_EQ(optionValue(args, u"--sub-langs"_s), c.code);
        }
    }
}

TEST(YtDlpCommand, AddressComesLastAfterTheEndOfOptions)
{
    YtDlpCommand::Request r = request(2);
    // "--" ends option parsing in yt-dlp, so it has to stand directly before the address.
    r.url = u"--exec=rm -rf ~"_s; // an address that looks like an option stays an address
    const QStringList args = YtDlpCommand::downloadArguments(r);
    ASSERT_GE(args.size(), 2);
    EXPECT_EQ(args.at(args.size() - 2), u"--"_s);
    EXPECT_EQ(args.last(), r.url);
    // The second argument decides on --flat-playlist, which makes yt-dlp list a playlist's entries
    // without analysing each of them.
    const QStringList analysis = YtDlpCommand::analysisArguments(r.url, true, {});
    EXPECT_EQ(analysis.last(), r.url);
    EXPECT_TRUE(analysis.contains(u"--flat-playlist"_s));
    EXPECT_FALSE(YtDlpCommand::analysisArguments(r.url, false, {}).contains(u"--flat-playlist"_s));
}

TEST(YtDlpCommand, FormatFollowsContentQualityAndContainer)
{
    // yt-dlp tries alternatives separated by slashes from left to right: the best audio-only
    // format, or else the best one that has both sound and picture.
    EXPECT_EQ(optionValue(YtDlpCommand::downloadArguments(request(4)), u"-f"_s), u"ba/b"_s);
    EXPECT_TRUE(YtDlpCommand::downloadArguments(request(4)).contains(u"mp3"_s));
    YtDlpCommand::Request r = request(2);
    r.quality = 720;
    r.format = u"mp4"_s;
    const QString format = optionValue(YtDlpCommand::downloadArguments(r), u"-f"_s);
    // The narrowest wish comes first: video of at most 720 lines in mp4, joined with the best
    // audio. What lies between it and the last alternative, which has no conditions, is left open
    // here.
    EXPECT_TRUE(format.startsWith(u"bv*[height<=720][ext=mp4]+ba"_s)) << qPrintable(format);
    EXPECT_TRUE(format.endsWith(u"bv*+ba/b"_s)); // something is always downloaded
    r.speedup = true;
    EXPECT_EQ(optionValue(YtDlpCommand::downloadArguments(r), u"--concurrent-fragments"_s), u"3"_s);
}

TEST(YtDlpCommand, ProgressAndResultLines)
{
    // Behind the mark come the bytes so far, the total, the estimated total, the speed and the
    // state, with NA for an unknown number. Fractions are cut off, so 2238516.65 becomes 2238516,
    // and an unknown speed counts as 0.
    auto p = YtDlpCommand::parseProgressLine("VQP 1024 88370 NA 2238516.65 downloading");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->downloaded, 1024);
    EXPECT_EQ(p->total, 88370);
    EXPECT_EQ(p->speed, 2238516);
    EXPECT_FALSE(p->finished);
    // Sizes past 4 GiB stay whole; an unknown total falls back to the estimate.
    p = YtDlpCommand::parseProgressLine("VQP 5000000000 NA 6000000000.0 NA finished");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->downloaded, 5000000000LL);
    EXPECT_EQ(p->total, 6000000000LL);
    EXPECT_EQ(p->speed, 0);
    EXPECT_TRUE(p->finished);
    EXPECT_FALSE(YtDlpCommand::parseProgressLine("[download] 10%"));
    // Everything after the mark up to the line end is the path, so spaces within it survive.
    EXPECT_EQ(YtDlpCommand::parseFinalFileLine("VQF /a b/c.mp4\n").value_or(QString()), u"/a b/c.mp4"_s);
    // The text behind "ERROR: " is taken up to the end of its line, without the lines around it.
    // Output with no such line, like the traceback below, gives its last line instead.
    EXPECT_EQ(YtDlpCommand::errorMessage("[generic] x\nERROR: Unsupported URL: y\nmore\n"), u"Unsupported URL: y"_s);
    EXPECT_EQ(YtDlpCommand::errorMessage("Traceback\nKeyError: 1\n"), u"KeyError: 1"_s);
}

TEST(YtDlpCommand, CookiesBecomeANetscapeFile)
{
    // Pairs are split at semicolons and trimmed, so " b = two " becomes b and two. A piece without
    // an equals sign is dropped.
    const QByteArray file = YtDlpCommand::netscapeCookies(u"a=1; b = two ;bad; c=x\ty"_s, u"www.site.org"_s);
    EXPECT_TRUE(file.startsWith("# Netscape HTTP Cookie File\n"));
    // The seven columns are domain, whether subdomains match, path, secure only, expiry, name and
    // value. The leading dot goes with the TRUE for subdomains, and an expiry of 0 marks a session
    // cookie.
    EXPECT_TRUE(file.contains(".www.site.org\tTRUE\t/\tFALSE\t0\ta\t1\n"));
    EXPECT_TRUE(file.contains("\tb\ttwo\n"));
    EXPECT_FALSE(file.contains("bad"));
    EXPECT_FALSE(file.contains("\tc\t")); // a tab inside a value would break the line
}

TEST(YtDlpCommand, InformationAndSizesAre64Bit)
{
    // The second format has no exact size, so its approximate one is used. The languages count
    // although their lists are empty.
    const auto result = ZQMediaSniffingResult::fromInfoJson(
        R"({"title": "T", "duration": 7200.5, "formats": [{"height": 2160, "ext": "webm", "filesize": 9000000000},
            {"height": 720, "ext": "mp4", "filesize_approx": 12345}], "subtitles": {"en": [], "de": []}})");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->mediaTitle, u"T"_s);
    EXPECT_EQ(result->duration, 7200);
    ASSERT_EQ(result->candidateMedias.size(), 2);
    EXPECT_EQ(result->candidateMedias[0].fileSize, 9000000000LL);
    EXPECT_EQ(result->candidateMedias[0].mediaFormat, ZQMediaSniffingResult::fourCCForExtension(u"webm"_s));
    EXPECT_EQ(result->candidateMedias[1].fileSize, 12345);
    // Sorted before comparing, since the keys of a JSON object have no order to rely on.
    QStringList codes = result->candidateSubtitles;
    codes.sort();
    EXPECT_EQ(codes, (QStringList {u"de"_s, u"en"_s}));
    // The trip through a variant must keep the size too: 9000000000 doesn't fit in 32 bits.
    const auto back = ZQMediaSniffingResult::fromVariant(result->toVariant());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->candidateMedias[0].fileSize, 9000000000LL);
    EXPECT_FALSE(ZQMediaSniffingResult::fromInfoJson("not json"));
    // Two hours at 2160 lines is far beyond 2 GiB.
    EXPECT_GT(QelFetchKit::filesizeofResolution(2160, 7200), qint64(1) << 32);
}

// A page's numbers are whatever its site wrote: one past the 64-bit range is kept at its largest
// value, and a negative one counts as unknown (converting such a double as it stands is undefined).
TEST(YtDlpCommand, NumbersBeyondRangeAreClamped)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    // 9223372036854775808 is 2^63, one more than a qint64 holds. Fractions are cut towards zero,
    // so 0.5 gives 0 and 42.9 gives 42.
    const struct
    {
        const char *number;
        qint64 count;
    } cases[] = {{"1e300", most}, {"9223372036854775808", most}, {"-1e300", 0}, {"-5", 0}, {"0.5", 0}, {"42.9", 42}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        // The number goes in as text, so the parser sees it just as a site would write it, in
        // three places: the duration, an exact size and an approximate size. The second format's
        // exact size of -1 counts as unknown, which makes the approximate one decide: with 42.9,
        // all three read 42.
        const QByteArray json = QByteArray(R"({"duration": )") + c.number + R"(, "formats": [{"filesize": )" + c.number
            + R"(}, {"filesize": -1, "filesize_approx": )" + c.number + "}]}";
        const auto result = ZQMediaSniffingResult::fromInfoJson(json);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->duration, c.count);
        ASSERT_EQ(result->candidateMedias.size(), 2);
        EXPECT_EQ(result->candidateMedias[0].fileSize, c.count);
        EXPECT_EQ(result->candidateMedias[1].fileSize, c.count);
    }
}
