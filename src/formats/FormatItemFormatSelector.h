#pragma once

#include "FormatItem.h"

#include <QString>

#include <optional>

// What the format picker reads of a format: keys of its settings dictionary, the name conversion rows
// give it, and the texts of its row in the picker.
namespace FormatItemFormatSelector {

// True when the dictionary has no "DisableVideo", else its value.
bool hasDisableVideo(const FormatItem &format);
// "defaultAudioBitrate".
int defaultBitRate(const FormatItem &format);
// "sameAsSource" and "lossless": true only when present and 1.
bool isSameAsSource(const FormatItem &format);
bool isLossless(const FormatItem &format);
bool isOpen4K(const FormatItem &format);
bool exitLegalRisk(const FormatItem &format);
// The localized channel layout: "Mono", "Stereo", "5.1 Surround", else "Unknow".
QString defaultChannel(const FormatItem &format);

// The format's top category (the parent of its sub-category); null when either is missing.
FormatCategoryPtr topCategory(const FormatItem &format);

// How conversion rows name the format: by sub-category on web sites (5), sub-category and quality on
// audio (8), sub-category and title on video (7, the sub-category alone for same-as-source), else its
// title.
QString displayName(const FormatItem &format);

// One format row of the picker.
struct CellContent
{
    QString title;
    QString size; // resolution, or the audio bit rate for an audio format
    QString encoders; // "video,audio", or "audio,channels" for an audio format
    QString icon; // slice name in the sheet "FormatIcons"
    QString subCategory; // the sub-category's title (the Recently list shows it)
};

// The row of a format. Nothing (and an error logged) for a format that sits in no sub-category: the
// catalogue is broken there, and the picker leaves the format out rather than fail.
std::optional<CellContent> cellContent(const FormatItem &format);

} // namespace FormatItemFormatSelector
