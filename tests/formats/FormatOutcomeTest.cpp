#include "ConvertArgumentBuilder.h"
#include "FormatsTestMedia.h"
#include "FormatsTestSupport.h"
#include "FourCC.h"
#include "IM_MediaItemExtended.h"
#include "TrimSection.h"

#include <gtest/gtest.h>

// What each catalogue format gives for sources of several shapes, as the app fits it (the format's
// defaults, the copy decision and the parameter rules) and as the engine then encodes it: output
// size, frame rate, codec, bit rates, and the encoder options that matter to the devices.

using namespace FormatsTestSupport;

namespace {

enum Format {
    Mp4 = 47,
    HdMp4 = 49,
    Mp4At720 = 50,
    HevcMp4 = 52,
    Av1Mp4 = 54,
    Mkv = 57,
    HevcMkv = 60,
    WebM = 71,
    IPhone = 160,
    AndroidPhone = 172,
    AndroidTablet = 173,
};

Source source(int width, int height, double rate, qint64 videoKbps, const char *audioCodec, int channels,
              qint64 audioKbps)
{
    Source s;
    s.width = width;
    s.height = height;
    s.frameRate = rate;
    s.videoBitrate = videoKbps * 1000;
    s.audioCodec = QString::fromLatin1(audioCodec);
    s.channels = channels;
    s.audioBitrate = audioKbps * 1000;
    s.sampleRate = 48000;
    return s;
}

// The grainy camera file, a 60 fps surround recording, a film with AC-3 surround, a small web clip,
// a tiny old clip and a phone's portrait video.
const Source k1080p30 = source(1920, 1080, 30, 31000, "AAC", 2, 192);
const Source k1080p60Surround = source(1920, 1080, 60, 20000, "AAC", 6, 384);
const Source kFilmAc3 = source(1920, 1080, 23.976, 12000, "AC3", 6, 448);
const Source k360p = source(640, 360, 30, 1200, "AAC", 2, 128);
const Source k240p = source(320, 240, 30, 600, "AAC", 2, 96);
const Source k360pHevc = [] {
    Source s = k360p;
    s.videoCodec = QStringLiteral("HEVC");
    return s;
}();
const Source kPortrait = source(1080, 1920, 30, 16000, "AAC", 2, 192);
// A frugal HEVC stream: a still, clean picture needs next to no bits in HEVC, far more in H.264.
const Source k1080pHevcTrickle = [] {
    Source s = source(1920, 1080, 30, 35, "AAC", 2, 128);
    s.videoCodec = QStringLiteral("HEVC");
    return s;
}();
// Pictures stored with pixels that are not square: a 16:9 NTSC DVD title (MPEG-2, 720x480 shown
// 854x480), a 4:3 PAL one (720x576 shown 768x576) and an anamorphic MPEG-4 file.
Source anamorphic(int width, int height, int sarNum, int sarDen, double rate, const char *videoCodec)
{
    Source s = source(width, height, rate, 6000, "AC3", 2, 192);
    s.videoCodec = QString::fromLatin1(videoCodec);
    s.sarNum = sarNum;
    s.sarDen = sarDen;
    return s;
}
const Source kDvdWide = anamorphic(720, 480, 32, 27, 29.97, "MPG2");
const Source kDvdPal = anamorphic(720, 576, 16, 15, 25, "MPG2");
const Source kAnamorphicMpeg4 = anamorphic(720, 480, 32, 27, 25, "MP4V");

struct Outcome
{
    const char *what;
    Source source;
    int format;
    const char *videoCodec; // what the output's video is; "copy": the source stream as it is
    int width, height;
    double frameRate;
    int videoKbps; // the encoder's target (within 3 %); 0 for a copy
    const char *audioCodec; // "copy" likewise
    int channels;
    int audioKbps; // 0 for a copy
};

class FormatOutcome : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        FormatsTestMedia::installSourceCatalogue();
        FormatsTestMedia::installSourceRules();
    }

    // The item as the conversion list prepares it when the user picks the format.
    static IM_MediaItemPtr prepared(const Source &s, int formatId)
    {
        auto item = makeItemWithFormat(s, formatId);
        Extended::isMediaItemLossless(*item);
        return item;
    }

    static ConvertJob jobFor(const IM_MediaItem &item)
    {
        ConvertOptions o;
        o.tag = QStringLiteral("t");
        return ConvertArgumentBuilder::build(item, QStringLiteral("/out/x.mp4"), o);
    }
};

QString after(const QStringList &args, const QString &option)
{
    const auto i = args.indexOf(option);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

} // namespace

TEST_F(FormatOutcome, SizesRatesCodecsAndBitRatesPerSource)
{
    const Outcome table[] = {
        // Same-as-source formats copy what their container holds.
        {"H.264 into MP4 is a copy", k1080p30, Mp4, "copy", 1920, 1080, 30, 0, "copy", 2, 0},
        {"AC-3 film into MKV is a copy", kFilmAc3, Mkv, "copy", 1920, 1080, 23.976, 0, "copy", 6, 0},
        // A format named by its codec encodes that codec; the audio it names is copied when it matches.
        {"HEVC MP4 encodes HEVC", k1080p30, HevcMp4, "HEVC", 1920, 1080, 30, 7000, "copy", 2, 0},
        {"HEVC MKV encodes HEVC", k1080p30, HevcMkv, "HEVC", 1920, 1080, 30, 7000, "copy", 2, 0},
        {"AV1 MP4 encodes AV1", k1080p30, Av1Mp4, "AV01", 1920, 1080, 30, 6000, "copy", 2, 0},
        // The budget follows the frame rate: 60 fps gets about 1.5 times the 30 fps one.
        {"HEVC MP4 at 60 fps", k1080p60Surround, HevcMp4, "HEVC", 1920, 1080, 60, 10610, "copy", 6, 0},
        // Fixed-size presets fit the source inside their size and never enlarge it.
        {"HD MP4 from 1080p30", k1080p30, HdMp4, "H264", 1920, 1080, 30, 8000, "AAC", 2, 128},
        {"HD MP4 from 1080p60 5.1", k1080p60Surround, HdMp4, "H264", 1920, 1080, 60, 12130, "AAC", 6, 384},
        {"HD MP4 keeps the film's rate", kFilmAc3, HdMp4, "H264", 1920, 1080, 23.976, 6990, "AAC", 6, 384},
        // A source the preset's limits leave as it is goes through as it is.
        {"HD MP4 from 640x360", k360p, HdMp4, "copy", 640, 360, 30, 0, "copy", 2, 0},
        {"720p MP4 from 320x240", k240p, Mp4At720, "copy", 320, 240, 30, 0, "copy", 2, 0},
        // Encoded, it gets no more bits than the source carries.
        {"HD MP4 from 640x360 HEVC", k360pHevc, HdMp4, "H264", 640, 360, 30, 1200, "copy", 2, 0},
        {"HD MP4 from a portrait phone video", kPortrait, HdMp4, "H264", 1080, 1920, 30, 8000, "AAC", 2, 128},
        // Devices: their size, at most their frame rate.
        {"iPhone from 1080p30", k1080p30, IPhone, "H264", 1920, 1080, 30, 6000, "AAC", 2, 128},
        {"Android phone from 1080p60 5.1", k1080p60Surround, AndroidPhone, "H264", 1280, 720, 30, 4000, "AAC", 2, 128},
        {"Android phone from 640x360", k360p, AndroidPhone, "H264", 640, 360, 30, 1200, "copy", 2, 0},
        // WebM: VP9 within the VP9 rules, Opus.
        {"WebM from 1080p30", k1080p30, WebM, "VP90", 1920, 1080, 30, 8000, "OPUS", 2, 192},
        {"WebM from 640x360", k360p, WebM, "VP90", 640, 360, 30, 1200, "OPUS", 2, 128},
        // Another codec needs its own least rate for a picture: the source's rate is no cap below it
        // (0.03 bits per pixel and frame for H.264).
        {"Android Tablet from a trickle of HEVC", k1080pHevcTrickle, AndroidTablet, "H264", 1920, 1080, 30, 1866,
         "copy", 2, 0},
        // Pixels that are not square come out square at the picture's shown size (the rules keep
        // sides a multiple of 4: 852 for 854).
        {"16:9 DVD picture into MP4", kDvdWide, Mp4, "H264", 852, 480, 29.97, 5000, "copy", 2, 0},
        {"4:3 PAL DVD picture into MP4", kDvdPal, Mp4, "H264", 768, 576, 25, 6000, "copy", 2, 0},
        {"anamorphic MPEG-4 into HEVC MP4", kAnamorphicMpeg4, HevcMp4, "HEVC", 852, 480, 25, 3000, "AAC", 2, 192},
        {"16:9 DVD picture into an Android phone", kDvdWide, AndroidPhone, "H264", 854, 480, 29.97, 2177, "AAC", 2,
         128},
    };
    for (const Outcome &c : table) {
        SCOPED_TRACE(c.what);
        auto item = prepared(c.source, c.format);
        const MediaInfo &info = item->mediaInfo();
        const tagEncodeParamEx p = ConvertArgumentBuilder::effectiveParam(*item);
        const auto &v = p.VideoParam;
        const auto &a = p.AudioParam;

        EXPECT_EQ(info.videoCopied, QLatin1String(c.videoCodec) == QLatin1String("copy"));
        if (!info.videoCopied) {
            EXPECT_EQ(FourCCToString(v.VideoFourCC), QString::fromLatin1(c.videoCodec));
            EXPECT_NEAR(v.VideoBitrate / 1000.0, c.videoKbps, c.videoKbps * 0.03);
        }
        EXPECT_EQ(v.VideoWidth, c.width);
        EXPECT_EQ(v.VideoHeight, c.height);
        EXPECT_NEAR(v.VideoFramerate, c.frameRate, 0.01);

        EXPECT_EQ(info.audioCopied, QLatin1String(c.audioCodec) == QLatin1String("copy"));
        if (!info.audioCopied) {
            EXPECT_EQ(FourCCToString(a.AudioFourCC), QString::fromLatin1(c.audioCodec));
            EXPECT_EQ(a.AudioBitrate / 1000, c.audioKbps);
        }
        EXPECT_EQ(a.AudioChnanel, c.channels);

        const ConvertJob job = jobFor(*item);
        ASSERT_TRUE(job.isValid()) << job.error.toStdString();
        EXPECT_EQ(after(job.arguments, QStringLiteral("-c:v")) == QLatin1String("copy"), info.videoCopied);
    }
}

// What the devices play: the H.264 profile and level, a bounded peak rate, and the index first so the
// file plays while it arrives.
TEST_F(FormatOutcome, DeviceFormatsAskForWhatTheirDevicesPlay)
{
    const struct
    {
        int format;
        Source source;
        const char *profile;
        const char *level;
        int maxKbps;
    } devices[] = {
        {IPhone, k1080p30, "high", "4.2", 9000},
        {AndroidPhone, k1080p60Surround, "main", "3.1", 6000},
        // A smaller picture keeps the same ratio of peak to average.
        {AndroidPhone, k360p, "main", "3.1", 1800},
    };
    for (const auto &d : devices) {
        SCOPED_TRACE(d.format);
        auto item = prepared(d.source, d.format);
        const auto args = jobFor(*item).arguments;
        EXPECT_EQ(after(args, QStringLiteral("-profile:v")), QString::fromLatin1(d.profile));
        EXPECT_EQ(after(args, QStringLiteral("-level:v")), QString::fromLatin1(d.level));
        EXPECT_NEAR(after(args, QStringLiteral("-maxrate")).toDouble() / 1000, d.maxKbps, d.maxKbps * 0.03);
        EXPECT_EQ(after(args, QStringLiteral("-bufsize")).toLongLong(),
                  2 * after(args, QStringLiteral("-maxrate")).toLongLong());
        EXPECT_EQ(after(args, QStringLiteral("-movflags")), QStringLiteral("+faststart"));
    }
    // A plain format leaves the index where the muxer puts it unless asked.
    const auto plain = jobFor(*prepared(k1080p30, HdMp4)).arguments;
    EXPECT_FALSE(plain.contains(QStringLiteral("-movflags")));
    EXPECT_FALSE(plain.contains(QStringLiteral("-maxrate")));
}

// VP9 runs libvpx's one-pass "good" mode (its real-time mode is the least efficient per byte) with
// rows and tiles in parallel and no look-ahead; the tiles follow the picture width, at least 256
// pixels each.
TEST_F(FormatOutcome, WebMUsesVp9sParallelModes)
{
    const struct
    {
        Source source;
        const char *tiles;
    } cases[] = {{k1080p30, "2"}, {k360p, "1"}, {k240p, "0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source.width);
        const auto args = jobFor(*prepared(c.source, WebM)).arguments;
        EXPECT_EQ(after(args, QStringLiteral("-c:v")), QStringLiteral("libvpx-vp9"));
        EXPECT_EQ(after(args, QStringLiteral("-deadline")), QStringLiteral("good"));
        EXPECT_EQ(after(args, QStringLiteral("-cpu-used")), QStringLiteral("4"));
        EXPECT_EQ(after(args, QStringLiteral("-row-mt")), QStringLiteral("1"));
        EXPECT_EQ(after(args, QStringLiteral("-tile-columns")), QString::fromLatin1(c.tiles));
        EXPECT_EQ(after(args, QStringLiteral("-lag-in-frames")), QStringLiteral("0"));
    }
}

// The size a row shows before converting: the target bit rates over the part that is encoded (a
// copied stream at its own rate), so that what the screen promises is about what comes out.
TEST_F(FormatOutcome, SizeEstimatesFollowTheTargetRatesAndTheEncodedLength)
{
    Source wav;
    wav.video = false;
    wav.audioCodec = QStringLiteral("PCM");
    wav.sampleRate = 44100;
    wav.audioBitrate = 1411200;
    wav.length = 10;
    wav.path = QStringLiteral("/media/tone.wav");
    Source mp3 = wav;
    mp3.audioCodec = QStringLiteral("MP3");
    mp3.audioBitrate = 128000;
    mp3.path = QStringLiteral("/media/song.mp3");
    auto tenSeconds = [](Source s) {
        s.length = 10;
        return s;
    };

    struct Case
    {
        const char *what;
        IM_MediaItemPtr item;
        qint64 bytes;
    };
    auto wavToMp3 = prepared(wav, 69);
    wavToMp3->encodeParam()->AudioParam.AudioBitrate = 320000; // "320" chosen in the settings
    auto trimmed = prepared(tenSeconds(k360pHevc), WebM);
    trimmed->addTrimSection(TrimSection::create(2, 2));
    const Case cases[] = {
        {"WAV to MP3 at 320 kbit/s", wavToMp3, 400000},
        {"MP3 to WAV: 16-bit stereo samples", prepared(mp3, 136), 1764000},
        {"HEVC 640x360 to WebM: VP9 1200k and Opus 128k", prepared(tenSeconds(k360pHevc), WebM), 1660000},
        {"the same trimmed to 2 s", trimmed, 332000},
        {"H.264 into MP4 copies at the source's rates", prepared(tenSeconds(k1080p30), Mp4), 38990000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(double(Extended::estimatedSize(*c.item)), double(c.bytes), c.bytes * 0.03);
    }
}
