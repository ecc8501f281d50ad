#pragma once

#include "CFIntegerFormatter.h"
#include "FormatItem.h"
#include "tagEncodeParamEx.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>

// What the encoding-settings sheet shows and how the user's choices change its record, without
// widgets: the sheet's own copy of one format's encoding record, the items of its eight pop-ups with
// the selected one, the four custom input boxes, the quality segments, the audio switch and the H.264
// profile and level. The window (EncSettingWindowCtl) draws this state and forwards every user action
// here, then draws again.
//
// Pop-up items are the values the format allows for the record's current encoders (FormatItem's
// settings lists), plus the localized "Smart Fit" (the field then follows the source: its bit of the
// automatic mask is set) and "Custom" (free input in a box beside the pop-up) where the format allows
// them. Main thread only.
class EncSettingSheetModel
{
public:
    // The pop-ups, by the settings list they show.
    enum class List {
        VideoEncoders,
        Resolution,
        FrameRate,
        VideoBitrate,
        AudioEncoders,
        SampleRate,
        AudioBitrate,
        Channel
    };
    static constexpr int kListCount = 8;
    // The custom input boxes; the resolution box has two fields (0 width, 1 height).
    enum Box { ResolutionBox = 0, FrameRateBox = 1, VideoBitrateBox = 2, AudioBitrateBox = 3 };
    // Quality segments (their tags).
    enum Quality { HighQuality = 0, CustomQuality = 1, SmallSize = 2 };

    static constexpr int kNarrowWidth = 540;
    static constexpr int kWideWidth = 645;
    static constexpr int kVideoLayoutHeight = 418;
    static constexpr int kQualityLayoutHeight = 498;
    static constexpr int kAudioLayoutHeight = 275;

    // The H.264 profile and level menus: (title, tag stored in the record).
    static const QList<QPair<QString, int>> &profileItems();
    static const QList<QPair<QString, int>> &levelItems();

    struct PopUp
    {
        QStringList titles; // in menu order; an empty title is a separator
        QString selected; // the selected item's title, empty for none
    };

    EncSettingSheetModel();

    // Loads a format and a copy of the record, and builds every pop-up from them. Nothing happens for
    // a null format.
    void setFormatItem(const FormatItemPtr &format, const tagEncodeParamEx &param);
    FormatItemPtr formatItem() const { return m_format; }
    const tagEncodeParamEx &encodeParam() const { return m_param; }

    // The name proposed for the custom format: a custom format's own title; for a catalogue format
    // "<sub-category>-custom<N>" with N one above the highest number already used after that prefix.
    static QString titleForFormatItem(const FormatItem &format);
    QString proposedTitle() const { return m_proposedTitle; }

    bool isAudioOnly() const { return m_param.VideoDisable != 0; }
    bool isCustomFormat() const { return m_format && m_format->isCustomFormat(); }
    bool showsQualityRow() const { return m_format && !isCustomFormat() && !isAudioOnly(); }
    int layoutHeight() const;
    // Boxes 0, 2 and 3 need the wide window; the frame-rate box fits the narrow one.
    int windowWidth() const;
    bool showsProfileLevel() const;
    int profileTag() const { return m_param.VideoParam.CodecParam.Profile; }
    int levelTag() const { return m_param.VideoParam.CodecParam.Level; }
    bool audioEnabled() const { return m_param.AudioDisable == 0; }
    int selectedQuality() const { return m_quality; }
    // Set by the last build: the record's channel count is none of 1, 2 and 6.
    bool channelCountUnknown() const { return m_channelUnknown; }

    const PopUp &popUp(List list) const { return m_popUps[std::size_t(list)]; }
    bool isBoxOpen(Box box) const { return m_boxOpen[box]; }
    // The text of a box's field (field 1 only for the resolution box's height).
    QString boxText(Box box, int field = 0) const;

    // The user chose an item of a pop-up (by its title).
    void choose(List list, const QString &title);
    // A quality segment: picks a video bit rate from the list in one step.
    void chooseQuality(int tag);
    // The text of a custom field as typed.
    void setBoxText(Box box, int field, const QString &text);
    // The text a custom field keeps when the user leaves it: the number its input rule makes of it,
    // kept within the limits of this format (empty when it is no number).
    QString finishedBoxText(Box box, int field, const QString &text) const;
    // Whether a text being typed into a custom field may stand.
    bool isPartialBoxTextValid(Box box, int field, const QString &text) const;
    // Input limits of the fields, following the format (wider for QuickTime, VR and 4K formats).
    CFIntegerFormatter widthFormatter() const;
    CFIntegerFormatter heightFormatter() const;

    void setAudioEnabled(bool enabled);
    void setProfileTag(int tag);
    void setLevelTag(int tag);
    // "Default": the format's defaults, every box closed and emptied.
    void resetToDefaults();
    // Writes the open custom fields, the audio switch and the profile and level into the record.
    void saveCustomValues();
    // What the confirming buttons do before the sheet closes: the custom fields are written and the
    // size rounded up to even numbers.
    void confirm();

    // A settings list as the format gives it for the current record (tests and the window's tool tips).
    QVariantMap settingsLists() const { return m_lists; }

private:
    void build(bool reload, bool resetCustom);
    void fillPopUps();
    void selectRecordValues();
    void apply(int changeType);
    void conformToLists();
    void openBox(Box box, const QString &value);
    void closeBox(Box box);
    QStringList listOf(const char *key) const;
    bool allowsCustom(List list) const;
    PopUp &popUpRef(List list) { return m_popUps[std::size_t(list)]; }
    void select(List list, const QString &title);

    FormatItemPtr m_format;
    tagEncodeParamEx m_param;
    QString m_proposedTitle;
    QVariantMap m_lists;
    QVariantMap m_videoEncoders;
    QVariantMap m_audioEncoders;
    std::array<PopUp, kListCount> m_popUps;
    std::array<bool, 4> m_boxOpen {};
    std::array<QString, 5> m_boxTexts; // width, height, frame rate, video bit rate, audio bit rate
    int m_quality = -1;
    bool m_channelUnknown = false;
};
