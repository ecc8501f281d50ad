/*
 * Turns a format into display text by reading its settings dictionary, its flags and the two
 * category levels above it. The functions keep no state; each call works from the format it is
 * given. The category chain can break at either level, so both links are tested before use:
 * displayName falls back to the plain title, while cellContent gives no row without a sub-category
 * and treats a missing top category as a non-audio one. cellContent also fills a default record to
 * learn which values are automatic.
 */
#include "FormatItemFormatSelector.h"

#include "IM_Logger.h"
#include "Localizer.h"
#include "tagEncodeParamEx.h"

#include <cstring>

namespace FormatItemFormatSelector {

namespace {

// Compared with the cID of the top category, not of the sub-category a format sits in directly; 7
// and 8 equal the constants in FormatSelectModel.
constexpr int kVideoCategory = 7;
constexpr int kAudioCategory = 8;
constexpr int kWebCategory = 5;

} // namespace

bool hasDisableVideo(const FormatItem &format)
{
    // A missing key gives an invalid QVariant; a stored value goes through toBool, so 0 or "false"
    // gives false.
    const QVariant value = format.dictionary().value(QStringLiteral("DisableVideo"));
    return !value.isValid() || value.toBool();
}

int defaultBitRate(const FormatItem &format)
{
    return format.dictionary().value(QStringLiteral("defaultAudioBitrate")).toInt();
}

bool isSameAsSource(const FormatItem &format)
{
    return format.isSameAsSource();
}

bool isLossless(const FormatItem &format)
{
    return format.isLossless();
}

bool isOpen4K(const FormatItem &format)
{
    return format.isOpen4K();
}

bool exitLegalRisk(const FormatItem &format)
{
    return format.exitLegalRisk();
}

QString defaultChannel(const FormatItem &format)
{
    switch (format.channel()) {
    case 1:
        return Localizer::string(QStringLiteral("Mono"));
    case 2:
        return Localizer::string(QStringLiteral("Stereo"));
    case 6:
        return Localizer::string(QStringLiteral("5.1 Surround"));
    default:
        return Localizer::string(QStringLiteral("Unknow"));
    }
}

FormatCategoryPtr topCategory(const FormatItem &format)
{
    const FormatCategoryPtr sub = format.category();
    return sub ? sub->category() : nullptr;
}

QString displayName(const FormatItem &format)
{
    const FormatCategoryPtr sub = format.category();
    const FormatCategoryPtr top = sub ? sub->category() : nullptr;
    if (!top)
        return format.title();
    switch (top->cID()) {
    case kWebCategory:
        return sub->title();
    case kAudioCategory:
        // Lossless wins over the format's own title: a sub-category "FLAC" gives "FLAC-Lossless
        // Quality", in the user's language.
        return sub->title()
            + QStringLiteral("-%1").arg(format.isLossless() ? Localizer::string(QStringLiteral("Lossless Quality"))
                                                            : Localizer::string(format.title()));
    case kVideoCategory:
        if (format.isSameAsSource())
            return sub->title();
        return sub->title() + QStringLiteral("-%1").arg(Localizer::string(format.title()));
    default:
        return format.title();
    }
}

std::optional<CellContent> cellContent(const FormatItem &format)
{
    const FormatCategoryPtr sub = format.category();
    if (!sub) {
        IM_Logger::error(QStringLiteral("Empty category,what's wrong!!!! (format %1 \"%2\" is in no category)")
                             .arg(format.iD())
                             .arg(format.title()));
        return std::nullopt;
    }
    const FormatCategoryPtr top = sub->category();
    const bool audio = top && top->cID() == kAudioCategory;

    tagEncodeParamEx defaults;
    // Fields that getDefaultSettings leaves alone must read as 0, since EncAutoFlag and
    // VideoDisable are tested below.
    std::memset(&defaults, 0, sizeof defaults);
    format.getDefaultSettings(&defaults);

    CellContent cell;
    cell.subCategory = sub->title();
    if (audio) {
        cell.title = format.isLossless() ? Localizer::string(QStringLiteral("Lossless Quality")) : format.title();
        // The catalogue keeps bit rates in bits per second; the row shows kbit/s.
        cell.size = IsAutomaticOfMask(defaults.EncAutoFlag, EncAutoBit::AudioBitrate)
            ? Localizer::string(QStringLiteral("Smart Fit"))
            : QStringLiteral("%1 kbps").arg(format.audioBitrate() / 1000);
        // arg with two strings replaces both markers in one pass, so a percent sign in an encoder
        // name is not taken for a marker.
        cell.encoders = QStringLiteral("%1,%2").arg(format.defaultAudioEncoders(), defaultChannel(format));
    } else {
        cell.title = format.isSameAsSource() ? Localizer::string(QStringLiteral("Same as source")) : format.title();
        cell.size = IsAutomaticOfMask(defaults.EncAutoFlag, EncAutoBit::Resolution)
            ? Localizer::string(QStringLiteral("Original Resolution"))
            : QStringLiteral("%1*%2").arg(format.width()).arg(format.height());
        cell.encoders = QStringLiteral("%1,%2").arg(format.defaultVideoEncoders(), format.defaultAudioEncoders());
    }
    // A custom format gets one of two fixed icons, chosen by VideoDisable in its default record
    // and not by its category.
    if (format.isCustomFormat())
        cell.icon = defaults.VideoDisable != 0 ? QStringLiteral("IconAudioCustom") : QStringLiteral("IconVideoCustom");
    else
        cell.icon = format.pixID();
    return cell;
}

} // namespace FormatItemFormatSelector
