/*
 * Keeps a current format ID and one parameter record in step and tells a delegate when they
 * change. Selecting a format refills the record from that format's defaults and stores both.
 * Editing lends the record to a sheet made by the sheet factory; on confirmation the sheet's
 * record replaces it, and is then either stored as it is or handed to the catalogue as a new
 * format, which becomes current. The record and the ID are shared by these paths, so each path
 * updates them before it saves or notifies.
 */
#include "EnCodecParamsManager.h"

#include "CommonFunUI.h"
#include "EnCodecParamsManagerDelegate.h"
#include "FourCC.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "UserDefaults.h"

#include <cmath>
#include <cstring>

EnCodecParamsManager::EnCodecParamsManager(EncFormatMgr *catalogue, UserDefaults *defaults)
    : m_catalogue(catalogue ? catalogue : EncFormatMgr::sharedManager())
    , m_defaults(defaults ? defaults : &UserDefaults::standard())
    , m_param(std::make_unique<tagEncodeParamEx>())
{
    // Loading fills the record only through one fixed field and the format's defaults, so the
    // zeroes are what remains when no format can be found. This has to run before the load below.
    std::memset(m_param.get(), 0, sizeof(tagEncodeParamEx));
    loadUserDefineEncodeParam();
}

EnCodecParamsManager::~EnCodecParamsManager() = default;

QString EnCodecParamsManager::keyPrefix()
{
    const QString name = CommonFunUI::bundleForKey(QStringLiteral("CFBundleName")).toString();
    // Without a bundle name a fixed one stands in, so the format key does not begin with a bare
    // "/".
    return name.isEmpty() ? QStringLiteral("Vantiqa") : name;
}

QString EnCodecParamsManager::lastUsedFormatIDKey()
{
    return keyPrefix() + QStringLiteral("/LastUsedFormatID");
}

double EnCodecParamsManager::storedFrameRate(double rate)
{
    // The small addition keeps a rate that binary floating point holds slightly too low from
    // losing a hundredth: 29.97 becomes 2997.1, is cut to 2997 and stored as 29.97. A finer rate
    // is cut, not rounded: 23.976 gives 23.97.
    const double scaled = (rate + 0.001) * 100.0;
    // Not-a-number, infinity and huge rates end as 0, because casting a value outside the qint64
    // range is undefined.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e15)
        return 0;
    return double(qint64(scaled)) / 100.0;
}

FormatItemPtr EnCodecParamsManager::currentFormat() const
{
    return m_catalogue ? m_catalogue->formatItemForID(m_currentFormatID) : nullptr;
}

void EnCodecParamsManager::fillDefaults(const FormatItemPtr &format)
{
    if (format)
        format->getDefaultSettings(m_param.get());
}

void EnCodecParamsManager::loadUserDefineEncodeParam()
{
    const QString key = lastUsedFormatIDKey();
    // With no stored ID the current one stays, which is -1 on the first load.
    if (m_defaults->objectForKey(key).isValid())
        m_currentFormatID = int(m_defaults->integerForKey(key));
    // A remembered ID may no longer exist, for example after a custom format was deleted. If there
    // is no default format either, the ID stays as it is and fillDefaults() gets null and leaves
    // the record alone.
    if (m_catalogue && !m_catalogue->formatItemForID(m_currentFormatID)) {
        if (const FormatItemPtr fallback = m_catalogue->defaultFormatItem())
            m_currentFormatID = fallback->iD();
    }
    // Set before the defaults are filled in, so a value the format writes there wins.
    m_param->VideoParam.VideoEncodeSpeed = 1;
    fillDefaults(currentFormat());
}

void EnCodecParamsManager::saveUserDefineEncodeParam()
{
    const QString prefix = keyPrefix();
    const tagEncodeParamEx &p = *m_param;
    // The video and audio codes are unsigned 32-bit numbers; callers widen them to qint64 so that
    // a code with its top bit set is not stored as a negative number.
    const auto set = [&](const char *name, const QVariant &value) {
        m_defaults->setObject(prefix + QStringLiteral("LastUsedEnc/") + QLatin1String(name), value);
    };
    m_defaults->setObject(lastUsedFormatIDKey(), m_currentFormatID);
    set("FourCC", qint64(p.FourCC));
    set("VideoDisable", p.VideoDisable);
    set("AudioDisable", p.AudioDisable);
    set("VideoFourCC", qint64(p.VideoParam.VideoFourCC));
    set("VideoWidth", p.VideoParam.VideoWidth);
    set("VideoHeight", p.VideoParam.VideoHeight);
    set("VideoFramerate", storedFrameRate(p.VideoParam.VideoFramerate));
    set("VideoBitrate", p.VideoParam.VideoBitrate);
    set("AudioFourCC", qint64(p.AudioParam.AudioFourCC));
    set("AudioSampleRate", p.AudioParam.AudioSampleRate);
    set("AudioChnanel", p.AudioParam.AudioChnanel);
    set("AudioBitrate", p.AudioParam.AudioBitrate);
    set("bUse2Vov3E", p.bUse2Vov3E != 0);
    set("type2Vov3E", p.type2Vov3E);
    set("offset2Vov3E", p.offset2Vov3E);
    set("EncAutoFlag", qint64(p.EncAutoFlag));
    m_defaults->synchronize();
}

void EnCodecParamsManager::selectedFormatForID(int formatID)
{
    // Picking the current format again must not refill the record, or parameters edited for it
    // would be lost.
    if (formatID < 0 || formatID == m_currentFormatID || !m_catalogue)
        return;
    const FormatItemPtr format = m_catalogue->formatItemForID(formatID);
    if (!format)
        return;
    // The ID, the record and the stored copy are all updated before the delegate is told, so a
    // delegate that asks the manager back sees the new state.
    m_currentFormatID = formatID;
    fillDefaults(format);
    saveUserDefineEncodeParam();
    if (m_delegate)
        m_delegate->changedCurrentForamt(format);
}

// Past the check for a negative ID, the delegate's begin and end calls come as a pair on each
// path, also when the format is unknown, no sheet can be made or the user cancels.
void EnCodecParamsManager::editFormatForID(int formatID, bool isAudio, bool creating)
{
    Q_UNUSED(isAudio);
    if (formatID < 0)
        return;
    if (m_delegate)
        m_delegate->beginAddCustomFormat();

    const FormatItemPtr format = m_catalogue ? m_catalogue->formatItemForID(formatID) : nullptr;
    if (m_delegate) {
        if (const auto audio = m_delegate->defaultAudeoFourCC())
            m_param->AudioParam.AudioFourCC = StringToFourCC(*audio);
        if (const auto video = m_delegate->defaultVideoFourCC())
            m_param->VideoParam.VideoFourCC = StringToFourCC(*video);
    }
    // Editing another format makes it current before the sheet opens. Cancelling does not switch
    // back, and the user defaults are written only after a confirmation.
    if (format && formatID != m_currentFormatID) {
        m_currentFormatID = formatID;
        fillDefaults(format);
        if (m_delegate)
            m_delegate->changedCurrentForamt(format);
    }

    if (format) {
        if (!m_sheet && m_sheetFactory) {
            m_sheet = m_sheetFactory();
            // The check captures this, which holds because the manager owns the sheet and drops it
            // at the end of the edit.
            if (m_sheet)
                m_sheet->setNameCheck([this](const QString &title, const FormatItemPtr &sheetFormat) {
                    return willDoneIfContinue(title, sheetFormat);
                });
        }
        if (!m_sheet) {
            IM_Logger::error(QStringLiteral("No settings sheet to edit format %1").arg(formatID));
        } else {
            m_sheet->setCreating(creating);
            m_sheet->setFormatItem(format, *m_param);
            if (m_sheet->runModal() == EncSettingSheet::kConfirmCode) {
                if (m_sheet->hasCustomInput()) {
                    *m_param = m_sheet->encodeParam();
                    // The sheet's record is copied first because saveCustomeFormat() builds the
                    // new format from m_param.
                    saveCustomeFormat(format, m_sheet->title());
                    IM_Logger::info(QStringLiteral("Create new format"));
                } else {
                    *m_param = m_sheet->encodeParam();
                    saveUserDefineEncodeParam();
                    if (m_delegate)
                        m_delegate->changedCurrentParam(format);
                    IM_Logger::info(QStringLiteral("Save old format"));
                }
                // Sent for both outcomes, even when storing the custom format failed; the label
                // describes the format that was edited, not the new one.
                if (m_analytics)
                    m_analytics(QStringLiteral("Convert"), QStringLiteral("Customformat"),
                                customFormatAnalyticsLabel(*format, *m_param), 0);
            }
        }
    }

    // Dropping the sheet before the end is announced makes the next edit ask the factory for a
    // fresh one.
    m_sheet.reset();
    if (m_delegate)
        m_delegate->endAddCustomFormat();
}

FormatItemPtr EnCodecParamsManager::saveCustomeFormat(const FormatItemPtr &base, const QString &title)
{
    EncFormatError error;
    const FormatItemPtr custom
        = m_catalogue ? m_catalogue->addCustomFormatFromItem(base, title, *m_param, QByteArray(), &error) : nullptr;
    if (!custom) {
        // With no catalogue nothing has filled in the error, so one is made here for the log and
        // the delegate.
        if (!m_catalogue)
            error = EncFormatError {-11101, QStringLiteral("no format catalogue")};
        IM_Logger::error(QStringLiteral("CustomeFormat == nil"));
        IM_Logger::error(
            QStringLiteral("Exception raised when saving custom format:%1 (%2)").arg(error.message).arg(error.code));
        if (m_delegate)
            m_delegate->addCustomFormatFailed(error);
        return nullptr;
    }
    // The record already holds the parameters the format was made from, so only the ID changes
    // before saving.
    m_currentFormatID = custom->iD();
    saveUserDefineEncodeParam();
    if (m_delegate && m_delegate->implementsAddCustomFormatSuccessed()) {
        m_catalogue->setRecentlyFormatForID(custom->iD());
        m_delegate->addCustomFormatSuccessed(custom->iD());
    }
    if (m_delegate)
        m_delegate->changedCurrentForamt(custom);
    return custom;
}

// The current ID is left alone even if it is the deleted one. While an ID does not resolve,
// currentFormat() is null and the queries below answer -1, false or an empty text. Without a
// catalogue the result is false and error is not written.
bool EnCodecParamsManager::deleteCustomFormatForID(int formatID, EncFormatError *error)
{
    return m_catalogue && m_catalogue->deleteCustomFormatWithId(formatID, error);
}

bool EnCodecParamsManager::willDoneIfContinue(const QString &title, const FormatItemPtr &sheetFormat)
{
    // An empty name is refused without a message; only a taken name produces the warning.
    if (title.isEmpty())
        return false;
    if (!m_catalogue || !m_catalogue->formatItemForTitle(title))
        return true;
    if (sheetFormat && sheetFormat->isCustomFormat() && sheetFormat->title() == title)
        return true;
    const QString message
        = Localizer::string(QStringLiteral("An item with the same name already exists, please use a different name."));
    if (m_warningPresenter)
        m_warningPresenter(message);
    else
        IM_Logger::info(message);
    return false;
}

int EnCodecParamsManager::currentCategoryID() const
{
    const FormatItemPtr format = currentFormat();
    return format ? format->categoryid() : -1;
}

int EnCodecParamsManager::defaultFormatID() const
{
    const FormatItemPtr format = m_catalogue ? m_catalogue->defaultFormatItem() : nullptr;
    return format ? format->iD() : -1;
}

int EnCodecParamsManager::defaultCategoryID() const
{
    const FormatItemPtr format = m_catalogue ? m_catalogue->defaultFormatItem() : nullptr;
    return format ? format->categoryid() : -1;
}

bool EnCodecParamsManager::currentFormatIsHttpMP4() const
{
    const FormatItemPtr format = currentFormat();
    if (!format)
        return false;
    // Titles are compared whole and with case, so "mp4" does not match.
    static const QStringList titles {QStringLiteral("YouTube"), QStringLiteral("Facebook"), QStringLiteral("Vimeo"),
                                     QStringLiteral("HD MP4"), QStringLiteral("MP4")};
    return titles.contains(format->title());
}

QString EnCodecParamsManager::currentFormatName() const
{
    const FormatItemPtr format = currentFormat();
    if (!format || (format->categoryid() != 1 && format->formalCategoryid() != 1))
        return {};
    // The formal title counts unless it is null. Spaces go first, then commas become hyphens: "HD
    // MP4, 1080" ends as "hdmp4-1080".
    QString name = format->formalTitle().isNull() ? format->title() : format->formalTitle();
    return name.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('-')).toLower();
}

QString EnCodecParamsManager::currentDeviceName() const
{
    const FormatItemPtr format = currentFormat();
    return format ? format->deviceId().toLower() : QString();
}

QString EnCodecParamsManager::customFormatAnalyticsLabel(const FormatItem &format, const tagEncodeParamEx &param)
{
    // A scratch record receives the format's defaults only for their automatic flags; the numbers
    // and codecs in the label come from param. With no automatic field, 1280*720 at 2000000 and
    // 128000 adds "_1280*720_2000000-128000_" and the codecs joined by a hyphen.
    tagEncodeParamEx defaults;
    std::memset(&defaults, 0, sizeof defaults);
    format.getDefaultSettings(&defaults);
    const std::uint32_t mask = defaults.EncAutoFlag;
    const QString audioCodec = FourCCToString(param.AudioParam.AudioFourCC);
    const QString videoCodec = FourCCToString(param.VideoParam.VideoFourCC);

    const FormatCategoryPtr category = format.category();
    QString label = category ? category->title() : QString();
    // With video off the size is written as 0*0 and both the video bit rate and the video codec
    // are left out.
    if (param.VideoDisable != 0) {
        if (IsAutomaticOfMask(mask, EncAutoBit::AudioBitrate))
            label += QStringLiteral("_0*0_Smart_%1").arg(audioCodec);
        else
            label += QStringLiteral("_0*0_%1_%2").arg(param.AudioParam.AudioBitrate).arg(audioCodec);
        return label;
    }
    if (IsAutomaticOfMask(mask, EncAutoBit::Resolution))
        label += QStringLiteral("_Smart");
    else
        label += QStringLiteral("_%1*%2").arg(param.VideoParam.VideoWidth).arg(param.VideoParam.VideoHeight);
    if (IsAutomaticOfMask(mask, EncAutoBit::VideoBitrate))
        label += QStringLiteral("_Smart");
    else
        label += QStringLiteral("_%1").arg(param.VideoParam.VideoBitrate);
    if (IsAutomaticOfMask(mask, EncAutoBit::AudioBitrate))
        label += QStringLiteral("-Smart");
    else
        label += QStringLiteral("-%1").arg(param.AudioParam.AudioBitrate);
    label += QStringLiteral("_%1-%2").arg(videoCodec, audioCodec);
    return label;
}

QString EnCodecParamsManager::customFormatFailureMessage(const EncFormatError &error)
{
    if (error.code == 513 || error.code == -11102)
        return Localizer::string(QStringLiteral("Custom failed.Click 'Fix' to retry."));
    return {};
}
