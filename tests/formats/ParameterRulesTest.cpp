/*
 * Checks how encoder rule texts are read, selected and applied to an encode record. The tests
 * build up in layers: a text becomes a range, a wrapper answers a record's fields by key,
 * conditions over those keys select one entry of a rule list, and fitting writes the resulting
 * value back. Rule lists give bit rates in thousands while records hold bits per second, so a
 * rule's 2000 is expected as 2000000. Fitting changes the record in place, so the table-driven
 * tests build a fresh one per case.
 */
#include "ParameterRules.h"
#include "EncodeParamWrapper.h"
#include "FormatsTestSupport.h"
#include "FourCC.h"
#include "IntelligentParameterExtension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using FormatsTestSupport::zeroRecord;

namespace {

// Starts from zeroRecord and sets just the video fields, so everything else stays as that helper
// leaves it. The codec matters to the base-table fallback, which finds its entry through the H264
// key of the FourCCTable below.
tagEncodeParamEx videoRecord(int w, int h, double fps, int bitrate = 0)
{
    tagEncodeParamEx p = zeroRecord();
    p.VideoParam.VideoFourCC = StringToFourCC(QStringLiteral("H264"));
    p.VideoParam.VideoWidth = w;
    p.VideoParam.VideoHeight = h;
    p.VideoParam.VideoFramerate = fps;
    p.VideoParam.VideoBitrate = bitrate;
    return p;
}

} // namespace

TEST(ParameterRange, ReadsRangeTexts)
{
    struct Case
    {
        const char *text;
        bool ok;
        double min, max;
        // The flags belong to min and max after sorting. A brace makes its bound inclusive and a
        // parenthesis exclusive; a lone number is a closed range with two equal bounds.
        bool lower, upper;
    } cases[] = {
        {"{720,1080}", true, 720, 1080, true, true},
        {"(24,30)", true, 24, 30, false, false},
        {"48000", true, 48000, 48000, true, true},
        {"5", true, 5, 5, true, true},
        {"  {1,2}  ", true, 1, 2, true, true},
        {"{30,24)", true, 24, 30, false, true}, // swapped bounds take their flags along
        {"(2.5,7.25}", true, 2.5, 7.25, false, true},
        {"23.976", true, 23.976, 23.976, true, true},
        {"12a34", false, 0, 0, false, false},
        {"1, 2", false, 0, 0, false, false},
        {"1,2,3", false, 0, 0, false, false},
        {"-5", false, 0, 0, false, false},
        {"", false, 0, 0, false, false},
        {"{,}", false, 0, 0, false, false},
        {"{}", false, 0, 0, false, false},
    };
    for (const auto &c : cases) {
        // No accepted text above yields -1, so a bound that was not written shows up, and an
        // inclusive flag has to be set actively. For "{30,24)" the brace stood beside 30 and the
        // parenthesis beside 24, which gives min 24 exclusive and max 30 inclusive.
        ParameterRange range {-1, -1, false, false};
        EXPECT_EQ(IntelligentParameterExtension::parameterRange(QString::fromLatin1(c.text), &range), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(range.min, -1) << "a failed read leaves the range alone: " << c.text;
            continue;
        }
        EXPECT_DOUBLE_EQ(range.min, c.min) << c.text;
        EXPECT_DOUBLE_EQ(range.max, c.max) << c.text;
        EXPECT_EQ(range.lowerInclusive, c.lower) << c.text;
        EXPECT_EQ(range.upperInclusive, c.upper) << c.text;
    }
    // The text itself is readable, so the false result comes from the null target alone.
    EXPECT_FALSE(IntelligentParameterExtension::parameterRange(QStringLiteral("5"), nullptr));
}

TEST(EncodeParamWrapper, AnswersTheRecordFieldsAndZeroWithoutOne)
{
    EncodeParamWrapper empty;
    // Zero and no value are different answers. A known key without a record compares as 0 in a
    // condition, while an unknown key, such as "bitrate" below, makes the whole condition false in
    // RulePredicate.
    for (const char *key : {"width", "height", "framerate", "videobitrate", "samplerate", "channel", "audiobitrate"})
        EXPECT_EQ(empty.valueForKey(QString::fromLatin1(key)), 0.0) << key;
    EXPECT_FALSE(empty.valueForKey(QStringLiteral("bitrate")).has_value());

    tagEncodeParamEx p = videoRecord(1280, 720, 29.97, 1000000);
    p.AudioParam.AudioSampleRate = 44100;
    p.AudioParam.AudioChnanel = 2;
    p.AudioParam.AudioBitrate = 128000;
    const EncodeParamWrapper wrapper(&p);
    EXPECT_EQ(wrapper.width(), 1280u);
    EXPECT_EQ(wrapper.height(), 720u);
    EXPECT_DOUBLE_EQ(wrapper.framerate(), 29.97);
    EXPECT_EQ(wrapper.samplerate(), 44100u);
    EXPECT_EQ(wrapper.channel(), 2u);
    EXPECT_EQ(wrapper.audiobitrate(), 128000u);
    // Bit rates are bits per second: one megabit is 1000000.
    EXPECT_TRUE(RulePredicate::evaluate(QStringLiteral("videobitrate >= 1000000"), wrapper.lookup()));
    // Together with the check above this pins the looked-up value to exactly 1000000: a value in
    // thousands would fail the >= and a larger one would satisfy this >.
    EXPECT_FALSE(RulePredicate::evaluate(QStringLiteral("videobitrate > 1000000"), wrapper.lookup()));
}

TEST(FindRangeForKey, TakesTheFirstEntryWhoseConditionsAllHold)
{
    tagEncodeParamEx p = videoRecord(1920, 1080, 25);
    const EncodeParamWrapper wrapper(&p);
    // An entry is a list of conditions separated by semicolons, with the value as its last part.
    // Entries are tried in list order, so a general entry placed early hides the ones after it, as
    // in B.
    const QVariantMap rules {
        {QStringLiteral("A"),
         entries({"width > 1920;{1,2}", "width == 1920;height < 720;{3,4}", "height == 1080;{5,6}", "{7,8}"})},
        {QStringLiteral("B"), entries({"{9,10}", "width == 1920;{11,12}"})},
        {QStringLiteral("C"), entries({"width > 5000;1"})},
        {QStringLiteral("D"), entries({"broken ((;1", "2"})},
    };
    // At 1920x1080 the first entry fails because 1920 > 1920 is false. The second passes its width
    // test but fails height < 720, and one false condition is enough to drop it. The third holds,
    // so "{7,8}" is not reached.
    EXPECT_EQ(findRangeForKey(&wrapper, QStringLiteral("A"), &rules), QStringLiteral("{5,6}"));
    // An entry without conditions always matches.
    EXPECT_EQ(findRangeForKey(&wrapper, QStringLiteral("B"), &rules), QStringLiteral("{9,10}"));
    // The null string tells the caller that there is no value to apply. A missing key and null
    // arguments give the same answer below, so callers need one check for all of these cases.
    EXPECT_TRUE(findRangeForKey(&wrapper, QStringLiteral("C"), &rules).isNull());
    // A condition that does not parse is false: its entry is skipped.
    EXPECT_EQ(findRangeForKey(&wrapper, QStringLiteral("D"), &rules), QStringLiteral("2"));
    EXPECT_TRUE(findRangeForKey(&wrapper, QStringLiteral("missing"), &rules).isNull());
    EXPECT_TRUE(findRangeForKey(nullptr, QStringLiteral("A"), &rules).isNull());
    EXPECT_TRUE(findRangeForKey(&wrapper, QStringLiteral("A"), nullptr).isNull());
}

TEST(ParameterRules, FitsResolutionKeepingTheAspectRatio)
{
    ParameterRange w;
    ParameterRange h;
    // The cases below take both ranges as input, so a failed read ends the test here instead of
    // reporting misleading sizes.
    ASSERT_TRUE(IntelligentParameterExtension::parameterRange(QStringLiteral("{320,1280}"), &w));
    ASSERT_TRUE(IntelligentParameterExtension::parameterRange(QStringLiteral("{240,720}"), &h));
    struct Case
    {
        int w, h;
        std::optional<QSize> expected;
    } cases[] = {
        {1920, 1080, QSize(1280, 720)}, {1000, 1000, QSize(720, 720)}, {640, 480, QSize(640, 480)}, // inside: kept
        {1280, 720, QSize(1280, 720)}, // on the upper bounds: inside
        {1281, 720, QSize(1280, 719)}, // max + 1 is outside: the ratio is kept at the edge
        {160, 120, QSize(320, 240)},    {100, 1000, std::nullopt}, // no size of that shape fits
        {0, 1080, std::nullopt},        {1920, 0, std::nullopt},
    };
    // One scale serves both sides. 1920x1080 shrinks by 1280/1920 to 1280x720, and 160x120 doubles
    // to reach both minimums at 320x240. For 1281x720 the height becomes 720 * 1280 / 1281, about
    // 719.4, hence 719. 100x1000 would need a scale of at least 3.2 for its width and at most 0.72
    // for its height, so there is no answer.
    for (const auto &c : cases)
        EXPECT_EQ(ParameterRules::fitResolution(c.w, c.h, w, h), c.expected) << c.w << "x" << c.h;
}

TEST(ParameterRules, AlignsToFour)
{
    // The tie goes down: 1082 lies midway between 1080 and 1084 and becomes 1080. So remainders 1
    // and 2 are dropped and remainder 3 is rounded up, which also turns 3 into 4 rather than 0.
    const int cases[][2] = {{1080, 1080}, {1081, 1080}, {1082, 1080}, {1083, 1084}, {0, 0}, {3, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(ParameterRules::alignToFour(c[0]), c[1]) << c[0];
}

TEST(ParameterRules, FitsVideoFields)
{
    // A resolution rule is two ranges joined by an asterisk, width first.
    const QVariantMap video {
        {QStringLiteral("FrameRates"), entries({"{10,30}"})},
        {QStringLiteral("Resolutions"), entries({"{320,1280}*{240,720}"})},
        {QStringLiteral("BitRates"), entries({"{500,2000}"})},
    };
    const ParameterRules rules;
    struct Case
    {
        int w, h;
        double fps;
        int bitrate;
        int ew, eh;
        double efps;
        int ebitrate;
    } cases[] = {
        {1920, 1080, 60, 5000000, 1280, 720, 30, 2000000},
        {1000, 1000, 5, 300000, 720, 720, 10, 500000},
        {640, 360, 25, 1500000, 640, 360, 25, 1500000},
        {1082, 609, 25, 1500000, 1080, 608, 25, 1500000}, // alignment after fitting: 1082 -> 1080
        {1083, 611, 25, 1500000, 1084, 612, 25, 1500000}, // 1083 -> 1084
        {100, 1000, 25, 1500000, 100, 1000, 25, 1500000}, // nothing fits: kept (already aligned)
    };
    for (const auto &c : cases) {
        tagEncodeParamEx p = videoRecord(c.w, c.h, c.fps, c.bitrate);
        // In the first row 1920x1080 shrinks to 1280x720, 60 fps drops to 30 and 5000000 drops to
        // 2000 * 1000. In the second row 5 fps rises to 10 and 300000 rises to 500 * 1000, so both
        // ends of the ranges are exercised. Alignment runs even when the size is already inside
        // the ranges, as 1082x609 becoming 1080x608 shows.
        rules.fit(p, EncAutoBit::AllFields, video, std::nullopt);
        EXPECT_EQ(p.VideoParam.VideoWidth, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(p.VideoParam.VideoHeight, c.eh) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(p.VideoParam.VideoFramerate, c.efps) << c.w << "x" << c.h;
        EXPECT_EQ(p.VideoParam.VideoBitrate, c.ebitrate) << c.w << "x" << c.h;
    }

    // Only the fields of the mask are touched.
    tagEncodeParamEx p = videoRecord(1920, 1080, 60, 5000000);
    // Width, bit rate and frame rate all break their rules here, so the untouched width and bit
    // rate show that the mask held them back and not the bounds.
    rules.fit(p, EncAutoBit::FrameRate, video, std::nullopt);
    EXPECT_EQ(p.VideoParam.VideoWidth, 1920);
    EXPECT_EQ(p.VideoParam.VideoBitrate, 5000000);
    EXPECT_DOUBLE_EQ(p.VideoParam.VideoFramerate, 30);

    // A frame rate of 0 ("as the source") has nothing to bound; a size of 0 has no ratio to keep.
    p = videoRecord(0, 0, 0, 0);
    // Bounding the zero rate would raise it to 10, the lower end of the range, and turn "as the
    // source" into a fixed rate.
    rules.fit(p, EncAutoBit::FrameRate | EncAutoBit::Resolution, video, std::nullopt);
    EXPECT_EQ(p.VideoParam.VideoWidth, 0);
    EXPECT_EQ(p.VideoParam.VideoHeight, 0);
    EXPECT_EQ(p.VideoParam.VideoFramerate, 0);
}

TEST(ParameterRules, ConditionsSeeTheValuesOfEarlierSteps)
{
    // The bit rate depends on the fitted height, not the source's.
    const QVariantMap video {
        {QStringLiteral("Resolutions"), entries({"{16,1280}*{16,720}"})},
        {QStringLiteral("BitRates"), entries({"height > 720;9000", "height > 480;{3000,4000}", "{100,200}"})},
    };
    tagEncodeParamEx p = videoRecord(1920, 1080, 25, 8000000);
    // The size must be fitted before the bit-rate rule is chosen. 1920x1080 becomes 1280x720, so
    // height > 720 is false and height > 480 selects {3000,4000}, which lowers 8000000 to 4000000.
    // With the source's height of 1080 the first entry would win and give 9000000.
    ParameterRules().fit(p, EncAutoBit::Resolution | EncAutoBit::VideoBitrate, video, std::nullopt);
    EXPECT_EQ(p.VideoParam.VideoHeight, 720);
    EXPECT_EQ(p.VideoParam.VideoBitrate, 4000000);
}

TEST(ParameterRules, VideoBitrateFromBaseRuleAndBaseTable)
{
    // A base rule scales by pixel rate.
    tagEncodeParamEx p = videoRecord(640, 360, 30, 7);
    // 640*360*30 is a quarter of 1280*720*30, so the result is 2000 * 1000 / 4 = 500000. The
    // starting 7 plays no part in it, which shows that the rate is computed from the base and not
    // merely bounded.
    ParameterRules().fit(p, EncAutoBit::VideoBitrate,
                         QVariantMap {{QStringLiteral("BitRates"), entries({"2000 of 1280*720*30"})}}, std::nullopt);
    EXPECT_EQ(p.VideoParam.VideoBitrate, 500000);

    // Without a video bit-rate rule the nearest entry of the codec's base table is scaled.
    const QVariantMap table {
        {QStringLiteral("FourCCTable"), QVariantMap {{QStringLiteral("H264"), QStringLiteral("avc")}}},
        {QStringLiteral("ResolutionTable"),
         QVariantMap {{QStringLiteral("avc"), entries({"1280*720*30;2000"})},
                      {QStringLiteral("two"), entries({"bad", "1920*1080*30;8000", "640*480*30;1000", "1*2;3"})}}},
    };
    // The lookup takes two steps: the codec's name gives a table key, here avc, and that key gives
    // a list of entries written as width*height*rate;bit rate. The quarter pixel rate then scales
    // 2000 to 500000 again.
    const ParameterRules rules(QVariantMap {{QStringLiteral("BitrateControlTable"), table}});
    p = videoRecord(640, 360, 30, 7);
    rules.fit(p, EncAutoBit::VideoBitrate, QVariantMap(), std::nullopt);
    EXPECT_EQ(p.VideoParam.VideoBitrate, 500000);

    // The nearest of several entries; unusable entries are skipped.
    QVariantMap twoTable = table;
    // QVariantMap copies on write, so this change leaves table, and the rules object built from
    // it, as they were. That object is used again below.
    twoTable[QStringLiteral("FourCCTable")] = QVariantMap {{QStringLiteral("H264"), QStringLiteral("two")}};
    const ParameterRules two(QVariantMap {{QStringLiteral("BitrateControlTable"), twoTable}});
    p = videoRecord(640, 480, 30, 7);
    two.fit(p, EncAutoBit::VideoBitrate, QVariantMap(), std::nullopt);
    // 640*480*30 matches an entry exactly and gives 1000 * 1000. Scaling from the 1920*1080*30
    // entry would give about 1185185, so the number shows which base was taken.
    EXPECT_EQ(p.VideoParam.VideoBitrate, 1000000);

    // A codec without a table entry keeps its bit rate.
    p = videoRecord(640, 360, 30, 7);
    p.VideoParam.VideoFourCC = StringToFourCC(QStringLiteral("VP90"));
    rules.fit(p, EncAutoBit::VideoBitrate, QVariantMap(), std::nullopt);
    EXPECT_EQ(p.VideoParam.VideoBitrate, 7);
}

TEST(ParameterRules, BaseRulesThatWouldDivideByZeroChangeNothing)
{
    // A base rule needs a readable number, the word "of" and three non-zero factors, whose product
    // is the divisor when the rate is scaled.
    const char *rules[] = {"2000 of 0*720*30", "2000 of 1280*0*30",  "2000 of 1280*720*0",
                           "2000 of 1280*720", "abc of 1280*720*30", "2000",
                           "2000 of"};
    for (const char *rule : rules) {
        tagEncodeParamEx p = videoRecord(640, 360, 30, 1234);
        ParameterRules().fit(p, EncAutoBit::VideoBitrate, QVariantMap {{QStringLiteral("BitRates"), entries({rule})}},
                             std::nullopt);
        // "2000" alone is a single-value range, the rest are unusable base rules.
        EXPECT_EQ(p.VideoParam.VideoBitrate, QLatin1String(rule) == QLatin1String("2000") ? 2000000 : 1234) << rule;
    }
    // Direct calls: a huge result is bounded instead of overflowing.
    tagEncodeParamEx p = videoRecord(8192, 8192, 240, 0);
    // The pixel rate is 62914560 times the base, so the exact result would be about 6.3e15 bits
    // per second, far beyond a 32-bit field. It has to be limited before it is converted to an
    // integer.
    adjustVideoBitrateForBaseRule(&p, QStringLiteral("16*16*1"), QStringLiteral("100000"));
    EXPECT_EQ(p.VideoParam.VideoBitrate, std::numeric_limits<std::int32_t>::max());
    // There is no result to compare; the call just has to return when given no record.
    adjustVideoBitrateForBaseRule(nullptr, QStringLiteral("16*16*1"), QStringLiteral("1"));
}

TEST(ParameterRules, FitsAudioFields)
{
    struct Case
    {
        const char *sampleRates;
        const char *channels;
        const char *bitrates;
        int rate, channelCount, bitrate;
    } cases[] = {
        {"48000", "2", "128", 48000, 2, 128000},
        {"{44100,48000}", "{1,2}", "{96,128}", 44100, 1, 96000}, // ranges: their minimum, with a warning
        {"44100", "4", "192", 44100, 2, 192000}, // 4 channels are not offered: 2
        {"22050", "6", "384", 22050, 6, 384000},
        {"abc", "x", "", 11111, 3, 22222}, // unreadable rules keep the values
    };
    for (const auto &c : cases) {
        const QVariantMap audio {
            {QStringLiteral("SampleRates"), entries({c.sampleRates})},
            {QStringLiteral("Channels"), entries({c.channels})},
            {QStringLiteral("BitRates"), entries({c.bitrates})},
        };
        tagEncodeParamEx p = zeroRecord();
        // None of these starting values equals a value the rules give, so a field that was kept
        // cannot be mistaken for one that was written.
        p.AudioParam.AudioSampleRate = 11111;
        p.AudioParam.AudioChnanel = 3;
        p.AudioParam.AudioBitrate = 22222;
        ParameterRules().fit(p, EncAutoBit::AudioFields, std::nullopt, audio);
        EXPECT_EQ(p.AudioParam.AudioSampleRate, c.rate) << c.sampleRates;
        EXPECT_EQ(p.AudioParam.AudioChnanel, c.channelCount) << c.channels;
        EXPECT_EQ(p.AudioParam.AudioBitrate, c.bitrate) << c.bitrates;
    }
}

TEST(ParameterRules, LooksUpRuleSetsByFormatKey)
{
    // Rules are reached in two steps: the format key names a set, and the set holds the Video and
    // Audio parts. Several formats can therefore share one set.
    const QVariantMap dict {
        {QStringLiteral("RuleKeyOfFileFormat"),
         QVariantMap {{QStringLiteral("MP4"), QStringLiteral("web")},
                      {QStringLiteral("Empty"), QStringLiteral("none")}}},
        {QStringLiteral("Rules"),
         QVariantMap {{QStringLiteral("web"),
                       QVariantMap {{QStringLiteral("Video"),
                                     QVariantMap {{QStringLiteral("FrameRates"), entries({"{10,30}"})}}}}},
                      {QStringLiteral("none"), QVariantMap()}}},
    };
    const ParameterRules rules(dict);
    tagEncodeParamEx p = videoRecord(640, 360, 60);
    EXPECT_EQ(rules.fit(p, EncAutoBit::AllFields, QStringLiteral("MP4")), ParameterRules::Outcome::Fitted);
    EXPECT_DOUBLE_EQ(p.VideoParam.VideoFramerate, 30);
    // The outcomes tell two failures apart. AVI and the empty key lead to no set at all, while
    // "Empty" names the set "none", which exists but holds no rules.
    EXPECT_EQ(rules.fit(p, EncAutoBit::AllFields, QStringLiteral("AVI")), ParameterRules::Outcome::NoRuleSet);
    EXPECT_EQ(rules.fit(p, EncAutoBit::AllFields, QStringLiteral("Empty")), ParameterRules::Outcome::NoRules);
    EXPECT_EQ(rules.fit(p, EncAutoBit::AllFields, QString()), ParameterRules::Outcome::NoRuleSet);
}
