#pragma once

#include "FormatCategory.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <memory>

struct tagEncodeParamEx;

// One output format of the catalogue: its identity, where it sits in the category tree, its
// container and encoders, its default encoding settings and the values its settings sheet offers.
//
// A format is read from its dictionary in the catalogue file (templates already merged, see
// EncFormatMgr). The keys:
//   "ID" number, "Title", "FormalTitle", "CategoryID", "FormalCategoryID", "Ext" (".mp4"), "PixID",
//   "DeviceID", "Container" (container FourCC text), "VideoEncoders" / "AudioEncoders" (FourCC texts
//   the format allows), "defaultVideoEncoders" / "defaultAudioEncoders" (texts for the picker),
//   "BaseEstimateBitrate" (bits per second at 1280x720, 25 fps), flags "sameAsSource" and "lossless"
//   (1 = yes), "open4K", "QuickTime", "ShowQuickTimeOptions", "VR", "VRSuffix", "H264ProfileLevel",
//   "Custom", "DisableVideo", "defaultAudioBitrate";
//   "Defaults": the default record (VideoFourCC, VideoWidth, VideoHeight, VideoFramerate, VideoBitrate,
//   VideoRateMode, VideoRateBound, VideoKeyInterval, AudioFourCC, AudioSampleRate, AudioChnanel,
//   AudioBitrate, AudioRateMode, AudioRateBound, AudioBitsPerSample, VideoDisable, AudioDisable,
//   EncAutoFlag, Profile, Level; bit rates in bits per second);
//   "Settings": the lists of the settings sheet ("Resolution" "W*H", "FrameRate", "VideoBitrate" and
//   "AudioBitrate" in kbit/s, "SampleRate", "Channel"; the entry "SmartFit" stands for "Smart Fit")
//   and the flags "customResolution", "customFrameRate", "customVideoBitrate", "customAudioBitrate".
//
// Formats are shared (FormatItemPtr): a deleted custom format stays valid for whoever still holds it.
class FormatItem
{
public:
    explicit FormatItem(const QVariantMap &dictionary);

    int iD() const { return m_id; }
    QString title() const { return m_title; }
    QString formalTitle() const { return m_formalTitle; } // empty when the format has none
    int categoryid() const { return m_categoryId; }
    int formalCategoryid() const { return m_formalCategoryId; }
    // The sub-category the format is listed in; its own category() is the top category.
    FormatCategoryPtr category() const { return m_category.lock(); }
    QString pixID() const { return m_pixID; }
    QString formatExt() const { return m_ext; } // with its leading "."
    QString deviceId() const { return m_deviceId; }
    std::uint32_t containerFourCC() const { return m_container; }

    bool isCustomFormat() const { return m_custom; }
    bool isSameAsSource() const;
    bool isLossless() const;
    bool isQuickTimeFormat() const { return m_dict.value(QStringLiteral("QuickTime")).toBool(); }
    bool isShowQuickTimeOptions() const { return m_dict.value(QStringLiteral("ShowQuickTimeOptions")).toBool(); }
    bool isVR() const { return m_dict.value(QStringLiteral("VR")).toBool(); }
    bool shouldAddVRSuffix() const { return m_dict.value(QStringLiteral("VRSuffix")).toBool(); }
    bool hasH264ProfileLevel() const { return m_dict.value(QStringLiteral("H264ProfileLevel")).toBool(); }
    bool isOpen4K() const { return m_dict.value(QStringLiteral("open4K")).toBool(); }
    double baseEstimateBitrate() const { return m_dict.value(QStringLiteral("BaseEstimateBitrate")).toDouble(); }
    // True when the container keeps several audio tracks.
    bool supportsMultipleAudioTracks() const;
    // Codecs are never subject to a licence check on this platform.
    bool exitLegalRisk() const { return false; }

    // FourCC texts of the encoders the format allows.
    QStringList getVideoEncList() const { return m_videoEncoders; }
    QStringList getAudioEncList() const { return m_audioEncoders; }
    QString defaultVideoEncoders() const;
    QString defaultAudioEncoders() const;

    // Values of the default settings.
    int width() const;
    int height() const;
    int videoBitrate() const; // bits per second
    int audioBitrate() const; // bits per second
    int channel() const;

    // 0 when this machine can encode the format's default codecs. Otherwise which is missing: 0x1001
    // a ProRes encoder, 0x1002 the DNxHD encoder, 0x1003 the Apple Intermediate Codec, 0x1004 any
    // other encoder (a format of a codec FFmpeg only decodes, such as APE).
    int checkCodec() const;

    // Writes the format's defaults into the record: the format's fields of both halves, the
    // disabled flags, the container and the automatic mask. The words that stay the user's (the
    // kept video words, the VR words, the tags and the 2D-to-3D request) are left as they were, so
    // callers hand in a zeroed record or one whose kept words they set first. Nothing for null.
    void getDefaultSettings(tagEncodeParamEx *param) const;

    // The values the settings sheet offers for a record of this format, following the record's
    // encoders: "VideoEncoders" and "AudioEncoders" (FourCC text to display name), "Resolution",
    // "FrameRate", "VideoBitrate", "AudioBitrate", "SampleRate", "Channel" (lists of texts, with the
    // localized "Smart Fit" where the format allows it) and the "custom..." flags. A list holds only
    // values the record's encoder takes.
    QVariantMap getSettingsListsWithEncoderParam(const tagEncodeParamEx *param) const;
    // Which setting the sheet changed last (0 video encoder .. 7 audio bit rate).
    void setChangeItemType(int type) { m_changeType = type; }
    int changeItemType() const { return m_changeType; }

    // The format's own dictionary, and whether it holds an equal string under every key of the
    // condition (an empty condition always holds).
    const QVariantMap &dictionary() const { return m_dict; }
    bool meetTestCondition(const QVariantMap &condition) const;
    QByteArray quickTimeProfile() const { return m_dict.value(QStringLiteral("QuickTimeProfile")).toByteArray(); }

    // The default record as a "Defaults" dictionary, and the record's fields in that form (used to
    // store custom formats).
    static QVariantMap defaultsDictionary(const tagEncodeParamEx &param);

private:
    friend class EncFormatMgr;

    QVariantMap m_dict;
    QVariantMap m_defaults;
    int m_id = -1;
    QString m_title;
    QString m_formalTitle;
    int m_categoryId = 0;
    int m_formalCategoryId = 0;
    QString m_pixID;
    QString m_ext;
    QString m_deviceId;
    std::uint32_t m_container = 0;
    QStringList m_videoEncoders;
    QStringList m_audioEncoders;
    bool m_custom = false;
    int m_changeType = -1;
    std::weak_ptr<FormatCategory> m_category;
};
