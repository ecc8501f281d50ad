/*
 * Builds three fixed lists, of video codecs, audio codecs and containers, and answers lookups in
 * them by code. Helpers fill an entry from positional arguments; the list makers then adjust the
 * fields a helper does not take and append the entry. A public accessor builds its list on the
 * first call and keeps it, so the pointers the lookups return stay good while the program runs.
 * Numeric codes are turned into text first, which makes the text the one search key. Containers
 * refer to codecs only by that text, and may name some that have no codec entry.
 */
#include "CodecTable.h"

#include "FourCC.h"

#include <cmath>
#include <cstdlib>

namespace {

// The ".0" matters: 24000 / 1001 in whole numbers would give 23 instead of about 23.976.
const std::vector<double> kMpegRates {24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
// The rate lists ascend, and nearest() keeps the first of equals, so a tie goes to the lower rate:
// 46050 lies 1950 from both 44100 and 48000 and becomes 44100.
const std::vector<int> kAacRates {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000};
const std::vector<int> kMp3Rates {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
const std::vector<int> kMp2Rates {16000, 22050, 24000, 32000, 44100, 48000};
const std::vector<int> kAc3Rates {32000, 44100, 48000};
const std::vector<int> kOpusRates {8000, 12000, 16000, 24000, 48000};
const std::vector<int> kWmaRates {8000, 11025, 16000, 22050, 32000, 44100, 48000};

// Takes only what differs for every codec. Size limits, alignment, fixed sizes, frame rates, the
// hardware encoder and leastBitsPerPixel keep the defaults of VideoCodecSpec until the caller
// changes them. Passing 0, 0 as rates makes the argument builder write no bit rate for the codec.
VideoCodecSpec v(const char *fourCC, const char *name, QStringList encoders, int minRate, int maxRate)
{
    VideoCodecSpec s;
    s.fourCC = QString::fromLatin1(fourCC);
    s.displayName = QString::fromUtf8(name);
    s.encoders = std::move(encoders);
    s.pixelFormat = QStringLiteral("yuv420p");
    s.minBitrate = minRate;
    s.maxBitrate = maxRate;
    return s;
}

// The lists come by value and are moved into the entry, so shared ones such as kAacRates are
// copied for each codec. The bitrates list stays empty here; a codec with fixed steps gets it from
// the caller.
AudioCodecSpec a(const char *fourCC, const char *name, QStringList encoders, std::vector<int> rates,
                 std::vector<int> channels, int minRate, int maxRate, int defaultRate)
{
    AudioCodecSpec s;
    s.fourCC = QString::fromLatin1(fourCC);
    s.displayName = QString::fromUtf8(name);
    s.encoders = std::move(encoders);
    s.sampleRates = std::move(rates);
    s.channelCounts = std::move(channels);
    s.minBitrate = minRate;
    s.maxBitrate = maxRate;
    s.defaultBitrate = defaultRate;
    return s;
}

// push_back stores a copy, so an entry must be complete before it is appended; a later change to
// the local variable would not reach the table.
std::vector<VideoCodecSpec> makeVideo()
{
    std::vector<VideoCodecSpec> list;
    auto h264 = v("H264", "H.264", {QStringLiteral("libx264")}, 16000, 240000000);
    // As a worked figure, 1920x1080 at 30 frames is 62,208,000 pixels a second, so 0.03 puts the
    // floor at about 1.87 Mb/s, half of what the default 0.06 would give.
    h264.leastBitsPerPixel = 0.03;
    h264.vaapiEncoder = QStringLiteral("h264_vaapi");
    list.push_back(h264);
    auto hevc = v("HEVC", "H.265/HEVC", {QStringLiteral("libx265")}, 16000, 240000000);
    hevc.vaapiEncoder = QStringLiteral("hevc_vaapi");
    hevc.leastBitsPerPixel = 0.02;
    list.push_back(hevc);
    list.push_back(v("MP4V", "MPEG-4", {QStringLiteral("mpeg4")}, 16000, 60000000));
    // The second encoder is the fallback where libxvid is absent. In AVI the argument builder
    // writes the XVID tag by this entry's code, whichever of the two encoders runs.
    list.push_back(v("XVID", "Xvid", {QStringLiteral("libxvid"), QStringLiteral("mpeg4")}, 16000, 60000000));
    list.push_back(v("DIV3", "DivX 3", {QStringLiteral("msmpeg4")}, 16000, 30000000));
    list.push_back(v("WMV1", "WMV 7", {QStringLiteral("wmv1")}, 16000, 30000000));
    list.push_back(v("WMV2", "WMV 8", {QStringLiteral("wmv2")}, 16000, 30000000));
    auto flv = v("FLV1", "Sorenson H.263", {QStringLiteral("flv")}, 16000, 30000000);
    flv.maxWidth = 4094;
    flv.maxHeight = 4094;
    list.push_back(flv);
    auto h263 = v("H263", "H.263", {QStringLiteral("h263")}, 16000, 8000000);
    // The five standard H.263 picture formats, from sub-QCIF to 16CIF.
    h263.fixedSizes = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};
    list.push_back(h263);
    auto vp8 = v("VP80", "VP8", {QStringLiteral("libvpx")}, 16000, 100000000);
    vp8.vaapiEncoder = QStringLiteral("vp8_vaapi");
    vp8.leastBitsPerPixel = 0.04;
    list.push_back(vp8);
    auto vp9 = v("VP90", "VP9", {QStringLiteral("libvpx-vp9")}, 16000, 100000000);
    vp9.vaapiEncoder = QStringLiteral("vp9_vaapi");
    vp9.leastBitsPerPixel = 0.02;
    list.push_back(vp9);
    // The argument builder picks its speed and quality options by encoder name, with a branch for
    // each of these two, so a name added here needs a matching look there.
    auto av1 = v("AV01", "AV1", {QStringLiteral("libsvtav1"), QStringLiteral("libaom-av1")}, 16000, 100000000);
    av1.minWidth = 64;
    av1.minHeight = 64;
    av1.leastBitsPerPixel = 0.02;
    list.push_back(av1);
    auto mpeg1 = v("MPG1", "MPEG-1", {QStringLiteral("mpeg1video")}, 64000, 50000000);
    // An MPEG-1 or MPEG-2 sequence header stores the frame rate as an index into a fixed table,
    // not as a free number, hence the closed list.
    mpeg1.frameRates = kMpegRates;
    mpeg1.maxWidth = 4094;
    mpeg1.maxHeight = 4094;
    list.push_back(mpeg1);
    auto mpeg2 = v("MPG2", "MPEG-2", {QStringLiteral("mpeg2video")}, 64000, 80000000);
    mpeg2.frameRates = kMpegRates;
    mpeg2.maxWidth = 1920;
    mpeg2.maxHeight = 1152;
    list.push_back(mpeg2);
    // The pixel format left at yuv420p is not the last word: the argument builder's pixelFormatFor
    // chooses yuv411p for DVSD when the height is 480.
    auto dv = v("DVSD", "DV", {QStringLiteral("dvvideo")}, 0, 0);
    dv.fixedSizes = {{720, 480}, {720, 576}};
    dv.frameRates = {30000.0 / 1001, 25};
    list.push_back(dv);
    auto mjpeg = v("MJPG", "Motion JPEG", {QStringLiteral("mjpeg")}, 64000, 200000000);
    mjpeg.pixelFormat = QStringLiteral("yuvj420p");
    list.push_back(mjpeg);
    list.push_back(v("THEO", "Theora", {QStringLiteral("libtheora")}, 16000, 50000000));
    const struct
    {
        const char *fourCC;
        const char *name;
        // Passed on as the encoder's "-profile:v" number, so these values must follow the
        // numbering of prores_ks.
        int flavour;
    } prores[] = {{"apco", "Apple ProRes 422 Proxy", 0},
                  {"apcs", "Apple ProRes 422 LT", 1},
                  {"apcn", "Apple ProRes 422", 2},
                  {"apch", "Apple ProRes 422 HQ", 3},
                  {"ap4h", "Apple ProRes 4444", 4}};
    for (const auto &p : prores) {
        auto s = v(p.fourCC, p.name, {QStringLiteral("prores_ks")}, 0, 0);
        // Only the 4444 flavour carries full colour resolution and an alpha plane; the 422
        // flavours take 10-bit 4:2:2.
        s.pixelFormat = p.flavour == 4 ? QStringLiteral("yuva444p10le") : QStringLiteral("yuv422p10le");
        s.profileFlavour = p.flavour;
        list.push_back(s);
    }
    auto dnx = v("AVdn", "Avid DNxHD", {QStringLiteral("dnxhd")}, 0, 0);
    // The argument builder asks this encoder for the dnxhr_sq profile, which takes 8-bit 4:2:2;
    // changing one means changing the other.
    dnx.pixelFormat = QStringLiteral("yuv422p");
    dnx.minWidth = 256;
    dnx.minHeight = 120;
    list.push_back(dnx);
    // No encoder for it exists in FFmpeg; formats that name it report the codec as missing.
    list.push_back(v("icod", "Apple Intermediate Codec", {QStringLiteral("aic")}, 0, 0));
    return list;
}

std::vector<AudioCodecSpec> makeAudio()
{
    const std::vector<int> upTo8 {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<int> monoStereo {1, 2};
    std::vector<AudioCodecSpec> list;
    list.push_back(a("AAC", "AAC", {QStringLiteral("aac")}, kAacRates, upTo8, 16000, 768000, 128000));
    // Same encoder and limits as AAC, with a higher default rate. The display name is the same
    // too, so only the code tells the two apart.
    list.push_back(a("EAAC", "AAC", {QStringLiteral("aac")}, kAacRates, upTo8, 16000, 768000, 160000));
    list.push_back(a("MP3", "MP3", {QStringLiteral("libmp3lame")}, kMp3Rates, monoStereo, 8000, 320000, 128000));
    auto mp2 = a("MP2", "MP2", {QStringLiteral("mp2")}, kMp2Rates, monoStereo, 32000, 384000, 192000);
    // The first and last steps equal the limits passed above, 32000 and 384000; keep them in
    // agreement.
    mp2.bitrates
        = {32000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000, 384000};
    list.push_back(mp2);
    auto ac3 = a("AC3", "AC-3", {QStringLiteral("ac3")}, kAc3Rates, {1, 2, 3, 4, 5, 6}, 32000, 640000, 192000);
    ac3.bitrates = {32000,  40000,  48000,  56000,  64000,  80000,  96000,  112000, 128000, 160000,
                    192000, 224000, 256000, 320000, 384000, 448000, 512000, 576000, 640000};
    list.push_back(ac3);
    list.push_back(a("EAC3", "E-AC-3", {QStringLiteral("eac3")}, kAc3Rates, {1, 2, 3, 4, 5, 6}, 32000, 640000, 192000));
    list.push_back(a("FLAC", "FLAC", {QStringLiteral("flac")}, {}, upTo8, 0, 0, 0));
    list.push_back(a("ALAC", "Apple Lossless", {QStringLiteral("alac")}, {}, upTo8, 0, 0, 0));
    // The argument builder does not use this encoder name: it composes one from sample width and
    // container, for example pcm_s24be for 24-bit sound in MAIF.
    list.push_back(a("PCM", "PCM", {QStringLiteral("pcm_s16le")}, {}, upTo8, 0, 0, 0));
    // 44100 is not an Opus rate; nearest() takes it to 48000, which is 3900 away against 20100 for
    // 24000.
    list.push_back(a("OPUS", "Opus", {QStringLiteral("libopus")}, kOpusRates, upTo8, 6000, 510000, 128000));
    list.push_back(a("VORB", "Vorbis", {QStringLiteral("libvorbis")}, {}, upTo8, 48000, 500000, 128000));
    list.push_back(a("WMA1", "WMA 1", {QStringLiteral("wmav1")}, kWmaRates, monoStereo, 24000, 192000, 128000));
    list.push_back(a("WMA2", "WMA", {QStringLiteral("wmav2")}, kWmaRates, monoStereo, 24000, 192000, 128000));
    // Monkey's Audio: FFmpeg only decodes it.
    list.push_back(a("APE", "APE", {QStringLiteral("ape")}, {}, upTo8, 0, 0, 0));
    return list;
}

// Skipping empty parts makes "" an empty list rather than a list of one empty string.
// ContainerSpec::isAudioOnly() relies on that for containers given no video codecs.
QStringList codes(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

ContainerSpec c(const char *fourCC, const char *muxer, const char *ext, const char *video, const char *audio,
                const char *subtitles = "", bool faststart = false, bool multiTrack = false)
{
    ContainerSpec s;
    s.fourCC = QString::fromLatin1(fourCC);
    s.muxer = QString::fromLatin1(muxer);
    s.extension = QString::fromLatin1(ext);
    s.videoCodecs = codes(video);
    s.audioCodecs = codes(audio);
    // "copy" is a special value to the argument builder: such a container keeps picture subtitles
    // as well, while any other encoder name admits text subtitles only.
    s.textSubtitleEncoder = QString::fromLatin1(subtitles);
    // The argument builder also reads this flag as "keeps an edit list" when it decides whether
    // hidden leading pictures may be copied, so setting it for a container changes more than the
    // index position.
    s.canMoveIndexToFront = faststart;
    s.multipleAudioTracks = multiTrack;
    return s;
}

std::vector<ContainerSpec> makeContainers()
{
    // The lists also name codecs the prober reports that are only ever copied (WMV3, DTS...).
    const char *mp4Video = "H264 HEVC MP4V XVID AV01 VP90 MPG1 MPG2 MJPG";
    const char *mp4Audio = "AAC EAAC MP3 AC3 EAC3 ALAC OPUS";
    // Adjacent literals are glued together, so the space ending the first one is needed; without
    // it DVSD and MJPG would merge into one unknown code.
    const char *anyVideo = "H264 HEVC MP4V XVID DIV3 WMV1 WMV2 WMV3 WVC1 FLV1 H263 VP80 VP90 AV01 MPG1 MPG2 DVSD "
                           "MJPG THEO apco apcs apcn apch ap4h AVdn RV30 RV40";
    const char *anyAudio = "AAC EAAC MP3 MP2 MP1 AC3 EAC3 DTS FLAC ALAC PCM OPUS VORB WMA1 WMA2 TTA WV";
    std::vector<ContainerSpec> list;
    list.push_back(c("MMP4", "mp4", ".mp4", mp4Video, mp4Audio, "mov_text", true, true));
    list.push_back(c("MM4V", "mp4", ".m4v", "H264 HEVC MP4V", "AAC EAAC AC3 ALAC", "mov_text", true, true));
    list.push_back(c("MMOV", "mov", ".mov", "H264 HEVC MP4V MJPG MPG2 DVSD apco apcs apcn apch ap4h AVdn",
                     "AAC EAAC MP3 AC3 ALAC PCM", "mov_text", true, true));
    list.push_back(c("MMKV", "matroska", ".mkv", anyVideo, anyAudio, "copy", false, true));
    list.push_back(c("WEBM", "webm", ".webm", "VP80 VP90 AV01", "OPUS VORB", "webvtt", false, true));
    list.push_back(
        c("MAVI", "avi", ".avi", "MP4V XVID DIV3 H264 MJPG MPG1 MPG2 DVSD WMV1 WMV2", "MP3 MP2 AC3 PCM AAC"));
    list.push_back(c("MWMV", "asf", ".wmv", "WMV1 WMV2 WMV3 WVC1 DIV3 MP4V", "WMA1 WMA2 MP3", "", false, true));
    list.push_back(c("MFLV", "flv", ".flv", "FLV1 H264", "AAC MP3"));
    list.push_back(c("M3GP", "3gp", ".3gp", "H263 H264 MP4V", "AAC", "mov_text", true));
    list.push_back(c("M3G2", "3g2", ".3g2", "H263 H264 MP4V", "AAC", "mov_text", true));
    list.push_back(c("MMPG", "mpeg", ".mpg", "MPG1 MPG2", "MP2 MP3 AC3", "", false, true));
    list.push_back(c("MVOB", "vob", ".vob", "MPG2", "AC3 MP2", "", false, true));
    list.push_back(c("MPTS", "mpegts", ".ts", "H264 HEVC MPG2 MPG1", "AAC MP3 MP2 AC3 EAC3", "", false, true));
    list.push_back(c("MDV", "dv", ".dv", "DVSD", "PCM"));
    list.push_back(c("MMXF", "mxf", ".mxf", "MPG2 DVSD", "PCM"));
    // Shares its muxer with MOGG below; listing a video codec is what keeps this one from counting
    // as audio-only.
    list.push_back(c("MOGV", "ogg", ".ogv", "THEO", "VORB OPUS FLAC"));
    list.push_back(c("MMP3", "mp3", ".mp3", "", "MP3"));
    list.push_back(c("MWAV", "wav", ".wav", "", "PCM"));
    list.push_back(c("MAIF", "aiff", ".aiff", "", "PCM"));
    list.push_back(c("MFLC", "flac", ".flac", "", "FLAC"));
    list.push_back(c("MM4A", "ipod", ".m4a", "", "AAC EAAC ALAC", "", true));
    list.push_back(c("MAAC", "adts", ".aac", "", "AAC EAAC"));
    list.push_back(c("MAC3", "ac3", ".ac3", "", "AC3"));
    list.push_back(c("MOGG", "ogg", ".ogg", "", "VORB OPUS FLAC"));
    list.push_back(c("MOPU", "opus", ".opus", "", "OPUS"));
    list.push_back(c("MWMA", "asf", ".wma", "", "WMA1 WMA2"));
    list.push_back(c("MMKA", "matroska", ".mka", "", anyAudio, "", false, true));
    list.push_back(c("MMP2", "mp2", ".mp2", "", "MP2"));
    // With an empty muxer the container can be looked up, but the argument builder refuses to
    // write it.
    list.push_back(c("MAPE", "", ".ape", "", "APE"));
    return list;
}

// A linear, case-sensitive search returning a pointer into the list itself, or nullptr when
// nothing matches. The front() in the return type is never evaluated, so an empty list is fine.
template<typename List> auto findIn(const List &list, const QString &fourCC) -> decltype(&list.front())
{
    for (const auto &entry : list) {
        if (entry.fourCC == fourCC)
            return &entry;
    }
    return nullptr;
}

} // namespace

const std::vector<VideoCodecSpec> &CodecTable::videoCodecs()
{
    // A function-local static is initialised once, even when threads arrive together. The list is
    // const afterwards, so it never reallocates under the pointers that video() returns.
    static const std::vector<VideoCodecSpec> list = makeVideo();
    return list;
}

const std::vector<AudioCodecSpec> &CodecTable::audioCodecs()
{
    static const std::vector<AudioCodecSpec> list = makeAudio();
    return list;
}

const std::vector<ContainerSpec> &CodecTable::containers()
{
    static const std::vector<ContainerSpec> list = makeContainers();
    return list;
}

const VideoCodecSpec *CodecTable::video(const QString &fourCC)
{
    return findIn(videoCodecs(), fourCC);
}

const VideoCodecSpec *CodecTable::video(std::uint32_t fourCC)
{
    // Zero means no code and gives nullptr without a search; any other number goes through the
    // text overload, so both forms return the same entry.
    return fourCC ? video(FourCCToString(fourCC)) : nullptr;
}

const AudioCodecSpec *CodecTable::audio(const QString &fourCC)
{
    return findIn(audioCodecs(), fourCC);
}

const AudioCodecSpec *CodecTable::audio(std::uint32_t fourCC)
{
    return fourCC ? audio(FourCCToString(fourCC)) : nullptr;
}

const ContainerSpec *CodecTable::container(const QString &fourCC)
{
    return findIn(containers(), fourCC);
}

const ContainerSpec *CodecTable::container(std::uint32_t fourCC)
{
    return fourCC ? container(FourCCToString(fourCC)) : nullptr;
}

int CodecTable::nearest(const std::vector<int> &values, int value)
{
    if (values.empty())
        return value;
    int best = values.front();
    for (int candidate : values) {
        // Widening to 64 bits before subtracting keeps extreme values from overflowing int. The
        // strict comparison leaves the earlier entry in place on a tie.
        if (std::llabs(qint64(candidate) - value) < std::llabs(qint64(best) - value))
            best = candidate;
    }
    return best;
}

double CodecTable::nearest(const std::vector<double> &values, double value)
{
    if (values.empty())
        return value;
    double best = values.front();
    for (double candidate : values) {
        if (std::fabs(candidate - value) < std::fabs(best - value))
            best = candidate;
    }
    return best;
}

bool CodecTable::containerHoldsVideo(std::uint32_t container, std::uint32_t codec)
{
    // The parameter hides the member function of the same name, hence the qualified call. An
    // unknown or zero container gives nullptr and so the answer false.
    const auto *spec = CodecTable::container(container);
    return spec && spec->videoCodecs.contains(FourCCToString(codec));
}

bool CodecTable::containerHoldsAudio(std::uint32_t container, std::uint32_t codec)
{
    const auto *spec = CodecTable::container(container);
    // Only the container's own list counts, not whether an encoder entry exists: DTS in MMKV is
    // true although audio() finds no DTS, which is what lets such a track be copied.
    return spec && spec->audioCodecs.contains(FourCCToString(codec));
}
