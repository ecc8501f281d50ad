/*
 * Checks that an encode parameter record can be handled as raw bytes and that its automatic flags
 * work as a bit mask. The record tests zero a record, copy its video and audio halves with memcpy,
 * and pass one through a media item and that item's copy. The mask tests try the bare mask check
 * on a table, then set and clear bits in a record's EncAutoFlag.
 */
#include "IM_MediaItem.h"
#include "tagEncodeParamEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>

// The layout itself is fixed by static_asserts in the header; these tests cover the behaviour
// callers rely on when they copy records around.

TEST(EncodeParamRecord, ZeroInitialisedRecordIsZeroInEveryByte)
{
    // Over memory full of ones, so that a byte left out by the initialisation shows.
    alignas(tagEncodeParamEx) static unsigned char storage[sizeof(tagEncodeParamEx)];
    std::memset(storage, 0xff, sizeof storage);
    const auto *param = new (storage) tagEncodeParamEx {};
    // Reading as unsigned char covers padding too, which comparing members would miss: a padding
    // byte left at 0xff fails the check.
    const auto *bytes = reinterpret_cast<const unsigned char *>(param);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(tagEncodeParamEx), [](unsigned char b) { return b == 0; }));
}

TEST(EncodeParamRecord, HalvesCopyAsUnitsWithoutTouchingTheRest)
{
    tagEncodeParamEx source {};
    source.VideoParam.VideoWidth = 1280;
    source.VideoParam.VideoFramerate = 29.97;
    source.VideoParam.CodecParam.VRStereoLayout = 2;
    source.AudioParam.AudioSampleRate = 48000;
    source.AudioDisable = 1;

    tagEncodeParamEx target {};
    // The source holds 1 in AudioDisable and 0 in EncAutoFlag, so a half copy that spilled into
    // either would change the values set here.
    target.AudioDisable = 0;
    target.EncAutoFlag = 126;
    std::memcpy(&target.VideoParam, &source.VideoParam, kEncodeParamHalfSize);
    std::memcpy(&target.AudioParam, &source.AudioParam, kEncodeParamHalfSize);

    EXPECT_EQ(target.VideoParam.VideoWidth, 1280);
    EXPECT_DOUBLE_EQ(target.VideoParam.VideoFramerate, 29.97);
    EXPECT_EQ(target.VideoParam.CodecParam.VRStereoLayout, 2);
    EXPECT_EQ(target.AudioParam.AudioSampleRate, 48000);
    EXPECT_EQ(target.AudioDisable, 0);
    EXPECT_EQ(target.EncAutoFlag, 126u);
}

TEST(EncodeParamRecord, MediaItemStoresTheTypedRecord)
{
    IM_MediaItem item;
    tagEncodeParamEx param {};
    param.VideoParam.VideoBitrate = 2000000;
    param.EncAutoFlag = 112;
    item.setEncodeParam(&param);
    EXPECT_EQ(item.encodeParam()->VideoParam.VideoBitrate, 2000000);
    EXPECT_EQ(item.encodeParam()->EncAutoFlag, 112u);

    auto copy = item.copy();
    // If copy() shared the record, item would now read 1 instead of 2000000.
    copy->encodeParam()->VideoParam.VideoBitrate = 1;
    EXPECT_EQ(item.encodeParam()->VideoParam.VideoBitrate, 2000000) << "copies own their record";
}

TEST(EncodeParamMask, IsAutomaticOfMaskNeedsEveryBit)
{
    // 112 is 16 + 32 + 64 and covers AudioFields; 16 alone does not. A bit of 0 must give false,
    // though (mask & bit) == bit would hold for it.
    struct Case
    {
        std::uint32_t mask;
        std::uint32_t bit;
        bool expected;
    } cases[] = {
        {126, EncAutoBit::Resolution, true},  {126, EncAutoBit::AudioBitrate, true},
        {112, EncAutoBit::Resolution, false}, {112, EncAutoBit::AudioFields, true},
        {16, EncAutoBit::AudioFields, false}, {126, 0, false},
        {0, EncAutoBit::FrameRate, false},    {4, EncAutoBit::FrameRate, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsAutomaticOfMask(c.mask, c.bit), c.expected) << c.mask << " / " << c.bit;
}

TEST(EncodeParamMask, SetAndTestOnARecord)
{
    tagEncodeParamEx param {};
    SetAutomaticOfEncParam(&param, EncAutoBit::Resolution, true);
    SetAutomaticOfEncParam(&param, EncAutoBit::SampleRate, true);
    // Resolution is 2 and SampleRate 16, so the second call must add to the first: 2 | 16 = 18.
    // Clearing Resolution below must leave the 16.
    EXPECT_EQ(param.EncAutoFlag, 18u);
    EXPECT_TRUE(IsAutomaticOfEncParam(&param, EncAutoBit::Resolution));
    SetAutomaticOfEncParam(&param, EncAutoBit::Resolution, false);
    EXPECT_FALSE(IsAutomaticOfEncParam(&param, EncAutoBit::Resolution));
    EXPECT_TRUE(IsAutomaticOfEncParam(&param, EncAutoBit::SampleRate));

    // A null record is never automatic and setting on it is harmless.
    EXPECT_FALSE(IsAutomaticOfEncParam(nullptr, EncAutoBit::Resolution));
    SetAutomaticOfEncParam(nullptr, EncAutoBit::Resolution, true);
}
