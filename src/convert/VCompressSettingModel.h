#pragma once

#include "IM_MediaItem.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The compression settings of one media item, without a window: a target output size between the
// item's smallest and largest useful size, the video bit rate that gives it, and an output
// resolution. The settings are kept as the compression dictionary the conversion list applies:
// "kVCompressBitRateKey" (kbit/s), "kVCompressWidthKey" / "kVCompressHeightKey" (pixels, absent
// when the resolution follows the source, "Smart Fit") and "kVCompressFileSizeKey" (the target size
// in bytes, which the conversion aims at and the row shows).
//
// After a reset and after every change of the size (slider, step buttons or typed size) the size lies
// between the bounds and the bit rate is the item's estimate for it. The bounds, and the sizes the
// slider gives, are sizes as the field shows them (one decimal of their unit, rounded down), so what
// the field, the bound note and the row's Target say is the size the conversion aims at. A dictionary given from
// outside keeps its bit rate and its size (bounded; derived from the bit rate when it has none).
//
// The size is shown in the unit that suits it (KB, MB, GB), except right after it was typed: then in
// the unit it was typed in, so "0.8" typed in MB reads "0.8 MB" and not "0.8 KB".
class VCompressSettingModel
{
public:
    static constexpr const char *kBitRateKey = "kVCompressBitRateKey";
    static constexpr const char *kWidthKey = "kVCompressWidthKey";
    static constexpr const char *kHeightKey = "kVCompressHeightKey";
    static constexpr const char *kFileSizeKey = "kVCompressFileSizeKey";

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
    qint64 bitRate() const { return m_param.value(QString::fromLatin1(kBitRateKey)).toLongLong(); }
    // The item leaves one size only: its smallest useful size is its largest already (a source at a
    // low rate), so every smaller size is refused.
    bool isAtSmallest() const { return m_item && m_smallest >= m_largest; }

    // The slider's place, 0 at the smallest size and 100 at the largest.
    int sliderValue() const;
    void setSliderValue(int value);

    // The size in its unit, as the size field shows it ("250.0") with the unit's name ("MB").
    Unit unit() const { return m_unit; }
    QString sizeText() const;
    QString unitText() const { return unitToString(unit()); }
    // A size typed in the unit shown: a number too large or too small is bounded; text that is not a
    // number of the field's form (see isAcceptableSizeText), or empty, changes nothing.
    SizeEdit setTypedSize(const QString &text);
    // The step buttons: one step of the size's unit up or down (1 KB, 1 MB, 100 MB), bounded. Going
    // down below the unit's first whole number steps into the unit below (1.0 GB → 999.0 MB,
    // 1.0 MB → 999.0 KB), and below 2 KB the step is 100 bytes. False when the size did not change.
    bool stepFileSize(bool increase);

    // "Low Quality", "Medium Quality" or "High Quality" by the slider's third (untranslated).
    QString qualityString() const;
    // How much smaller than the largest size, in whole percent, and as the reduction row shows it
    // ("0%", "-25%").
    int compressPercent() const;
    QString reductionText() const;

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

    // The target size a compression dictionary asks for: its size, else what its bit rate gives over
    // the item's kept length with the item's sound; 0 without either.
    static qint64 targetSize(const IM_MediaItem &item, const QVariantMap &param);
    // The entry of an output format list (the formats' extensions) a source preselects: the first
    // whose extension contains the source's; the first entry for a source without a real extension or
    // without a match.
    static int formatIndexForSource(const QStringList &formatExtensions, const QString &sourcePath);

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
    Unit m_unit = MB;
    QStringList m_resolutions;
    QString m_resolution;
    QString m_defaultResolution;
};
