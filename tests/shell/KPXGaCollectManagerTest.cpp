// The catalogue's words: value classes at their bounds and the codes it knows.

#include "KPXGaCollectManager.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Compares the label functions of KPXGaCollectManager with their exact results, spelling included,
// because these strings are what gets reported. The functions are static and need neither a sink
// nor a manager. A table of function pointers lets one loop cover three of them, with values on
// both sides of a bound, and a value equal to a bound belongs to the class above it.
TEST(KPXGaCollectManager, ValueClassesChangeExactlyAtTheirBounds)
{
    const struct
    {
        QString (*label)(qint64);
        // Recording time is in milliseconds, so 5000 is the 5 in "5_10". Bitrates count K as 1000
        // and KK as a million: 64000 starts the class from 64K.
        qint64 value;
        QString expected;
    } cases[] = {
        {KPXGaCollectManager::recordTimeLabel, 0, u"TimeSecondLess5"_s},
        {KPXGaCollectManager::recordTimeLabel, 4999, u"TimeSecondLess5"_s},
        {KPXGaCollectManager::recordTimeLabel, 5000, u"TimeSecondLess5_10"_s},
        {KPXGaCollectManager::recordTimeLabel, 239999, u"TimeSecondLess180_240"_s},
        {KPXGaCollectManager::recordTimeLabel, 240000, u"TimeSecondGreater240"_s},
        {KPXGaCollectManager::audioBitrateLabel, 63999, u"audiobitrate_less64K"_s},
        {KPXGaCollectManager::audioBitrateLabel, 64000, u"audioInter_less64_96K"_s},
        {KPXGaCollectManager::audioBitrateLabel, 255999, u"audioInter_less192_256K"_s},
        {KPXGaCollectManager::audioBitrateLabel, 256000, u"audioInter_greater256K"_s},
        {KPXGaCollectManager::videoBitrateLabel, 2999999, u"videobitrate_less3KK"_s},
        {KPXGaCollectManager::videoBitrateLabel, 3000000, u"videobitrate_less3_5KK"_s},
        {KPXGaCollectManager::videoBitrateLabel, 19999999, u"videobitrate_less12_20KK"_s},
        {KPXGaCollectManager::videoBitrateLabel, 20000000, u"videobitrate_greater20KK"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.label(c.value), c.expected) << c.value;
}

TEST(KPXGaCollectManager, CompressPercentAndToolCodes)
{
    // The printed ranges do not match the real bounds: 20 already gives "21~30", and 109 is the
    // last value of "101~110", since 110 has no label at all.
    EXPECT_EQ(KPXGaCollectManager::compressPercentLabel(0), u"0~20"_s);
    EXPECT_EQ(KPXGaCollectManager::compressPercentLabel(19), u"0~20"_s);
    EXPECT_EQ(KPXGaCollectManager::compressPercentLabel(20), u"21~30"_s);
    EXPECT_EQ(KPXGaCollectManager::compressPercentLabel(109), u"101~110"_s);
    EXPECT_EQ(KPXGaCollectManager::compressPercentLabel(110), std::nullopt);

    // Each tool is a single bit, such as 4 or 32. 3 is 1 + 2 and so names none.
    EXPECT_EQ(KPXGaCollectManager::toolBoxAction(4), u"Toolbox_GIF Maker"_s);
    EXPECT_EQ(KPXGaCollectManager::toolBoxAction(32), u"Toolbox_ScreenRecorder"_s);
    EXPECT_EQ(KPXGaCollectManager::toolBoxAction(3), std::nullopt) << "two bits are no tool";
    EXPECT_EQ(KPXGaCollectManager::toolBoxAction(0), std::nullopt);

    // Codes are compared whole, not bit by bit: 9 contains the 8 of "ISO" and still gives "Files",
    // the answer for codes it does not know. Unlike toolBoxAction(), it gives a label even for 0.
    EXPECT_EQ(KPXGaCollectManager::loadSourceLabel(8), u"ISO"_s);
    EXPECT_EQ(KPXGaCollectManager::loadSourceLabel(9), u"Files"_s);
    EXPECT_EQ(KPXGaCollectManager::loadSourceLabel(0), u"Files"_s);
    EXPECT_EQ(KPXGaCollectManager::dvdTypeLabel(5), u"DvdFloder"_s);
    EXPECT_EQ(KPXGaCollectManager::getLabelFromState(0), u"Start"_s);
    EXPECT_EQ(KPXGaCollectManager::getLabelFromState(3), u"Cancel"_s);
}
