#pragma once

#include <cstdint>

struct tagEncodeParamEx;
class IM_MediaItem;

// The parameter check: makes an encoding record fit what its encoders and its container take, in
// place, and says whether each half can be encoded on this machine.
//
// Corrections: sizes are rounded up to the codec's alignment and kept within its limits (or moved
// to the nearest size of a codec with fixed sizes, such as H.263 and DV); frame rates move to the
// nearest rate a codec with fixed rates takes (MPEG-1/2, DV) and stay within 1..240; bit rates stay
// within the codec's range (a missing one gets a default); sample rates and channel counts move to
// the nearest the codec and the container take. A zero size, frame rate, sample rate or channel
// count means "as the source" and is left for the conversion to fill in.
//
// A half is not usable when its codec is unknown, this machine's ffmpeg lacks every encoder for it,
// or the container cannot hold it. A disabled half is always usable.
class IM_CheckEncodeParam
{
public:
    static constexpr int VideoUsable = 0x1;
    static constexpr int AudioUsable = 0x100;

    static IM_CheckEncodeParam &defaultCheckEncodeParam();

    // Low byte non-zero: the video half is usable; 256 or more: the audio half is. Null gives 0.
    int checkInputParamforUserInputParamEX(tagEncodeParamEx *param) const;

    // The engine's own fitting without format rules: the fields whose bit is set in mask take the
    // source's values (see LosslessDecision::applySourceValues), then the record is checked.
    int autoAdjustEncodeParam(tagEncodeParamEx *param, const IM_MediaItem &source, std::uint32_t mask) const;
};
