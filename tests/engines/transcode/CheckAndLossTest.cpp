/*
 * Tests the three steps that settle how an item is encoded: the check that corrects a record, the
 * comparison that decides which streams can be copied, and the decision that joins the two with
 * the item's edits. The helpers build records from short codec names so that tables of cases stay
 * readable. Results carry video in the low byte and audio from 256 up, both in the check and in
 * the copy comparison. Tests that look up formats install the shared catalogue first and remove it
 * at the end.
 */
#include "EncFormatMgr.h"
#include "FourCC.h"
#include "IM_CheckEncodeParam.h"
#include "IM_ReadLossParams.h"
#include "LosslessDecision.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"
#include "tagEncodeParamEx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace TranscodeTestSupport;

namespace {

std::uint32_t fcc(const char *text)
{
    return StringToFourCC(QString::fromLatin1(text));
}

// A null video name makes an audio record: the codec stays 0 and VideoDisable is set. The audio
// name must not be null. Zeros in the numbers mean that the source's value is wanted.
tagEncodeParamEx record(const char *video, int w, int h, double fps, int vbr, const char *audio, int rate, int channels,
                        int abr, const char *container)
{
    tagEncodeParamEx p {};
    p.VideoParam.VideoFourCC = video ? fcc(video) : 0;
    p.VideoDisable = video ? 0 : 1;
    p.VideoParam.VideoWidth = w;
    p.VideoParam.VideoHeight = h;
    p.VideoParam.VideoFramerate = fps;
    p.VideoParam.VideoBitrate = vbr;
    p.AudioParam.AudioFourCC = fcc(audio);
    p.AudioParam.AudioSampleRate = rate;
    p.AudioParam.AudioChnanel = channels;
    p.AudioParam.AudioBitrate = abr;
    p.FourCC = fcc(container);
    return p;
}

// Corrects the record in place, so the caller's copy holds the new values afterwards.
int check(tagEncodeParamEx &p)
{
    return IM_CheckEncodeParam::defaultCheckEncodeParam().checkInputParamforUserInputParamEX(&p);
}

} // namespace

TEST(ParameterCheck, CorrectsWhatTheEncodersAndContainersTake)
{
    // The input is followed by the values expected after correction. For example, 1281x719 becomes
    // 1282x720, MP3 at 500000 comes down to 320000, and an H.264 record of 640x360 at 25 fps
    // without a bit rate gets 576000, a tenth of a bit for each of its 5760000 pixels a second.
    struct Case
    {
        const char *what;
        tagEncodeParamEx in;
        int w, h;
        // Compared with a tolerance, because the standard rates are fractions: 29.971 becomes
        // 30000/1001, about 29.97003.
        double fps;
        int vbr, rate, channels, abr;
    } cases[] = {
        {"odd H.264 size rounds up", record("H264", 1281, 719, 30, 2000000, "AAC", 44100, 2, 128000, "MMP4"), 1282, 720,
         30, 2000000, 44100, 2, 128000},
        {"H.263 takes the nearest fixed size", record("H263", 320, 240, 25, 300000, "AAC", 44100, 1, 64000, "M3GP"),
         352, 288, 25, 300000, 44100, 1, 64000},
        {"DV size follows its frame rate", record("DVSD", 640, 360, 25, 0, "PCM", 44100, 2, 0, "MDV"), 720, 576, 25, 0,
         48000, 2, 0},
        {"MPEG-2 snaps to a standard rate", record("MPG2", 720, 480, 29.971, 6000000, "MP2", 44100, 2, 192000, "MMPG"),
         720, 480, 30000.0 / 1001, 6000000, 44100, 2, 192000},
        {"MP3 keeps two channels and 48 kHz at most",
         record("H264", 640, 360, 25, 1000000, "MP3", 96000, 6, 500000, "MMKV"), 640, 360, 25, 1000000, 48000, 2,
         320000},
        {"Opus runs at 48 kHz", record("VP90", 640, 360, 25, 1000000, "OPUS", 44100, 2, 128000, "WEBM"), 640, 360, 25,
         1000000, 48000, 2, 128000},
        {"MP3 in FLV at 44.1 kHz", record("FLV1", 640, 360, 25, 800000, "MP3", 48000, 2, 128000, "MFLV"), 640, 360, 25,
         800000, 44100, 2, 128000},
        {"a missing bit rate gets one", record("H264", 640, 360, 25, 0, "AAC", 44100, 2, 0, "MMP4"), 640, 360, 25,
         576000, 44100, 2, 128000},
        {"zeros mean the source's and stay", record("H264", 0, 0, 0, 4000000, "AAC", 0, 0, 128000, "MMP4"), 0, 0, 0,
         4000000, 0, 0, 128000},
        {"MP2 takes its own bit rates", record("MPG2", 720, 576, 25, 6000000, "MP2", 44100, 2, 127000, "MMPG"), 720,
         576, 25, 6000000, 44100, 2, 128000},
        {"absurd rates are bounded", record("H264", 640, 360, 1000, 900000000, "AAC", 44100, 2, 128000, "MMP4"), 640,
         360, 240, 240000000, 44100, 2, 128000},
    };
    // Not const, as the check writes its corrections into the case itself.
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int result = check(c.in);
        // Each of these records can be made, if need be after correction, so both halves of the
        // result must be set.
        EXPECT_NE(result & 0xff, 0);
        EXPECT_GE(result, 256);
        EXPECT_EQ(c.in.VideoParam.VideoWidth, c.w);
        EXPECT_EQ(c.in.VideoParam.VideoHeight, c.h);
        EXPECT_NEAR(c.in.VideoParam.VideoFramerate, c.fps, 1e-6);
        EXPECT_EQ(c.in.VideoParam.VideoBitrate, c.vbr);
        EXPECT_EQ(c.in.AudioParam.AudioSampleRate, c.rate);
        EXPECT_EQ(c.in.AudioParam.AudioChnanel, c.channels);
        EXPECT_EQ(c.in.AudioParam.AudioBitrate, c.abr);
        EXPECT_EQ(c.in.bChecked, 1);
    }
}

TEST(ParameterCheck, SaysWhichHalfCannotBeMade)
{
    // The two halves are judged apart, so an unusable video codec does not spoil the answer for
    // audio. A record without video counts as good on the video side: APE fails for its sound
    // alone.
    struct Case
    {
        const char *what;
        tagEncodeParamEx in;
        bool video, audio;
    } cases[] = {
        {"unknown video codec", record("ZZZZ", 640, 360, 25, 1000000, "AAC", 44100, 2, 128000, "MMP4"), false, true},
        {"VP8 does not go into MP4", record("VP80", 640, 360, 25, 1000000, "AAC", 44100, 2, 128000, "MMP4"), false,
         true},
        {"no encoder for APE", record(nullptr, 0, 0, 0, 0, "APE", 44100, 2, 0, "MAPE"), true, false},
        {"Vorbis does not go into MP4", record("H264", 640, 360, 25, 1000000, "VORB", 44100, 2, 128000, "MMP4"), true,
         false},
        {"WMV3 copied into Matroska", record("WMV3", 640, 360, 25, 1000000, "DTS", 48000, 6, 768000, "MMKV"), true,
         true},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int result = check(c.in);
        EXPECT_EQ((result & 0xff) != 0, c.video);
        EXPECT_EQ(result >= 256, c.audio);
    }
    // A null record is answered with 0, the same as a record of which neither half can be made.
    EXPECT_EQ(IM_CheckEncodeParam::defaultCheckEncodeParam().checkInputParamforUserInputParamEX(nullptr), 0);
}

TEST(LossCheck, CopiesWhatTheTargetAcceptsAsItIs)
{
    installCatalogue();
    auto item = itemFor(clip()); // H.264 160x120 25 fps + AAC stereo 44.1 kHz
    ASSERT_TRUE(item);
    auto &reader = IM_ReadLossParams::defaultReadLossParams();
    // The codec lists stand for what the target format accepts. They stay the same for all the
    // rows below, so the WebM row gets its 0 from the container in its record, not from a
    // different list.
    const QStringList mkvVideo {QStringLiteral("H264"), QStringLiteral("HEVC")};
    const QStringList mkvAudio {QStringLiteral("AAC"), QStringLiteral("MP3")};

    // Everything automatic into Matroska: both streams are copied and the record takes their values.
    auto p = record("H264", 160, 120, 25, 0, "AAC", 44100, 2, 0, "MMKV");
    p.EncAutoFlag = EncAutoBit::AllFields;
    // 0x101 is 0x1 for a copied video stream plus 0x100 for a copied audio stream.
    EXPECT_EQ(reader.checkLossLessOutPutParams(&p, mkvAudio, mkvVideo, {}, *item, true), 0x101);
    EXPECT_EQ(p.VideoParam.VideoWidth, 160);
    // The bit rate went in as 0, so a positive value must have been taken from the source.
    EXPECT_GT(p.VideoParam.VideoBitrate, 0);

    // Each row departs from the clip in some respect. Another size leaves 0x100, with the sound
    // still copied, and another sample rate leaves 0x1. With autoMatch the source's codec may be
    // any in the list, so H.264 passes although HEVC was asked for; without it the record's own
    // codec has to match.
    struct Case
    {
        const char *what;
        tagEncodeParamEx p;
        bool autoMatch;
        int expected;
    } cases[] = {
        {"other size", record("H264", 320, 240, 25, 0, "AAC", 44100, 2, 0, "MMKV"), true, 0x100},
        {"other frame rate", record("H264", 160, 120, 30, 0, "AAC", 44100, 2, 0, "MMKV"), true, 0x100},
        {"other sample rate", record("H264", 160, 120, 25, 0, "AAC", 48000, 2, 0, "MMKV"), true, 0x1},
        {"HEVC asked, matching finds H.264 in the list", record("HEVC", 160, 120, 25, 0, "MP3", 44100, 2, 0, "MMKV"),
         true, 0x101},
        {"HEVC asked, no matching", record("HEVC", 160, 120, 25, 0, "MP3", 44100, 2, 0, "MMKV"), false, 0},
        {"WebM holds neither", record("VP90", 160, 120, 25, 0, "OPUS", 44100, 2, 0, "WEBM"), true, 0},
        {"a lower bit rate than the source", record("H264", 160, 120, 25, 1000, "AAC", 44100, 2, 1000, "MMKV"), true,
         0},
        {"video disabled", record(nullptr, 0, 0, 0, 0, "AAC", 44100, 2, 0, "MM4A"), true, 0x100},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reader.checkLossLessOutPutParams(&c.p, mkvAudio, mkvVideo, {}, *item, c.autoMatch), c.expected);
    }
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

TEST(LosslessDecision, RemuxCopiesBothStreams)
{
    installCatalogue();
    auto item = itemWithFormat(clip(), 57); // MKV, everything automatic
    ASSERT_TRUE(item);
    // The call also writes into the item: the copied flags and the source's values in its record,
    // which the next lines read.
    EXPECT_TRUE(LosslessDecision::isMediaItemLossless(*item, true));
    EXPECT_TRUE(item->mediaInfo().videoCopied);
    EXPECT_TRUE(item->mediaInfo().audioCopied);
    EXPECT_EQ(item->encodeParam()->VideoParam.VideoWidth, 160);

    // VR formats never copy the picture.
    auto vr = itemWithFormat(clip(), 0);
    // Sets every field to automatic, so that no fixed value in the VR record can be the reason for
    // the refusal.
    vr->encodeParam()->EncAutoFlag = EncAutoBit::AllFields;
    EXPECT_FALSE(LosslessDecision::isMediaItemLossless(*vr, true));
    EXPECT_FALSE(vr->mediaInfo().videoCopied);
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

TEST(LosslessDecision, EditsRuleOutACopy)
{
    installCatalogue();
    // One entry for each kind of edit that forces encoding. A trim section takes a start and a
    // length, so the first entry keeps 0 to 0.4 and 0.6 to 1.0 and drops the middle; two parts
    // cannot be copied as one stream.
    const std::function<void(IM_MediaItem &)> edits[] = {
        [](IM_MediaItem &i) {
            i.addTrimSection(TrimSection::create(0, 0.4));
            i.addTrimSection(TrimSection::create(0.6, 0.4));
        },
        [](IM_MediaItem &i) { i.addTrimSection(TrimSection::create(0.2, 0.5)); },
        [](IM_MediaItem &i) { i.effect().brightness = 10; },
        [](IM_MediaItem &i) { i.cropRect().right -= 16; },
        [](IM_MediaItem &i) { i.setEnableWatermark(true); },
        [](IM_MediaItem &i) { i.mediaInfo().editCounter = 1; },
        [](IM_MediaItem &i) { i.mediaInfo().rotation = 90; },
        [](IM_MediaItem &i) { i.encodeParam()->bUse2Vov3E = 1; },
    };
    int n = 0;
    for (const auto &edit : edits) {
        SCOPED_TRACE(n++);
        // A new item for each edit, since edits stay in the item and an earlier one would hide an
        // edit that has no effect.
        auto item = itemWithFormat(clip(), 57);
        // The untouched item has to pass first; otherwise the expectation after the edit would
        // prove nothing.
        ASSERT_FALSE(LosslessDecision::isAffectLossless(*item));
        edit(*item);
        EXPECT_TRUE(LosslessDecision::isAffectLossless(*item));
        EXPECT_FALSE(LosslessDecision::isMediaItemLossless(*item, true));
        EXPECT_FALSE(item->mediaInfo().videoCopied);
        EXPECT_FALSE(item->mediaInfo().audioCopied);
    }
    // One section over the whole item is no trim.
    auto whole = itemWithFormat(clip(), 57);
    // The edit test goes by the range a section covers and not by its presence. A section from 0
    // to the full length cuts nothing away.
    whole->addTrimSection(TrimSection::create(0, whole->length()));
    EXPECT_FALSE(LosslessDecision::isAffectLossless(*whole));
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

// One stream's codec never decides the other's: H.264 with AC-3 (an MKV film) goes into MP4, whose
// lists hold both, as it is, whether the record names AAC or AC-3 for the sound.
TEST(LosslessDecision, Mp4TakesH264WithAc3AsItIs)
{
    installCatalogue();
    for (const char *asked : {"AAC", "AC3"}) {
        SCOPED_TRACE(asked);
        auto item = itemWithFormat(ac3Clip(), 47);
        ASSERT_TRUE(item);
        // Alters what the record asks for while the source stays AC-3, so the first round has a
        // mismatch and the second has none.
        item->encodeParam()->AudioParam.AudioFourCC = fcc(asked);
        EXPECT_TRUE(LosslessDecision::isMediaItemLossless(*item, true));
        EXPECT_TRUE(item->mediaInfo().videoCopied);
        EXPECT_TRUE(item->mediaInfo().audioCopied);
        // A copied stream keeps its codec, so the record is rewritten to say AC3 even where AAC
        // was asked for. Later steps can then trust the record to describe the output.
        EXPECT_EQ(item->encodeParam()->AudioParam.AudioFourCC, fcc("AC3"));
    }
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

TEST(LosslessDecision, AppleTvWithSurroundSourceEncodesEaac)
{
    installCatalogue();
    auto item = itemWithFormat(surroundClip(), 163); // Apple TV
    ASSERT_TRUE(item);
    // The case rests on a source with six channels; with a stereo clip the expectations below
    // would test something else.
    ASSERT_EQ(item->mediaInfo().channels, 6);
    EXPECT_FALSE(LosslessDecision::isMediaItemLossless(*item, true));
    EXPECT_FALSE(item->mediaInfo().videoCopied);
    EXPECT_FALSE(item->mediaInfo().audioCopied);
    // The decision does more than refuse the copy: it also puts the codec to encode with into the
    // record.
    EXPECT_EQ(item->encodeParam()->AudioParam.AudioFourCC, 0x43414145u);
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

TEST(LosslessDecision, HooksReplaceTheFittingAndTheEditTest)
{
    installCatalogue();
    auto item = itemWithFormat(clip(), 47);
    QList<std::uint32_t> masks;
    LosslessDecision::Hooks hooks;
    // This hook reports an edit on a clean item, which alone has to turn the result to false.
    hooks.isAffectLossless = [](const IM_MediaItem &) { return true; };
    hooks.autoAdjust = [&](IM_MediaItem &, std::uint32_t mask) { masks << mask; };
    // Of the mask 0xff, which is 255, the fitting step receives 126, or 0x7e: the lowest and the
    // highest of the eight bits are taken out. The list also shows that the step is called exactly
    // once, even when a copy is already ruled out.
    item->encodeParam()->EncAutoFlag = 0xff;
    EXPECT_FALSE(LosslessDecision::isMediaItemLossless(*item, true, hooks));
    EXPECT_EQ(masks, (QList<std::uint32_t> {126}));
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

TEST(LosslessDecision, FrameRatesSnapToNtscValues)
{
    // Snapping works within a narrow window near each NTSC rate: 29.971 and 29.975 become
    // 29.97002997, while 29.969 and 29.98 stay as they are. The results are constants of eight
    // decimals and not 30000/1001 itself, which an exact comparison would tell apart.
    const struct
    {
        double in, out;
    } cases[] = {{23.975, 23.97602397}, {29.971, 29.97002997}, {29.975, 29.97002997}, {14.98, 14.98501498},
                 {59.95, 59.94005994},  {29.969, 29.969},      {29.98, 29.98},        {25.0, 25.0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(LosslessDecision::snapFrameRate(c.in), c.out) << c.in;
}

TEST(LosslessDecision, SourceValuesFollowTheMask)
{
    auto item = itemFor(clip());
    ASSERT_TRUE(item);
    tagEncodeParamEx p {};
    // The value 1 differs from the clip's real values, so a field that still holds 1 was left
    // alone and any other value came from the source.
    p.VideoParam.VideoWidth = 1;
    p.AudioParam.AudioBitrate = 1;
    p.AudioParam.AudioSampleRate = 1;
    item->setEncodeParam(&p);
    auto unchanged = LosslessDecision::encParamByHandledAutoMask(*item, 0);
    // With an empty mask the whole record is compared byte by byte, which also covers the fields
    // that this test does not name.
    EXPECT_EQ(std::memcmp(&unchanged, item->encodeParam(), sizeof p), 0);
    // One bit replaces one field: the bit rate comes from the source, while sample rate and width
    // keep their 1.
    auto audioRate = LosslessDecision::encParamByHandledAutoMask(*item, EncAutoBit::AudioBitrate);
    EXPECT_GT(audioRate.AudioParam.AudioBitrate, 1);
    EXPECT_EQ(audioRate.AudioParam.AudioSampleRate, 1);
    EXPECT_EQ(audioRate.VideoParam.VideoWidth, 1);
    auto all = LosslessDecision::encParamByHandledAutoMask(*item, EncAutoBit::AllFields);
    EXPECT_EQ(all.VideoParam.VideoWidth, 160);
    EXPECT_EQ(all.VideoParam.VideoHeight, 120);
    // The source's frame rate is a measured value, so a small deviation from 25 is accepted, while
    // sizes, sample rate and channels have to be exact.
    EXPECT_NEAR(all.VideoParam.VideoFramerate, 25, 0.01);
    EXPECT_EQ(all.AudioParam.AudioSampleRate, 44100);
    EXPECT_EQ(all.AudioParam.AudioChnanel, 2);
}
