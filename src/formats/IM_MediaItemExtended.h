#pragma once

#include "FormatItem.h"
#include "tagEncodeParamEx.h"

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>

class IM_MediaItem;

// The application's own operations on a media item in terms of its output: the format it converts
// to, the output path and name, the VR mode, size estimates and compression bounds, the automatic
// fitting of its encoding record, stream information and the subtitle and audio-track choices that
// menus show. They keep no state apart from three values stored on the item by key.
//
// The output format is the item's formatId() looked up in the shared catalogue
// (EncFormatMgr::sharedManager()); an unknown format makes the format-dependent answers empty or 0.
// Main thread, like the item itself.
namespace Extended {

// ---------------------------------------------------------------------------------------------
// The automatic-field mask of the item's record

std::uint32_t encAutoFlag(const IM_MediaItem &item);
void setEncAutoFlag(IM_MediaItem &item, std::uint32_t flag);
bool isAutomaticOfEncParam(const IM_MediaItem &item, std::uint32_t bit);
void setEncParam(IM_MediaItem &item, std::uint32_t bit, bool automatic);
// A copy of the item's record in which the fields named by mask take the source's values (with
// lossLess, the size and frame rate a stream copy keeps).
tagEncodeParamEx encParamByHandledAutoMask(const IM_MediaItem &item, std::uint32_t mask, bool lossLess = false);

// ---------------------------------------------------------------------------------------------
// Parameter rules

// The key of the output format in the parameter rules: its formal title, else its title; empty for
// an unknown format.
QString autoFormatRuleKey(const IM_MediaItem &item);
// Fits the record's fields named by mask to the output format's rules: they start from the source's
// values and are bounded by the rules (ParameterRules::fit). Without a rule set for the format the
// record is left unchanged.
void autoAdjustEncodeParam(IM_MediaItem &item, std::uint32_t mask);
// Decides which streams are copied unchanged and fits the rest of the record (the conversion
// engine's decision with this fitting); YES when the video is copied.
bool isMediaItemLossless(IM_MediaItem &item, bool useAutoMatchFourCC = true);
// YES when anything about the item rules out a stream copy.
bool isAffectLossless(const IM_MediaItem &item);

// ---------------------------------------------------------------------------------------------
// Format look-ups

FormatItemPtr formatItem(const IM_MediaItem &item);
QString formatName(const IM_MediaItem &item);
// The extension upper-cased without its dot ("MP4").
QString formatExt(const IM_MediaItem &item);
// For device (1), web (17) and general (2) formats: the formal title (else the title) without blanks,
// "," as "-", lower case; a null string otherwise.
QString currentFormatName(const IM_MediaItem &item);
bool supportVideoCompress(const IM_MediaItem &item);

// ---------------------------------------------------------------------------------------------
// Output naming

// The full output path: the output folder (the source's own folder when the "same as source"
// setting applies, else the remembered folder, else the default one) and the item's output name.
QString outputFilePath(const IM_MediaItem &item, bool edited);
// The default output folders ("<videos>/Pelliqo Vantiqa/Converted", ".../Edited").
QString defaultConvertedFolder();
QString defaultEditedFolder();
QString dstVRTitle(const IM_MediaItem &item);
bool shouldHandleVRSuffix(const IM_MediaItem &item);

// ---------------------------------------------------------------------------------------------
// VR: modes 0 none, 1 360, 2 left-right, 3 360 left-right, 4 top-bottom, 5 360 top-bottom.
// Mode 0 covers both a plain video and a 2D 180-degree one; the item's projection of 180 tells the
// second (the source says so, or the user chose "2D 180"), and its output then carries that layout.

struct VRModeInfo
{
    int projection = 0; // 0 or 360
    int layout = 0; // 0 none, 1 left-right, 2 top-bottom
    int playerMode = 0;
    QString suffix;
};
// The table row of a mode; mode 0's row for any other value.
VRModeInfo vrModeInfo(int mode);
int getVRMode(const IM_MediaItem &item);
// Writes the mode by the table: mode 0 (and any value that is no mode) makes the item a plain video.
void setVRMode(IM_MediaItem &item, int mode);
// The user stated the mode: as setVRMode, and mode 0 makes the item a 2D 180-degree video.
void chooseVRMode(IM_MediaItem &item, int mode);
// The item's VR mode as it stands, 2D 180 told apart from plain, to be put back after something
// replaced the record (a new format) or tried other modes (the player).
struct VRState
{
    int mode = 0;
    bool halfSphere = false; // mode 0 only: a 2D 180-degree video
    friend bool operator==(const VRState &, const VRState &) = default;
};
VRState vrState(const IM_MediaItem &item);
void restoreVRState(IM_MediaItem &item, const VRState &state);
// Mode 0 with a half-sphere projection: a 2D 180-degree video, not a plain one.
bool isVR2D180(const IM_MediaItem &item);
// Writes the VR words of the record's codec block for the headset format that takes them ("HTC Vive");
// for every other format they become 0.
void setVRModeForConvert(IM_MediaItem &item, int projection, int layout);
// Makes the record's output size keep the source's aspect ratio (the longer record side stays).
// Nothing when the source has no size.
void specialAdjustVRResolution(IM_MediaItem &item);

// ---------------------------------------------------------------------------------------------
// Sizes and resolutions

QString srcResolution(const IM_MediaItem &item); // "W*H" of the source
QString dstResolution(const IM_MediaItem &item); // "W*H" of the record
QSizeF srcResolutionSize(const IM_MediaItem &item);
QSizeF dstResolutionSize(const IM_MediaItem &item);
bool isFrameRateSameAsSource(const IM_MediaItem &item, const tagEncodeParamEx *param);
bool isResolutionSameAsSource(const IM_MediaItem &item, const tagEncodeParamEx *param);

// Bytes; 0 when unreadable.
qint64 getFileSize(const QString &path);
// The source's size: the file's size, or for a disc title its first video stream's rate over its
// length (with 30 % off for the muxing of a disc).
qint64 getMediaSize(const IM_MediaItem &item);
// The disc folder of a path inside "VIDEO_TS", else the path.
QString getVideoTSFolder(const QString &path);
// The creation time of the source file; invalid when unknown.
QDateTime fileCreateDate(const IM_MediaItem &item);

// Output-size estimates in bytes, from the record and the format's base bit rate.
qint64 estimatedSize(const IM_MediaItem &item);
qint64 estimatedFileSizeWithBitRate(const IM_MediaItem &item, qint64 videoBitrate);
// The video bit rate (kbit/s) that makes an output of that size; 0 for an item without length.
qint64 estimatedBitRateWithFileSize(const IM_MediaItem &item, qint64 size);
qint64 maximumCompressionSize(const IM_MediaItem &item);
qint64 minimumCompressionSize(const IM_MediaItem &item);
qint64 minimumCompressionSizeWithVideoHeight(const IM_MediaItem &item, int height);
qint64 estimatedFileSizeWithVideoWidth(const IM_MediaItem &item, int width, int height);
double estimatedSizeForCreateDVDWithQuality(const IM_MediaItem &item, int quality);

// ---------------------------------------------------------------------------------------------
// Streams, subtitles and audio tracks

// "VideoStreamBitrate", "Video Encoder Description", "AudioStreamBitrate", "Audio Encoder Description"
// of the selected streams; empty without program information.
QVariantMap sourceMediaStreamInfo(const IM_MediaItem &item);

// True when subtitles of the item come from files: a plain file without embedded subtitles.
bool isExternalSubtitleMode(const IM_MediaItem &item);
bool needLoadExternalSubtitleAction(const IM_MediaItem &item);
int externalSubtitleCountInTheSameDirOfMedia(const IM_MediaItem &item);
// The subtitle menu's texts: "No Subtitle" and "Load Subtitle" for external subtitles, else
// "No Subtitle" and the embedded subtitles (empty when the item has none).
QStringList generalSubtitleDescriptions(const IM_MediaItem &item);
QString subtitleGroupSperatorName();
// The external subtitle file at a menu index; a null string for none.
QString subtitlePathAtIndex(const IM_MediaItem &item, int menuIndex);
int indexOfSelectedGeneralSubtitle(const IM_MediaItem &item);
void setIndexOfSelectedGeneralSubtitle(IM_MediaItem &item, int menuIndex);
bool shouldEnableSubtitle(const IM_MediaItem &item);
int indexOfSelectedGeneralAudioTrack(const IM_MediaItem &item);

// ---------------------------------------------------------------------------------------------
// Images

// The item's picture; a group without one loads its thumbnail file once.
QImage image(IM_MediaItem &item);
// The picture for a video output, else the file type's icon at that size (the picture when the
// desktop has no icon for it).
QImage getImageWithMediaItemAndSize(IM_MediaItem &item, const QSize &size);

// ---------------------------------------------------------------------------------------------
// Values kept on the item

QByteArray quickTimeProfileData(const IM_MediaItem &item);
void setQuickTimeProfileData(IM_MediaItem &item, const QByteArray &data);
bool useSourceResolution(const IM_MediaItem &item);
void setUseSourceResolution(IM_MediaItem &item, bool use);
bool useCompressorNativeResolution(const IM_MediaItem &item);
void setUseCompressorNativeResolution(IM_MediaItem &item, bool use);

} // namespace Extended

// Whether a format is a video format (its category's parent category is the video one).
namespace VideoCompress {
bool isVideoFormat(const FormatItem &format);
} // namespace VideoCompress
