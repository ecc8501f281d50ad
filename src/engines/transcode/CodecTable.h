#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// What the engine knows about the codecs and containers it writes: which FFmpeg encoder makes a
// FourCC, the sizes, frame rates, sample rates, channel counts and bit rates that codec takes, and
// which codecs each container can hold (for encoding and for a stream copy). The parameter checks,
// the stream-copy decision, the format catalogue and the argument builder all read this one table.
//
// Codes are FourCC texts (FourCC.h): video "H264", "HEVC", "MP4V", "XVID", "DIV3", "WMV1", "WMV2",
// "FLV1", "H263", "VP80", "VP90", "AV01", "MPG1", "MPG2", "DVSD", "MJPG", "THEO", the ProRes
// flavours "apco", "apcs", "apcn", "apch", "ap4h", "AVdn" (DNxHR) and "icod" (not encodable here);
// audio "AAC", "EAAC" (AAC made from a surround source), "MP3", "MP2", "AC3", "EAC3", "FLAC", "ALAC",
// "PCM", "OPUS", "VORB", "WMA1", "WMA2", "APE" (not encodable here). Containers start with "M":
// "MMP4", "MM4V", "MMOV", "MMKV", "WEBM", "MAVI", "MWMV", "MFLV", "M3GP", "M3G2", "MMPG", "MVOB",
// "MPTS", "MDV", "MMXF", "MOGV" and the audio-only "MMP3", "MWAV", "MAIF", "MFLC", "MM4A", "MAAC",
// "MAC3", "MOGG", "MOPU", "MWMA", "MMKA", "MMP2", "MAPE".
struct VideoCodecSpec
{
    QString fourCC;
    QString displayName;
    QStringList encoders; // FFmpeg encoders in order of preference
    QString vaapiEncoder; // hardware encoder, empty when none
    QString pixelFormat; // pixel format handed to the encoder
    int sizeAlign = 2; // width and height are multiples of this
    int minWidth = 16, minHeight = 16;
    int maxWidth = 8192, maxHeight = 8192;
    std::vector<std::pair<int, int>> fixedSizes; // the only sizes the codec takes (empty: any)
    std::vector<double> frameRates; // the only frame rates the codec takes (empty: any)
    int minBitrate = 0, maxBitrate = 0; // bits per second; 0/0: the codec is not rate-controlled
    int profileFlavour = -1; // ProRes: the profile the FourCC stands for
    // The fewest bits per pixel and frame at which the encoder still keeps a usable picture: below it
    // the rate control drops whole frames and the rest falls apart into blocks. Newer codecs need
    // fewer bits for the same picture.
    double leastBitsPerPixel = 0.06;
};

struct AudioCodecSpec
{
    QString fourCC;
    QString displayName;
    QStringList encoders;
    std::vector<int> sampleRates; // the only rates the codec takes (empty: 8000 .. 192000)
    std::vector<int> channelCounts; // the only channel counts it takes
    int minBitrate = 0, maxBitrate = 0; // bits per second; 0/0: not rate-controlled (lossless, PCM)
    int defaultBitrate = 0;
    std::vector<int> bitrates; // the only bit rates the codec takes (empty: any in the range)
};

struct ContainerSpec
{
    QString fourCC;
    QString muxer; // FFmpeg muxer name
    QString extension; // with the leading "."
    QStringList videoCodecs; // codecs it can hold (encoded here or copied)
    QStringList audioCodecs;
    QString textSubtitleEncoder; // encoder for kept text subtitles, empty: subtitles are dropped
    bool canMoveIndexToFront = false; // "+faststart" applies
    bool multipleAudioTracks = false;
    bool isAudioOnly() const { return videoCodecs.isEmpty(); }
};

class CodecTable
{
public:
    static const VideoCodecSpec *video(std::uint32_t fourCC);
    static const VideoCodecSpec *video(const QString &fourCC);
    static const AudioCodecSpec *audio(std::uint32_t fourCC);
    static const AudioCodecSpec *audio(const QString &fourCC);
    static const ContainerSpec *container(std::uint32_t fourCC);
    static const ContainerSpec *container(const QString &fourCC);
    static const std::vector<VideoCodecSpec> &videoCodecs();
    static const std::vector<AudioCodecSpec> &audioCodecs();
    static const std::vector<ContainerSpec> &containers();

    // The nearest entry of a list (the first of equals); the value itself for an empty list.
    static int nearest(const std::vector<int> &values, int value);
    static double nearest(const std::vector<double> &values, double value);

    // True when the container can hold a stream of that codec.
    static bool containerHoldsVideo(std::uint32_t container, std::uint32_t codec);
    static bool containerHoldsAudio(std::uint32_t container, std::uint32_t codec);
};
