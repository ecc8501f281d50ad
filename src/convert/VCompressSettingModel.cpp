#include "VCompressSettingModel.h"

#include "IM_MediaItemExtended.h"
#include "Localizer.h"
#include "tagEncodeParamEx.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

QString smartFit()
{
    return Localizer::string(QStringLiteral("Smart Fit"));
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The bytes of a tenth of a size's unit: the step of the one decimal the size is shown with (100
// bytes in KB, 100 KB in MB, 100 MB in GB). The units' bounds are whole steps of both sides.
qint64 shownStep(qint64 bytes)
{
    VCompressSettingModel::Unit unit = VCompressSettingModel::MB;
    VCompressSettingModel::convertSizeToDouble(bytes, &unit);
    return unit == VCompressSettingModel::KB ? 100 : unit == VCompressSettingModel::MB ? 100000 : 100000000;
}

// A size as its one decimal shows it, rounded down: the size then is what the field, the bound note
// and the row say, and never more.
qint64 shownFloor(qint64 bytes)
{
    if (bytes <= 0)
        return bytes;
    const qint64 step = shownStep(bytes);
    return bytes / step * step;
}

qint64 shownCeiling(qint64 bytes)
{
    const qint64 down = shownFloor(bytes);
    return down == bytes ? down : down + shownStep(down);
}

} // namespace

void VCompressSettingModel::setMediaItem(IM_MediaItemPtr item)
{
    m_item = std::move(item);
    resetAll();
}

void VCompressSettingModel::updateBounds()
{
    // Both bounds are sizes the field can show, rounded down: "The smallest size is 1.1 MB." for a
    // bound of 1,173,449 bytes, and 1.1 MB is taken; shown as 1.2 MB, the bound was more than the
    // user could have had, and the size taken was not the one the row said.
    m_largest = m_item ? shownFloor(Extended::maximumCompressionSize(*m_item)) : 0;
    const int height = m_param.value(key(kHeightKey)).toInt();
    const qint64 bound = m_item ? Extended::minimumCompressionSizeWithVideoHeight(*m_item, height) : 0;
    m_smallest = shownFloor(bound);
    // Rounded down, a bound that leaves the video next to no bits may leave it none: then the size
    // shown next above it.
    if (bound > 0
        && (m_smallest <= 0
            || Extended::estimatedBitRateWithFileSize(*m_item, m_smallest)
                < std::min<qint64>(Extended::estimatedBitRateWithFileSize(*m_item, bound), 1)))
        m_smallest = shownCeiling(bound);
    // The bounds must leave room for a size; a source smaller than its own minimum has only one.
    m_smallest = std::clamp<qint64>(m_smallest, 0, std::max<qint64>(m_largest, 0));
    m_largest = std::max(m_largest, m_smallest);
}

void VCompressSettingModel::setSizeAndBitRate(qint64 size)
{
    m_fileSize = std::clamp(size, m_smallest, m_largest);
    m_param.insert(key(kBitRateKey), m_item ? Extended::estimatedBitRateWithFileSize(*m_item, m_fileSize) : 0);
    m_param.insert(key(kFileSizeKey), m_fileSize);
    convertSizeToDouble(m_fileSize, &m_unit);
}

void VCompressSettingModel::sizeFromBitRate()
{
    updateBounds();
    qint64 size = m_param.value(key(kFileSizeKey)).toLongLong();
    if (size <= 0) {
        const qint64 bits = bitRate() * 1000;
        size = m_item ? Extended::estimatedFileSizeWithBitRate(*m_item, bits) : 0;
    }
    m_fileSize = std::min(std::max(size, m_smallest), m_largest);
    m_param.insert(key(kFileSizeKey), m_fileSize);
    convertSizeToDouble(m_fileSize, &m_unit);
}

void VCompressSettingModel::resetAll()
{
    m_param.clear();
    buildResolutions();
    m_resolution = m_defaultResolution;
    writeResolution(m_param);
    updateBounds();
    setSizeAndBitRate(m_largest);
}

void VCompressSettingModel::setCompressParam(const QVariantMap &param)
{
    m_param = param;
    buildResolutions();
    const int width = m_param.value(key(kWidthKey)).toInt();
    const int height = m_param.value(key(kHeightKey)).toInt();
    if (width > 0 && height > 0) {
        m_resolution = QStringLiteral("%1*%2").arg(width).arg(height);
        // A size the format does not list is still the user's choice: keep it selectable.
        if (!m_resolutions.contains(m_resolution))
            m_resolutions.append(m_resolution);
    } else {
        // No size in the settings means the resolution follows the source.
        m_resolution = m_resolutions.contains(smartFit()) ? smartFit() : m_defaultResolution;
    }
    writeResolution(m_param);
    sizeFromBitRate();
}

QVariantMap VCompressSettingModel::compressParam() const
{
    QVariantMap copy = m_param;
    writeResolution(copy);
    return copy;
}

void VCompressSettingModel::writeResolution(QVariantMap &param) const
{
    const QStringList parts = m_resolution.split(QLatin1Char('*'));
    if (m_resolution.isEmpty() || m_resolution == smartFit() || parts.size() != 2) {
        param.remove(key(kWidthKey));
        param.remove(key(kHeightKey));
        return;
    }
    param.insert(key(kWidthKey), parts.at(0).trimmed().toInt());
    param.insert(key(kHeightKey), parts.at(1).trimmed().toInt());
}

void VCompressSettingModel::buildResolutions()
{
    m_resolutions.clear();
    m_defaultResolution.clear();
    const FormatItemPtr format = m_item ? Extended::formatItem(*m_item) : nullptr;
    if (format) {
        auto defaults = std::make_unique<tagEncodeParamEx>();
        format->getDefaultSettings(defaults.get());
        m_resolutions = format->getSettingsListsWithEncoderParam(defaults.get())
                            .value(QStringLiteral("Resolution"))
                            .toStringList();
        if (defaults->EncAutoFlag & EncAutoBit::Resolution)
            m_defaultResolution = smartFit();
        else
            m_defaultResolution
                = QStringLiteral("%1*%2").arg(defaults->VideoParam.VideoWidth).arg(defaults->VideoParam.VideoHeight);
    }
    if (m_resolutions.isEmpty())
        m_resolutions << smartFit();
    if (m_defaultResolution.isEmpty() || !m_resolutions.contains(m_defaultResolution))
        m_defaultResolution = m_resolutions.contains(smartFit()) ? smartFit() : m_resolutions.first();
}

void VCompressSettingModel::selectResolution(const QString &title)
{
    if (!m_resolutions.contains(title))
        return;
    m_resolution = title;
    writeResolution(m_param);
    sizeFromBitRate();
}

int VCompressSettingModel::sliderValue() const
{
    const qint64 range = m_largest - m_smallest;
    if (range <= 0)
        return 100;
    return int((m_fileSize - m_smallest) * 100 / range);
}

void VCompressSettingModel::setSliderValue(int value)
{
    value = std::clamp(value, 0, 100);
    // A size the field can show: the bounds are such sizes, so the slider's one rounded down stays
    // within them.
    setSizeAndBitRate(shownFloor(m_smallest + qint64(double(m_largest - m_smallest) * value / 100.0)));
}

QString VCompressSettingModel::sizeText() const
{
    double factor = 1e6;
    if (m_unit == KB)
        factor = 1000.0;
    else if (m_unit == GB)
        factor = 1e9;
    return QString::number(m_fileSize > 0 ? double(m_fileSize) / factor : 0.0, 'f', 1);
}

VCompressSettingModel::SizeEdit VCompressSettingModel::setTypedSize(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !isAcceptableSizeText(trimmed))
        return SizeEdit::Refused;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok)
        return SizeEdit::Refused;
    const Unit typedUnit = unit();
    const qint64 bytes = convertSizeFromDouble(value, typedUnit);
    const qint64 bounded = std::max(std::min(bytes, m_largest), m_smallest);
    setSizeAndBitRate(bounded);
    if (bounded == bytes)
        m_unit = typedUnit;
    return bounded == bytes ? SizeEdit::Taken : SizeEdit::Bounded;
}

bool VCompressSettingModel::stepFileSize(bool increase)
{
    Unit sizeUnit = MB;
    convertSizeToDouble(m_fileSize, &sizeUnit);
    qint64 size = m_fileSize;
    qint64 step = sizeUnit == KB ? 1000 : sizeUnit == MB ? 1000000 : 100000000;
    qint64 next = 0;
    if (increase) {
        next = std::min(m_largest, size + step);
    } else {
        const qint64 down = size - step;
        if (sizeUnit == GB && down < 1000000000) {
            size = 1000000000;
            step = 1000000;
        } else if (sizeUnit == MB && down <= 999999) {
            size = 1000000;
            step = 1000;
        } else if (sizeUnit == KB && down < 1000) {
            step = 100;
        }
        next = std::max(m_smallest, size - step);
    }
    if (next == size)
        return false;
    setSizeAndBitRate(next);
    return true;
}

QString VCompressSettingModel::qualityString() const
{
    const double fraction = sliderValue() / 100.0;
    if (fraction < 1.0 / 3.0)
        return QStringLiteral("Low Quality");
    if (fraction < 2.0 / 3.0)
        return QStringLiteral("Medium Quality");
    return QStringLiteral("High Quality");
}

int VCompressSettingModel::compressPercent() const
{
    if (m_largest < 1)
        return 0;
    return int(std::abs(m_fileSize - m_largest) * 100 / m_largest);
}

QString VCompressSettingModel::reductionText() const
{
    const int percent = compressPercent();
    return percent < 1 ? QStringLiteral("0%") : QStringLiteral("-%1%").arg(percent);
}

qint64 VCompressSettingModel::targetSize(const IM_MediaItem &item, const QVariantMap &param)
{
    const qint64 size = param.value(key(kFileSizeKey)).toLongLong();
    if (size > 0)
        return size;
    if (!param.contains(key(kBitRateKey)))
        return 0;
    const double length = item.trimLength();
    const tagEncodeParamEx &encoding = *item.encodeParam();
    const qint64 audio = item.hasAudio() && encoding.AudioDisable == 0 ? encoding.AudioParam.AudioBitrate : 0;
    const qint64 bits = param.value(key(kBitRateKey)).toLongLong() * 1000 + std::max<qint64>(audio, 0);
    return length > 0 && bits > 0 ? qint64(double(bits) * length / 8.0) : 0;
}

int VCompressSettingModel::formatIndexForSource(const QStringList &formatExtensions, const QString &sourcePath)
{
    const QString ext = QFileInfo(sourcePath).suffix();
    if (ext.size() < 2)
        return 0;
    for (int i = 0; i < formatExtensions.size(); ++i) {
        if (formatExtensions.at(i).contains(ext))
            return i;
    }
    return 0;
}

double VCompressSettingModel::convertSizeToDouble(qint64 bytes, Unit *unit)
{
    Unit u = MB;
    double value = 0;
    if (bytes < 1) {
        value = 0;
    } else if (bytes >= 1000000000) {
        u = GB;
        value = double(bytes) / 1e9;
    } else if (bytes >= 1000000) {
        value = double(bytes) / 1e6;
    } else {
        u = KB;
        value = double(bytes) / 1000.0;
    }
    if (unit)
        *unit = u;
    return value;
}

qint64 VCompressSettingModel::convertSizeFromDouble(double value, Unit unit)
{
    double factor = 0;
    switch (unit) {
    case KB:
        factor = 1000.0;
        break;
    case MB:
        factor = 1e6;
        break;
    case GB:
        factor = 1e9;
        break;
    }
    const double bytes = value * factor;
    // A typed number may be any length: saturate instead of overflowing the byte count.
    if (!(bytes < 9.0e18))
        return bytes > 0 ? std::numeric_limits<qint64>::max() : 0;
    // Rounded, not cut: 32.3 KB is 32,300 bytes, though 32.3 * 1000 comes to 32,299.999... in binary.
    return bytes > 0 ? std::llround(bytes) : 0;
}

QString VCompressSettingModel::unitToString(Unit unit)
{
    switch (unit) {
    case GB:
        return QStringLiteral("GB");
    case KB:
        return QStringLiteral("KB");
    case MB:
        break;
    }
    return QStringLiteral("MB");
}

VCompressSettingModel::Unit VCompressSettingModel::unitFromString(const QString &text)
{
    if (text == QLatin1String("GB"))
        return GB;
    if (text == QLatin1String("KB"))
        return KB;
    return MB;
}

bool VCompressSettingModel::isAcceptableSizeText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+(\\.\\d?)?|\\.\\d)?$"));
    return form.match(text).hasMatch();
}
