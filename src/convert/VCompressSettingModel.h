#pragma once

#include "IM_MediaItem.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The compression settings of one media item, without a window: a target output size between the
// item's smallest and largest useful size, the video bit rate that gives it, and an output
// resolution. The settings are kept as the compression dictionary the conversion list applies:
// "kVCompressBitRateKey" (kbit/s) and "kVCompressWidthKey" / "kVCompressHeightKey" (pixels, absent
// when the resolution follows the source, "Smart Fit").
//
// After a reset and after every change of the size (slider or typed size) the size lies between the
// bounds and the bit rate is the item's estimate for it. A dictionary given from outside keeps its
// bit rate: only the size is derived from it and bounded.
class VCompressSettingModel
{
public:
    static constexpr const char *kBitRateKey = "kVCompressBitRateKey";
    static constexpr const char *kWidthKey = "kVCompressWidthKey";
    static constexpr const char *kHeightKey = "kVCompressHeightKey";

    // Units of the size shown: 1000, 10^6 and 10^9 bytes.
    enum Unit { KB = 0, MB = 1, GB = 2 };

    // How a typed size was taken.
    enum class SizeEdit { Taken, Bounded, Refused };

    // The item's sizes and resolutions; everything back to its defaults. A null item leaves all at 0.
    void setMediaItem(IM_MediaItemPtr item);
    IM_MediaItemPtr mediaItem() const { return m_item; }

    // Replaces the settings by a dictionary (an empty one included) and derives the size from its bit
    // rate. Its resolution is selected, "Smart Fit" when it has none.
    void setCompressParam(const QVariantMap &param);
    // A copy of the settings, with the width and height of the selected resolution.
    QVariantMap compressParam() const;
    // The largest size, its bit rate and the output format's default resolution.
    void resetAll();

    qint64 fileSize() const { return m_fileSize; }
    qint64 largestSize() const { return m_largest; }
    qint64 smallestSize() const { return m_smallest; }
    int bitRate() const { return m_param.value(QString::fromLatin1(kBitRateKey)).toInt(); }

    // The slider's place, 0 at the smallest size and 100 at the largest.
    int sliderValue() const;
    void setSliderValue(int value);

    // The size in its unit, as the size field shows it ("250.0") with the unit's name ("MB").
    Unit unit() const;
    QString sizeText() const;
    QString unitText() const { return unitToString(unit()); }
    // A size typed in the unit shown: a number too large or too small is bounded; text that is not a
    // number of the field's form (see isAcceptableSizeText), or empty, changes nothing.
    SizeEdit setTypedSize(const QString &text);

    // "Low Quality", "Medium Quality" or "High Quality" by the slider's third (untranslated).
    QString qualityString() const;
    // How much smaller than the largest size, in whole percent.
    int compressPercent() const;

    // The output format's resolutions ("W*H", and "Smart Fit" where the format has it).
    QStringList resolutionTitles() const { return m_resolutions; }
    QString resolutionTitle() const { return m_resolution; }
    // Selects a resolution; the size follows the new bounds with the bit rate kept.
    void selectResolution(const QString &title);

    static double convertSizeToDouble(qint64 bytes, Unit *unit);
    static qint64 convertSizeFromDouble(double value, Unit unit);
    static QString unitToString(Unit unit);
    static Unit unitFromString(const QString &text);
    // What the size field lets the user type: nothing, or a plain decimal number ("12", "12.", "12.5")
    // with at most one digit after the point. No sign, no exponent, no grouping.
    static bool isAcceptableSizeText(const QString &text);

private:
    void updateBounds();
    void setSizeAndBitRate(qint64 size);
    void sizeFromBitRate();
    void buildResolutions();
    void writeResolution(QVariantMap &param) const;

    IM_MediaItemPtr m_item;
    QVariantMap m_param;
    qint64 m_fileSize = 0;
    qint64 m_largest = 0;
    qint64 m_smallest = 0;
    QStringList m_resolutions;
    QString m_resolution;
    QString m_defaultResolution;
};
