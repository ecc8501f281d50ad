/*
 * Turns numeric codes and measured values into the fixed label texts used in analytics events. The
 * functions are independent and keep no state. Codes go through a switch or a table, and measured
 * values through ascending limits. An unknown code mostly gets a default label, but toolBoxAction
 * and compressPercentLabel can return no label, so their callers must check.
 */
#include "KPXGaCollectManager.h"

#include <utility>

namespace {

template<size_t N> QString bucket(qint64 value, const std::pair<qint64, const char *> (&below)[N], const char *rest)
{
    // The first limit above the value wins, so the table must be in ascending order and each limit
    // is exclusive. A negative value lands in the first class, and one at or above the last limit
    // gets the rest label.
    for (const auto &[limit, label] : below) {
        if (value < limit)
            return QString::fromLatin1(label);
    }
    return QString::fromLatin1(rest);
}

} // namespace

QString KPXGaCollectManager::getLabelFromState(int state)
{
    switch (state) {
    case 1:
        return QStringLiteral("Success");
    case 2:
        return QStringLiteral("Failed");
    case 3:
        return QStringLiteral("Cancel");
    default:
        return QStringLiteral("Start");
    }
}

QString KPXGaCollectManager::loadSourceLabel(int from)
{
    static const char *const labels[]
        = {"Floder", "MobileDevice", "Camcorder", "DvdDisc", "DvdFloder", "IFO", "MediaBrowers", "ISO"};
    // The range test guards the array access; codes start at 1, so 3 reads labels[2], "Camcorder".
    // The 8 must follow the table's length if an entry is added.
    return from >= 1 && from <= 8 ? QString::fromLatin1(labels[from - 1]) : QStringLiteral("Files");
}

QString KPXGaCollectManager::loadModuleLabel(int module)
{
    switch (module) {
    case 1:
        return QStringLiteral("Burn");
    case 2:
        return QStringLiteral("Transfer");
    case 3:
        return QStringLiteral("DVDCopy");
    default:
        return QStringLiteral("Converter");
    }
}

QString KPXGaCollectManager::dvdTypeLabel(int type)
{
    // The codes agree with loadSourceLabel, where 4, 6 and 8 give the same words; 5 reaches the
    // default here and also matches.
    switch (type) {
    case 4:
        return QStringLiteral("DvdDisc");
    case 6:
        return QStringLiteral("IFO");
    case 8:
        return QStringLiteral("ISO");
    default:
        return QStringLiteral("DvdFloder");
    }
}

std::optional<QString> KPXGaCollectManager::toolBoxAction(int tool)
{
    // Values are single bits, and a combination is not split up: 3, which is 1 and 2 together,
    // matches no case and gives no action.
    switch (tool) {
    case 1:
        return QStringLiteral("Toolbox_FixVideoMetadata");
    case 2:
        return QStringLiteral("Toolbox_VR Converter");
    case 4:
        return QStringLiteral("Toolbox_GIF Maker");
    case 8:
        return QStringLiteral("Toolbox_CasttoTV");
    case 16:
        return QStringLiteral("Toolbox_DVD Copy");
    case 32:
        return QStringLiteral("Toolbox_ScreenRecorder");
    default:
        return std::nullopt;
    }
}

QString KPXGaCollectManager::listCategory(bool isEditList)
{
    return isEditList ? QStringLiteral("Edit") : QStringLiteral("Convert");
}

QString KPXGaCollectManager::recordTimeLabel(qint64 milliseconds)
{
    // Limits are in milliseconds while the labels speak of seconds: 5000 is not below 5000, so it
    // is labelled "TimeSecondLess5_10", and 240000 is already "TimeSecondGreater240".
    static const std::pair<qint64, const char *> below[]
        = {{5000, "TimeSecondLess5"},         {10000, "TimeSecondLess5_10"},    {20000, "TimeSecondLess10_20"},
           {30000, "TimeSecondLess20_30"},    {60000, "TimeSecondLess30_60"},   {120000, "TimeSecondLess60_120"},
           {180000, "TimeSecondLess120_180"}, {240000, "TimeSecondLess180_240"}};
    return bucket(milliseconds, below, "TimeSecondGreater240");
}

QString KPXGaCollectManager::audioBitrateLabel(qint64 bitsPerSecond)
{
    // K stands for 1000 here, not 1024: 128000 is past the third limit and gets
    // "audioInter_less128_192K".
    static const std::pair<qint64, const char *> below[] = {{64000, "audiobitrate_less64K"},
                                                            {96000, "audioInter_less64_96K"},
                                                            {128000, "audioInter_less96_128K"},
                                                            {192000, "audioInter_less128_192K"},
                                                            {256000, "audioInter_less192_256K"}};
    return bucket(bitsPerSecond, below, "audioInter_greater256K");
}

QString KPXGaCollectManager::videoBitrateLabel(qint64 bitsPerSecond)
{
    // KK stands for a million: 6000000 is below the 8000000 limit and gets
    // "videobitrate_less5_8KK".
    static const std::pair<qint64, const char *> below[] = {{3000000, "videobitrate_less3KK"},
                                                            {5000000, "videobitrate_less3_5KK"},
                                                            {8000000, "videobitrate_less5_8KK"},
                                                            {12000000, "videobitrate_less8_12KK"},
                                                            {20000000, "videobitrate_less12_20KK"}};
    return bucket(bitsPerSecond, below, "videobitrate_greater20KK");
}

std::optional<QString> KPXGaCollectManager::compressPercentLabel(int percent)
{
    // Integer division drops the last digit, so 57 gives 5 and 105 gives 10.
    const int tens = percent / 10;
    if (tens > 10)
        return std::nullopt;
    // The two lowest tens share one class, which also takes in negative input.
    if (tens < 2)
        return QStringLiteral("0~20");
    // With 57, tens is 5 and the label is "51~60"; with 105 it is "101~110", the highest class.
    return QStringLiteral("%1~%2").arg(tens * 10 + 1).arg(tens * 10 + 10);
}
