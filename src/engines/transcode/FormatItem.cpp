/*
 * Wraps one entry of the format catalogue, given as a dictionary. The constructor copies identity,
 * container and encoder lists into fields, while the encoding defaults stay in the nested
 * "Defaults" map and are read on demand. getDefaultSettings turns that map into a parameter struct
 * and defaultsDictionary turns a struct back into such a map, so both must use the same keys. The
 * choices offered to the user come from the entry's "Settings" map, narrowed by the codec tables,
 * and checkCodec tells whether ffmpeg has encoders for the defaults.
 */
#include "FormatItem.h"

#include "CodecTable.h"
#include "FFmpegCapabilities.h"
#include "FourCC.h"
#include "Localizer.h"
#include "tagEncodeParamEx.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Marker entry in the settings lists; it is exchanged for the localized label and kept whatever
// the codec allows.
const QString kSmartFitToken = QStringLiteral("SmartFit");

// A missing key and text that is no number both give the fallback; numeric text such as "128" is
// converted.
int intOf(const QVariantMap &map, const char *key, int fallback = 0)
{
    const QVariant v = map.value(QLatin1String(key));
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? int(n) : fallback;
}

// The code may be stored as text or as a number; a missing key gives 0.
std::uint32_t fourCCOf(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QLatin1String(key));
    if (v.typeId() == QMetaType::QString)
        return StringToFourCC(v.toString());
    return std::uint32_t(v.toLongLong());
}

QStringList stringList(const QVariant &v)
{
    QStringList out;
    for (const auto &entry : v.toList())
        out << entry.toString();
    return out;
}

// Fixed sizes, where the codec has them, replace the range check: with 720x576 as the only one,
// 720x480 is refused even if it lies between the minimum and the maximum.
bool sizeFits(const VideoCodecSpec &spec, int w, int h)
{
    if (!spec.fixedSizes.empty()) {
        for (const auto &[fw, fh] : spec.fixedSizes) {
            if (fw == w && fh == h)
                return true;
        }
        return false;
    }
    return w >= spec.minWidth && h >= spec.minHeight && w <= spec.maxWidth && h <= spec.maxHeight;
}

// The tolerance lets 29.97 match 30000/1001 (29.97003) yet keeps 23.976 apart from 24, which
// differ by 0.024. Without a list any positive rate fits, so text that converts to 0 does not.
bool rateFits(const VideoCodecSpec &spec, double rate)
{
    if (spec.frameRates.empty())
        return rate > 0;
    for (double allowed : spec.frameRates) {
        if (std::fabs(allowed - rate) < 0.01)
            return true;
    }
    return false;
}

} // namespace

FormatItem::FormatItem(const QVariantMap &dictionary)
    : m_dict(dictionary)
    , m_defaults(dictionary.value(QStringLiteral("Defaults")).toMap())
{
    m_id = intOf(m_dict, "ID", -1);
    m_title = m_dict.value(QStringLiteral("Title")).toString();
    m_formalTitle = m_dict.value(QStringLiteral("FormalTitle")).toString();
    m_categoryId = intOf(m_dict, "CategoryID");
    // Falls back to the plain category, which therefore has to be read first.
    m_formalCategoryId = intOf(m_dict, "FormalCategoryID", m_categoryId);
    m_pixID = m_dict.value(QStringLiteral("PixID")).toString();
    m_ext = m_dict.value(QStringLiteral("Ext")).toString();
    m_deviceId = m_dict.value(QStringLiteral("DeviceID")).toString();
    m_container = StringToFourCC(m_dict.value(QStringLiteral("Container")).toString());
    m_videoEncoders = stringList(m_dict.value(QStringLiteral("VideoEncoders")));
    m_audioEncoders = stringList(m_dict.value(QStringLiteral("AudioEncoders")));
    m_custom = m_dict.value(QStringLiteral("Custom")).toBool();
}

bool FormatItem::isSameAsSource() const
{
    return m_dict.contains(QStringLiteral("sameAsSource")) && intOf(m_dict, "sameAsSource") == 1;
}

bool FormatItem::isLossless() const
{
    return m_dict.contains(QStringLiteral("lossless")) && intOf(m_dict, "lossless") == 1;
}

// A container that is not in the table counts as taking a single track.
bool FormatItem::supportsMultipleAudioTracks() const
{
    const auto *spec = CodecTable::container(m_container);
    return spec && spec->multipleAudioTracks;
}

// The entry's own text wins; otherwise the default codec's name is looked up, and an unknown codec
// gives an empty string.
QString FormatItem::defaultVideoEncoders() const
{
    const QString text = m_dict.value(QStringLiteral("defaultVideoEncoders")).toString();
    if (!text.isEmpty())
        return text;
    const auto *spec = CodecTable::video(fourCCOf(m_defaults, "VideoFourCC"));
    return spec ? spec->displayName : QString();
}

QString FormatItem::defaultAudioEncoders() const
{
    const QString text = m_dict.value(QStringLiteral("defaultAudioEncoders")).toString();
    if (!text.isEmpty())
        return text;
    const auto *spec = CodecTable::audio(fourCCOf(m_defaults, "AudioFourCC"));
    return spec ? spec->displayName : QString();
}

// Like the getters below, gives 0 when the defaults do not set the value.
int FormatItem::width() const
{
    return intOf(m_defaults, "VideoWidth");
}

int FormatItem::height() const
{
    return intOf(m_defaults, "VideoHeight");
}

int FormatItem::videoBitrate() const
{
    return intOf(m_defaults, "VideoBitrate");
}

int FormatItem::audioBitrate() const
{
    return intOf(m_defaults, "AudioBitrate");
}

int FormatItem::channel() const
{
    // The key is spelled this way in getDefaultSettings and defaultsDictionary too; changed in one
    // place only, the channel count would read as 0.
    return intOf(m_defaults, "AudioChnanel");
}

// Returns 0 when the default codecs can be encoded, otherwise the code of the first obstacle
// found, video before audio. The video codes tell apart a codec with a profile flavour, two
// particular codecs and the rest.
int FormatItem::checkCodec() const
{
    // A disabled stream is not checked, so an audio-only format does not fail over its video
    // codec.
    if (!intOf(m_defaults, "VideoDisable")) {
        const QString code = FourCCToString(fourCCOf(m_defaults, "VideoFourCC"));
        const auto *spec = CodecTable::video(code);
        if (spec && FFmpegCapabilities::firstAvailable(spec->encoders).isEmpty()) {
            // Tested before the codes below, so a codec with a profile flavour reports 0x1001
            // whatever its code is.
            if (spec->profileFlavour >= 0)
                return 0x1001;
            if (code == QLatin1String("AVdn"))
                return 0x1002;
            if (code == QLatin1String("icod"))
                return 0x1003;
            return 0x1004;
        }
        // A code the table does not know fails, while an empty one passes as no video codec named.
        if (!spec && !code.isEmpty())
            return 0x1004;
    }
    if (!intOf(m_defaults, "AudioDisable")) {
        const auto *spec = CodecTable::audio(fourCCOf(m_defaults, "AudioFourCC"));
        // Audio has no such exception: a codec that is not found fails, even when the entry names
        // none.
        if (!spec || FFmpegCapabilities::firstAvailable(spec->encoders).isEmpty())
            return 0x1004;
    }
    return 0;
}

// Overwrites the fields set here and leaves the others of the struct as they were, so the caller
// should pass an initialized one. Keys missing from the defaults become 0.
void FormatItem::getDefaultSettings(tagEncodeParamEx *param) const
{
    if (!param)
        return;
    auto &v = param->VideoParam;
    v.VideoFourCC = fourCCOf(m_defaults, "VideoFourCC");
    v.VideoWidth = intOf(m_defaults, "VideoWidth");
    v.VideoHeight = intOf(m_defaults, "VideoHeight");
    // Read as a double, since intOf would lose the fraction of a rate such as 29.97.
    v.VideoFramerate = m_defaults.value(QStringLiteral("VideoFramerate")).toDouble();
    v.VideoBitrate = intOf(m_defaults, "VideoBitrate");
    v.VideoRateMode = intOf(m_defaults, "VideoRateMode");
    v.VideoRateBound = intOf(m_defaults, "VideoRateBound");
    v.VideoKeyInterval = intOf(m_defaults, "VideoKeyInterval");
    v.CodecParam.Profile = intOf(m_defaults, "Profile");
    v.CodecParam.Level = intOf(m_defaults, "Level");
    auto &a = param->AudioParam;
    a.AudioFourCC = fourCCOf(m_defaults, "AudioFourCC");
    a.AudioSampleRate = intOf(m_defaults, "AudioSampleRate");
    a.AudioChnanel = intOf(m_defaults, "AudioChnanel");
    a.AudioBitrate = intOf(m_defaults, "AudioBitrate");
    a.AudioRateMode = intOf(m_defaults, "AudioRateMode");
    a.AudioRateBound = intOf(m_defaults, "AudioRateBound");
    a.AudioBitsPerSample = intOf(m_defaults, "AudioBitsPerSample");
    param->VideoDisable = intOf(m_defaults, "VideoDisable");
    param->AudioDisable = intOf(m_defaults, "AudioDisable");
    // Comes from the entry itself, not from its defaults; defaultsDictionary does not write it
    // either.
    param->FourCC = m_container;
    // The way through int keeps the bits: a stored 2147483648 becomes -2147483648 and the cast
    // makes it 2147483648 again.
    param->EncAutoFlag = std::uint32_t(intOf(m_defaults, "EncAutoFlag"));
    param->bChecked = 0;
}

// The reverse of getDefaultSettings. Codec codes are written as text, which fourCCOf reads back;
// the container and bChecked are left out, so whoever stores the map has to keep the container
// separately.
QVariantMap FormatItem::defaultsDictionary(const tagEncodeParamEx &param)
{
    const auto &v = param.VideoParam;
    const auto &a = param.AudioParam;
    return {
        {QStringLiteral("VideoFourCC"), FourCCToString(v.VideoFourCC)},
        {QStringLiteral("VideoWidth"), v.VideoWidth},
        {QStringLiteral("VideoHeight"), v.VideoHeight},
        {QStringLiteral("VideoFramerate"), v.VideoFramerate},
        {QStringLiteral("VideoBitrate"), v.VideoBitrate},
        {QStringLiteral("VideoRateMode"), v.VideoRateMode},
        {QStringLiteral("VideoRateBound"), v.VideoRateBound},
        {QStringLiteral("VideoKeyInterval"), v.VideoKeyInterval},
        {QStringLiteral("Profile"), v.CodecParam.Profile},
        {QStringLiteral("Level"), v.CodecParam.Level},
        {QStringLiteral("AudioFourCC"), FourCCToString(a.AudioFourCC)},
        {QStringLiteral("AudioSampleRate"), a.AudioSampleRate},
        {QStringLiteral("AudioChnanel"), a.AudioChnanel},
        {QStringLiteral("AudioBitrate"), a.AudioBitrate},
        {QStringLiteral("AudioRateMode"), a.AudioRateMode},
        {QStringLiteral("AudioRateBound"), a.AudioRateBound},
        {QStringLiteral("AudioBitsPerSample"), a.AudioBitsPerSample},
        {QStringLiteral("VideoDisable"), param.VideoDisable},
        {QStringLiteral("AudioDisable"), param.AudioDisable},
        {QStringLiteral("EncAutoFlag"), qint64(param.EncAutoFlag)},
    };
}

// Builds the choices for the encoders selected in param, or for the entry's own defaults when it
// is null. The result holds the encoder names by code, one filtered list per setting, and flags
// telling whether a custom value may be entered.
QVariantMap FormatItem::getSettingsListsWithEncoderParam(const tagEncodeParamEx *param) const
{
    QVariantMap result;
    const QVariantMap settings = m_dict.value(QStringLiteral("Settings")).toMap();
    const QString smartFit = Localizer::string(QStringLiteral("Smart Fit"));

    // Keyed by code, so the map is sorted by code and the catalogue's order is lost. A code
    // unknown to the table is shown as it is.
    QVariantMap videoEncoders;
    for (const auto &code : m_videoEncoders) {
        const auto *spec = CodecTable::video(code);
        videoEncoders.insert(code, spec ? spec->displayName : code);
    }
    QVariantMap audioEncoders;
    for (const auto &code : m_audioEncoders) {
        const auto *spec = CodecTable::audio(code);
        audioEncoders.insert(code, spec ? spec->displayName : code);
    }
    result.insert(QStringLiteral("VideoEncoders"), videoEncoders);
    result.insert(QStringLiteral("AudioEncoders"), audioEncoders);

    // Declared outside the block because param may point to it until the end of the method.
    tagEncodeParamEx defaults {};
    if (!param) {
        getDefaultSettings(&defaults);
        param = &defaults;
    }
    const VideoCodecSpec *video = CodecTable::video(param->VideoParam.VideoFourCC);
    const AudioCodecSpec *audio = CodecTable::audio(param->AudioParam.AudioFourCC);
    // A codec without a maximum bit rate, or an unknown one, offers no bit rates: only the Smart
    // Fit entry is left and the custom flag is off.
    const bool videoRated = video && video->maxBitrate > 0;
    const bool audioRated = audio && audio->maxBitrate > 0;

    // Each list keeps "Smart Fit" and the entries the current encoder takes.
    auto filtered = [&](const char *key, const std::function<bool(const QString &)> &keep) {
        // Keeps the order of the settings; a missing key gives an empty list.
        QStringList out;
        for (const auto &entry : stringList(settings.value(QLatin1String(key)))) {
            if (entry == kSmartFitToken)
                out << smartFit;
            else if (keep(entry))
                out << entry;
        }
        return out;
    };
    result.insert(QStringLiteral("Resolution"), filtered("Resolution", [&](const QString &e) {
                      // Entries look like "1920*1080"; one that does not split into exactly two
                      // parts is dropped, even when the codec is unknown.
                      const auto parts = e.split(QLatin1Char('*'));
                      if (parts.size() != 2)
                          return false;
                      return !video || sizeFits(*video, parts.at(0).toInt(), parts.at(1).toInt());
                  }));
    result.insert(QStringLiteral("FrameRate"),
                  filtered("FrameRate", [&](const QString &e) { return !video || rateFits(*video, e.toDouble()); }));
    result.insert(QStringLiteral("VideoBitrate"), filtered("VideoBitrate", [&](const QString &e) {
                      // Entries are in thousands of bits per second, the codec's limits in bits:
                      // "1500" is compared as 1500000.
                      const qint64 bps = e.toLongLong() * 1000;
                      return videoRated && bps >= video->minBitrate && bps <= video->maxBitrate;
                  }));
    result.insert(QStringLiteral("AudioBitrate"), filtered("AudioBitrate", [&](const QString &e) {
                      const qint64 bps = e.toLongLong() * 1000;
                      return audioRated && bps >= audio->minBitrate && bps <= audio->maxBitrate;
                  }));
    result.insert(QStringLiteral("SampleRate"), filtered("SampleRate", [&](const QString &e) {
                      const int rate = e.toInt();
                      // With no list to go by, a plain range decides, which also drops text that
                      // converts to 0.
                      if (!audio || audio->sampleRates.empty())
                          return rate >= 8000 && rate <= 192000;
                      return std::find(audio->sampleRates.begin(), audio->sampleRates.end(), rate)
                          != audio->sampleRates.end();
                  }));
    result.insert(QStringLiteral("Channel"), filtered("Channel", [&](const QString &e) {
                      const int count = e.toInt();
                      // Only an unknown codec gets these usual counts; a known one with an empty
                      // list keeps none, unlike the sample rates above.
                      if (!audio)
                          return count == 1 || count == 2 || count == 6;
                      return std::find(audio->channelCounts.begin(), audio->channelCounts.end(), count)
                          != audio->channelCounts.end();
                  }));
    // The entry must allow a custom value and the codec must leave it open: fixed sizes or a list
    // of frame rates rule out free input.
    const auto flag = [&](const char *key) { return settings.value(QLatin1String(key)).toBool(); };
    result.insert(QStringLiteral("customResolution"),
                  flag("customResolution") && (!video || video->fixedSizes.empty()));
    result.insert(QStringLiteral("customFrameRate"), flag("customFrameRate") && (!video || video->frameRates.empty()));
    result.insert(QStringLiteral("customVideoBitrate"), flag("customVideoBitrate") && videoRated);
    result.insert(QStringLiteral("customAudioBitrate"), flag("customAudioBitrate") && audioRated);
    return result;
}

// True when every key of the condition is present with the same value, so an empty condition
// matches any format. Values are compared as text: the number 7 equals "7", but a missing key does
// not match an empty string.
bool FormatItem::meetTestCondition(const QVariantMap &condition) const
{
    for (auto it = condition.cbegin(); it != condition.cend(); ++it) {
        const QVariant own = m_dict.value(it.key());
        if (!own.isValid() || own.toString() != it.value().toString())
            return false;
    }
    return true;
}
