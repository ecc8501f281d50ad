#pragma once

#include "MediaInfo.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The encoding-parameter record: everything one conversion needs to know about its output. The app
// fills it from a format's defaults (FormatItem::getDefaultSettings), fits it to the source, stores
// whole copies of it (inside each media item's probe record, in the user defaults as data) and hands
// it to the conversion engine, which reads it through ConvertArgumentBuilder.
//
// The record is copied with a byte copy and stored as bytes, so its layout is fixed: 70576 bytes,
// natural alignment, little-endian, every padding spelled out as a field so that a record made with
// `tagEncodeParamEx p{}` is zero in every byte. Callers copy the video half and the audio half as
// units (6248 bytes each). Wide texts are UTF-32, written with StringToWChar (WideString.h), which
// refuses a text that does not fit.
//
// FourCC fields use the packing of FourCC.h ("H264" = 'H' | '2' << 8 | ...); see CodecTable for the
// codes this engine encodes and the container codes ("MMP4", "MMKV", ...).

// Codec-specific block of a half. For H.264 and HEVC `Profile` and `Level` are the numbers of the
// settings sheet (profile 0 automatic, 66 baseline, 77 main, 100 high; level 0 automatic, 30 .. 51);
// for ProRes `Profile` picks the flavour (0 422, 1 LT, 2 proxy, 3 HQ, 4 4444). The two words after
// them carry the VR request of a headset format: projection 0 or 360 and stereo layout 0 none,
// 1 left-right, 2 top-bottom.
struct EncodeParamEx
{
    std::int32_t Profile;
    std::int32_t Level;
    std::int32_t VRProjection;
    std::int32_t VRStereoLayout;
    std::uint8_t reserved[6104];
};

// The video half. Words 36, 40, 52, 56, 60 and 64 are the user's own choices, kept when another
// output format is applied; the others come from the format.
struct tagVideoParam
{
    std::uint32_t VideoFourCC; // encoder of the output video
    std::int32_t VideoWidth; // pixels
    std::int32_t VideoHeight;
    std::int32_t reserved0;
    double VideoFramerate; // frames per second
    std::int32_t VideoBitrate; // bits per second
    std::int32_t VideoRateMode; // non-zero: variable rate bounded by VideoRateBound
    std::int32_t VideoRateBound; // bits per second, the peak of a variable rate
    std::int32_t VideoEncodeSpeed; // kept; 0 engine default, 1 fast, 2 faster, 3 fastest, 4 slow
    std::int32_t VideoQuality; // kept; 0 rate control by bit rate, 1..63 constant quality (lower is better)
    std::int32_t VideoKeyInterval; // frames between key frames, 0 the encoder's choice
    std::int32_t reserved1;
    std::int32_t VideoThreads; // kept; encoder threads, 0 automatic
    std::int32_t reservedKept0; // kept
    std::int32_t reservedKept1; // kept
    std::int32_t VideoNoHardware; // kept; non-zero: never use a hardware encoder for this record
    std::int32_t reserved2[15];
    EncodeParamEx CodecParam;
};

// The audio half, the same size as the video half.
struct tagAudioParam
{
    std::uint32_t AudioFourCC; // encoder of the output audio
    std::int32_t AudioSampleRate; // Hz
    std::int32_t AudioChnanel; // channel count
    std::int32_t AudioBitrate; // bits per second
    std::int32_t AudioRateMode; // non-zero: variable rate bounded by AudioRateBound
    std::int32_t AudioRateBound; // bits per second
    std::int32_t AudioBitsPerSample; // PCM outputs: 16 or 24 (0 means 16)
    std::int32_t reserved0[25];
    EncodeParamEx CodecParam;
};

// Tags written into the output. Nothing is written unless `hasMetadata` is set.
struct tagMetaDataInfo
{
    std::int32_t hasMetadata;
    char32_t title[1024];
    char32_t artist[1024];
    char32_t albumArtist[1024];
    char32_t album[1024];
    char32_t composer[1024];
    char32_t genre[256];
    char32_t comment[4096];
    char32_t copyright[1024];
    // A picture file attached as the cover (a path rather than an image handle: the record is stored
    // and read back in later runs, where a handle would dangle).
    char32_t coverImagePath[1024];
    std::int32_t year;
    std::int32_t trackNumber;
    std::int32_t trackCount;
    std::int32_t discNumber;
    std::int32_t discCount;
    std::int32_t mediaKind;
    std::uint8_t reserved[11936];
};

struct tagEncodeParamEx
{
    tagVideoParam VideoParam;
    tagAudioParam AudioParam;
    std::int32_t VideoDisable; // non-zero: the output has no video
    std::int32_t AudioDisable; // non-zero: the output has no audio
    std::uint32_t FourCC; // container of the output
    tagMetaDataInfo MetaDataInfo;
    // The 2D-to-3D request: kept and passed on; applying it needs the 2D-to-3D library.
    std::uint8_t bUse2Vov3E;
    std::uint8_t reserved3D[3];
    std::int32_t type2Vov3E;
    std::int32_t offset2Vov3E;
    std::uint32_t EncAutoFlag; // the automatic-field mask, see EncAutoBit
    // Set by IM_CheckEncodeParam once it has checked (and corrected) the record.
    std::uint8_t bChecked;
    std::uint8_t reservedTail[7];
};

// Bits of EncAutoFlag: a field whose bit is set follows the source ("Smart Fit").
namespace EncAutoBit {
inline constexpr std::uint32_t Resolution = 2; // VideoWidth and VideoHeight
inline constexpr std::uint32_t FrameRate = 4; // VideoFramerate
inline constexpr std::uint32_t VideoBitrate = 8;
inline constexpr std::uint32_t SampleRate = 16;
inline constexpr std::uint32_t Channels = 32;
inline constexpr std::uint32_t AudioBitrate = 64;
inline constexpr std::uint32_t AllFields = 126; // the six bits above
inline constexpr std::uint32_t AudioFields = 112; // the three audio bits
} // namespace EncAutoBit

// True when every bit of `bit` is set in mask (a zero bit is never automatic).
bool IsAutomaticOfMask(std::uint32_t mask, std::uint32_t bit);
// The same test on a record's EncAutoFlag; false for a null record.
bool IsAutomaticOfEncParam(const tagEncodeParamEx *param, std::uint32_t bit);
// Sets or clears the bits in the record's EncAutoFlag; nothing for a null record.
void SetAutomaticOfEncParam(tagEncodeParamEx *param, std::uint32_t bit, bool automatic);

// The two halves as the callers copy them.
inline constexpr std::size_t kEncodeParamHalfSize = 6248;

#define VANTIQA_ENC_RECORD(type, size)                                                                                 \
    static_assert(std::is_standard_layout_v<type> && std::is_trivially_copyable_v<type>, #type " must stay POD");      \
    static_assert(sizeof(type) == (size), #type " has a fixed size")
#define VANTIQA_ENC_FIELD(type, field, offset)                                                                         \
    static_assert(offsetof(type, field) == (offset), #type "::" #field " has a fixed offset")

VANTIQA_ENC_RECORD(EncodeParamEx, 6120);
VANTIQA_ENC_RECORD(tagVideoParam, kEncodeParamHalfSize);
VANTIQA_ENC_RECORD(tagAudioParam, kEncodeParamHalfSize);
VANTIQA_ENC_RECORD(tagMetaDataInfo, 58044);
VANTIQA_ENC_RECORD(tagEncodeParamEx, 70576);

VANTIQA_ENC_FIELD(tagVideoParam, VideoFourCC, 0);
VANTIQA_ENC_FIELD(tagVideoParam, VideoWidth, 4);
VANTIQA_ENC_FIELD(tagVideoParam, VideoHeight, 8);
VANTIQA_ENC_FIELD(tagVideoParam, VideoFramerate, 16);
VANTIQA_ENC_FIELD(tagVideoParam, VideoBitrate, 24);
VANTIQA_ENC_FIELD(tagVideoParam, VideoRateMode, 28);
VANTIQA_ENC_FIELD(tagVideoParam, VideoRateBound, 32);
VANTIQA_ENC_FIELD(tagVideoParam, VideoEncodeSpeed, 36); // the word set to 1 before defaults are asked
VANTIQA_ENC_FIELD(tagVideoParam, VideoQuality, 40);
VANTIQA_ENC_FIELD(tagVideoParam, VideoThreads, 52);
VANTIQA_ENC_FIELD(tagVideoParam, reservedKept0, 56);
VANTIQA_ENC_FIELD(tagVideoParam, reservedKept1, 60);
VANTIQA_ENC_FIELD(tagVideoParam, VideoNoHardware, 64);
VANTIQA_ENC_FIELD(tagVideoParam, CodecParam, 128);
VANTIQA_ENC_FIELD(EncodeParamEx, Level, 4);
VANTIQA_ENC_FIELD(EncodeParamEx, VRProjection, 8);
VANTIQA_ENC_FIELD(EncodeParamEx, VRStereoLayout, 12);

VANTIQA_ENC_FIELD(tagEncodeParamEx, VideoParam, 0);
VANTIQA_ENC_FIELD(tagEncodeParamEx, AudioParam, 6248);
VANTIQA_ENC_FIELD(tagEncodeParamEx, AudioParam.AudioFourCC, 6248);
VANTIQA_ENC_FIELD(tagEncodeParamEx, AudioParam.AudioSampleRate, 6252);
VANTIQA_ENC_FIELD(tagEncodeParamEx, AudioParam.AudioChnanel, 6256);
VANTIQA_ENC_FIELD(tagEncodeParamEx, AudioParam.AudioBitrate, 6260);
VANTIQA_ENC_FIELD(tagEncodeParamEx, AudioParam.AudioRateMode, 6264); // reset by compression and apply-to-all
VANTIQA_ENC_FIELD(tagEncodeParamEx, AudioParam.AudioRateBound, 6268);
VANTIQA_ENC_FIELD(tagEncodeParamEx, VideoDisable, 12496);
VANTIQA_ENC_FIELD(tagEncodeParamEx, AudioDisable, 12500);
VANTIQA_ENC_FIELD(tagEncodeParamEx, FourCC, 12504);
VANTIQA_ENC_FIELD(tagEncodeParamEx, MetaDataInfo, 12508);
VANTIQA_ENC_FIELD(tagEncodeParamEx, bUse2Vov3E, 70552);
VANTIQA_ENC_FIELD(tagEncodeParamEx, type2Vov3E, 70556);
VANTIQA_ENC_FIELD(tagEncodeParamEx, offset2Vov3E, 70560);
VANTIQA_ENC_FIELD(tagEncodeParamEx, EncAutoFlag, 70564);
VANTIQA_ENC_FIELD(tagEncodeParamEx, bChecked, 70568);

// The media item stores the record as bytes of the probe record; both must agree.
static_assert(sizeof(tagEncodeParamEx) == MediaInfo::kEncodeParamSize);
static_assert(alignof(tagEncodeParamEx) <= MediaInfo::kEncodeParamAlign);

#undef VANTIQA_ENC_FIELD
#undef VANTIQA_ENC_RECORD
