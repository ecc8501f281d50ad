#pragma once

#include "EditRecords.h"
#include "ID3Info.h"
#include "MediaInfo.h"
#include "TrimSection.h"
#include "ZQMediaFileInfo.h"
#include "ZQProgramInfo.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class IM_MediaItem;
using IM_MediaItemPtr = std::shared_ptr<IM_MediaItem>;
using IM_MediaItemList = QList<IM_MediaItemPtr>;

// One imported media file, DVD title, DVD chapter or camcorder clip: the central record every media
// part of the app passes around. It holds
//   - the probe result: the source's program and streams (`programInfo`), its file information
//     (`mediaFileInfo`) and the probe record (`mediaInfo`, see MediaInfo.h);
//   - the output: format id, output title and file name, the encoding-parameter record (stored in the
//     probe record, typed by the conversion engine);
//   - the user's choices: trim sections, edit records, subtitle and audio-track choices, VR mode,
//     key-value extras.
//
// Ownership: items are shared (`IM_MediaItemPtr`): a conversion row, the player, the editor and a
// merge parent may hold the same item. `copy()` makes an independent item (its own trim sections
// and records); children are shared by the copy.
//
// Threads: an item is a plain object without locking. The loader builds items on its own thread and
// hands them over on the main thread; from then on only the main thread touches them.
//
// Time: every item has its own time line from 0 to `length()`. `begin()` is where that time line
// starts in the source (the start of a DVD chapter inside its title; 0 for a file). Trim sections
// are in the item's time line.
//
// Media types: 0 a file (MediaTypeFile), 1 a DVD title or a whole disc (MediaTypeDVDTitle), 2 a DVD
// chapter (MediaTypeDVDChapter). Titles read from a DVD carry their chapters as children.
//
// Not here: the app's own item operations (output path, size estimates, VR mode, subtitle menu
// indexes, automatic parameter fitting) are free functions of the output-formats layer taking the item;
// fields of the encoding record (2D-to-3D request, automatic-field mask, ...) are read through the
// record's own type (`encodeParam()`).
class IM_MediaItem
{
public:
    enum MediaType { MediaTypeFile = 0, MediaTypeDVDTitle = 1, MediaTypeDVDChapter = 2 };

    // ---------------------------------------------------------------------------------------------
    // Creation

    // An empty item: no path, no streams, length 0.
    IM_MediaItem();
    // An item made from a probe record alone, unprobed (no program or file information): the path,
    // length, source sizes, selections, edits and encoding parameters all come from the record.
    explicit IM_MediaItem(const MediaInfo &info, int mediaType = MediaTypeFile);
    // An item made from one program of a probed file. When fileInfo is a ZQIFOFileInfo the program is
    // a DVD title and the item a DVD title (or a chapter, when the program's start is above 0 or
    // `asChapter` is set). The probe record is filled from the program.
    IM_MediaItem(const ZQProgramInfo &program, ZQMediaFileInfoPtr fileInfo, bool asChapter = false);
    // A deep copy: own trim sections, own records, the same children and file information.
    IM_MediaItem(const IM_MediaItem &other);
    IM_MediaItem &operator=(const IM_MediaItem &other);
    ~IM_MediaItem();

    template<typename... Args> static IM_MediaItemPtr create(Args &&...args)
    {
        return std::make_shared<IM_MediaItem>(std::forward<Args>(args)...);
    }
    IM_MediaItemPtr copy() const;

    // Children: the chapters of a DVD title, or the items of a merge parent.
    void addChild(IM_MediaItemPtr child);
    bool hasChild(const IM_MediaItem *child) const;
    bool hasChild() const { return !m_children.isEmpty(); }
    const IM_MediaItemList &children() const { return m_children; }
    bool isGroup() const { return !m_children.isEmpty(); }

    // ---------------------------------------------------------------------------------------------
    // Identity and output

    // The source path (the probe record's path): a file, or for a DVD item the path the disc was
    // loaded from (folder, ".dvdmedia", ".iso" or IFO file).
    QString mediaPath() const { return m_info.sourcePath(); }
    // Writes the source path into the probe record; false (nothing changed) when it is longer than
    // MediaInfo::kMaxPathLength characters.
    bool setMediaPath(const QString &path);
    int mediaType() const { return m_mediaType; }
    bool isDVDTitle() const { return m_mediaType == MediaTypeDVDTitle; }
    bool isDVDChapter() const { return m_mediaType == MediaTypeDVDChapter; }
    // The source's file information (shared, read-only); null for an item made from a bare record.
    ZQMediaFileInfoPtr mediaFileInfo() const { return m_fileInfo; }
    // The file information as a DVD's, or null when the item does not come from a DVD.
    const ZQIFOFileInfo *ifoFileInfo() const;

    // Name shown in lists: the file name without extension, "Title N" or "Chapter N".
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString &name) { m_displayName = name; }
    // The output title (file name without extension) and the output file name (title + extension).
    QString dstTitle() const { return m_dstTitle; }
    void setDstTitle(const QString &title) { m_dstTitle = title; }
    QString dstName() const { return m_dstName; }
    void setDstName(const QString &name) { m_dstName = name; }
    // The output title before a VR suffix was added.
    QString originTitleForVR() const { return m_originTitleForVR; }
    void setOriginTitleForVR(const QString &title) { m_originTitleForVR = title; }
    // True when this item's output title is exactly `title`.
    bool existsOutputFileTitle(const QString &title) const { return m_dstTitle == title; }
    int formatId() const { return m_formatId; }
    void setFormatId(int formatId) { m_formatId = formatId; }
    bool exportToiTunes() const { return m_exportToiTunes; }
    void setExportToiTunes(bool exportIt) { m_exportToiTunes = exportIt; }

    // Picture shown for the item, and the thumbnail file it came from.
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    QString thumbnailPath() const { return m_thumbnailPath; }
    void setThumbnailPath(const QString &path) { m_thumbnailPath = path; }

    bool hasVideo() const { return m_info.videoIndicator > 0; }
    // The source holds a picture stream, but none that gives a picture (a damaged one, one whose
    // headers are missing, one of a codec not known): it is no sound file.
    bool hasOnlyUnreadableVideo() const;
    bool hasAudio() const;
    // Source picture size (display size, rotation applied) and frame rate.
    int width() const { return m_info.width; }
    int height() const { return m_info.height; }
    double frameRate() const { return m_info.frameRate; }
    // The source was recorded (container tag), else created or changed; invalid when unknown.
    QDateTime createAt() const;

    // Tags: whether the metadata editor may edit them (plain MP4, M4V, MOV, M4A or MP3 sources), the
    // tag record, and whether it was filled once by the metadata editor.
    bool supportMetadata() const;
    ID3Info &id3Info() { return m_id3; }
    const ID3Info &id3Info() const { return m_id3; }
    bool hasLoadID3Info() const { return m_hasLoadID3Info; }
    void setHasLoadID3Info(bool loaded) { m_hasLoadID3Info = loaded; }

    // ---------------------------------------------------------------------------------------------
    // Time (seconds)

    double length() const { return m_info.mediaLength; }
    double begin() const { return m_begin; }
    // The kept length: the sum of the trim sections, or the whole length without sections.
    double trimLength() const;
    // Start of the first trim section, 0 without sections.
    double trimBegin() const;
    const QList<TrimSectionPtr> &trimSections() const { return m_trimSections; }
    void addTrimSection(TrimSectionPtr section);
    void addTrimSections(const QList<TrimSectionPtr> &sections);
    // Inserts at index (clamped to 0 .. count).
    void insertTrimSection(TrimSectionPtr section, int index);
    // Removes that very section object; false when the item does not hold it.
    bool removeTrimSection(const TrimSectionPtr &section);
    void removeAllTrimSections() { m_trimSections.clear(); }

    // ---------------------------------------------------------------------------------------------
    // Streams

    // The program the item was made from; null for an item made from a bare record.
    const ZQProgramInfo *programInfo() const { return m_program ? &*m_program : nullptr; }
    // Identifier of the video stream that is converted (the probe record's current video stream).
    int iDOfSelectedVideoStream() const { return m_info.currentVideoStreamId; }
    // That stream, or the program's first video stream when no known one is chosen; null without any.
    const ZQStreamInfo *selectedVideoStreamInfo() const;

    // One entry per audio stream of the program, in stream order.
    QStringList audioTrackDescriptions() const;
    // Language codes of the audio tracks, one per track of the probe record ("" when unknown).
    QStringList audioLangs() const;
    // One entry per embedded subtitle stream, in stream order.
    QStringList subtitleDescriptions() const;
    QStringList subtitleLangs() const;
    QList<int> subtitleIDs() const;

    // The embedded subtitle that is converted, -1 for none. Setting it also sets the probe record's
    // current subtitle stream. An index outside the streams is taken as -1.
    int indexOfSelectedSubtitle() const { return m_selectedSubtitle; }
    void setIndexOfSelectedSubtitle(int index);
    // The audio track that is converted, -1 for none (default: 0 when the item has audio). Setting it
    // also sets the probe record's current audio stream, sample rate and channels.
    int indexOfSelectedAudioStream() const { return m_selectedAudio; }
    void setIndexOfSelectedAudioStream(int index);

    // External subtitle files known for the item (filled in place by the subtitle menu).
    QStringList &externalSubtitlePathArray() { return m_externalSubtitlePaths; }
    const QStringList &externalSubtitlePathArray() const { return m_externalSubtitlePaths; }
    void setExternalSubtitlePathArray(const QStringList &paths) { m_externalSubtitlePaths = paths; }
    // The external subtitle in use: its path, whether it is used, and its index in the list (-1 none).
    // These live in the external-subtitle record, so record copies carry them.
    QString externalSubtitlePath() const;
    bool setExternalSubtitlePath(const QString &path); // false when longer than 1023 characters
    bool useExternalSubtitle() const { return m_info.externalSubtitle.enable != 0; }
    void setUseExternalSubtitle(bool use) { m_info.externalSubtitle.enable = use ? 1 : 0; }
    int externalSubtitlePathIndexInArray() const { return m_info.externalSubtitle.indexInArray; }
    void setExternalSubtitlePathIndexInArray(int index);
    // Takes an external subtitle file into the item: the path joins the external list (once; again
    // at its place when `reload`), and becomes the record's path with the character encoding (an IANA
    // name, empty to detect). The language, when given, is written to the probe record's external
    // entry of that path, when there is one. False when the file does not exist or is not a regular
    // file, or the path or encoding name does not fit the record.
    bool loadExternalSubtitle(const QString &path, const QString &characterEncoding = {}, const QString &language = {},
                              bool reload = false);
    // Lower-case extensions of the subtitle files the app reads.
    static QStringList arrayOfSupportedExternalSubtitleExtensions();

    // The user chose "No Subtitle" (key "isNoSubtitleKey"); without that key: no embedded, external
    // or keep-all choice is made.
    bool isNoSubtitle() const;
    bool isKeepAllSubtitle() const { return m_info.keepAllSubtitles; }
    void setIsKeepAllSubtitle(bool keep) { m_info.keepAllSubtitles = keep; }
    // Whether the item's output format takes several audio tracks. The format catalogue answers it;
    // it installs its test once at start-up with setMultiTrackFormatTest (no test: false).
    bool formatSupportMultiTrack() const;
    static void setMultiTrackFormatTest(std::function<bool(int formatId)> test);

    // ---------------------------------------------------------------------------------------------
    // Edit records (see EditRecords.h); references into the item's probe record.

    tagEffectData &effect() { return m_info.effect; }
    const tagEffectData &effect() const { return m_info.effect; }
    tagRECT &cropRect() { return m_info.cropRect; }
    const tagRECT &cropRect() const { return m_info.cropRect; }
    const tagRotationData &rotation() const { return m_info.rotationData; }
    void setRotation(const tagRotationData &rotation) { m_info.rotationData = rotation; }
    int imageResizeModel() const { return m_info.imageResizeMode; }
    void setImageResizeModel(int mode) { m_info.imageResizeMode = mode; }
    tagWatermarkEffect &watermarkEffect() { return m_info.watermark; }
    const tagWatermarkEffect &watermarkEffect() const { return m_info.watermark; }
    tagExternalSubtitle &externalSubtitle() { return m_info.externalSubtitle; }
    const tagExternalSubtitle &externalSubtitle() const { return m_info.externalSubtitle; }

    // What the edit records change. A fresh item changes nothing.
    // An effect: brightness, contrast, saturation, deinterlace or the reserved field not 0, or a filter.
    bool hasEffect() const;
    // The automatic enhancement is on.
    bool hasEnhance() const { return m_info.effect.enhance != 0; }
    // The volume is not 100 %.
    bool hasAudioChange() const { return m_info.effect.volume != 100; }
    // The crop rectangle keeps less than the whole picture. An empty rectangle (a record never set)
    // counts as the whole picture.
    bool isCropped() const;

    // The watermark record seen field by field. Text setters return false (nothing changed) when the
    // text does not fit its field.
    bool enableWatermark() const { return m_info.watermark.enable != 0; }
    void setEnableWatermark(bool enable) { m_info.watermark.enable = enable ? 1 : 0; }
    bool useImageWatermark() const { return m_info.watermark.useImage != 0; }
    void setUseImageWatermark(bool useImage) { m_info.watermark.useImage = useImage ? 1 : 0; }
    QString watermarkImagePath() const;
    bool setWatermarkImagePath(const QString &path);
    QString watermarkText() const;
    bool setWatermarkText(const QString &text);
    QString watermarkTextFontName() const;
    bool setWatermarkTextFontName(const QString &name);
    int watermarkTextFontSize() const { return m_info.watermark.text.fontSize; }
    void setWatermarkTextFontSize(int size) { m_info.watermark.text.fontSize = size; }
    RGBCOLOR watermarkTextColor() const { return m_info.watermark.text.color; }
    void setWatermarkTextColor(const RGBCOLOR &color) { m_info.watermark.text.color = color; }
    int watermarkOpacity() const { return m_info.watermark.opacity; }
    void setWatermarkOpacity(int percent) { m_info.watermark.opacity = percent; }

    // The external-subtitle style.
    QString externalSubtitleFontName() const;
    bool setExternalSubtitleFontName(const QString &name);
    int externalSubtitleFontSize() const { return m_info.externalSubtitle.fontSize; }
    void setExternalSubtitleFontSize(int size) { m_info.externalSubtitle.fontSize = size; }
    int externalSubtitleFontStyle() const { return m_info.externalSubtitle.fontStyle; }
    void setExternalSubtitleFontStyle(int style) { m_info.externalSubtitle.fontStyle = style; }
    RGBCOLOR externalSubtitleColor() const { return m_info.externalSubtitle.color; }
    void setExternalSubtitleColor(const RGBCOLOR &color) { m_info.externalSubtitle.color = color; }
    float externalSubtitleTrans() const { return m_info.externalSubtitle.transparency; }
    void setExternalSubtitleTrans(float transparency) { m_info.externalSubtitle.transparency = transparency; }
    float externalSubtitleVerticalPosPercent() const { return m_info.externalSubtitle.verticalPosPercent; }
    void setExternalSubtitleVerticalPosPercent(float percent) { m_info.externalSubtitle.verticalPosPercent = percent; }

    // VR as the player shows it (the conversion's VR fields are written by the app's item extension).
    int vrModeForPlayer() const { return m_info.vrModeForPlayer; }
    void setVrModeForPlayer(int mode) { m_info.vrModeForPlayer = mode; }
    int vrProjectForPlayer() const { return m_info.vrProjectForPlayer; }
    void setVrProjectForPlayer(int projection) { m_info.vrProjectForPlayer = projection; }

    // ---------------------------------------------------------------------------------------------
    // Parameters and the probe record

    // The item's encoding-parameter record, stored inside the probe record; never null. Its type is
    // completed by the conversion engine's header.
    tagEncodeParamEx *encodeParam() { return m_info.encodeParam(); }
    const tagEncodeParamEx *encodeParam() const { return m_info.encodeParam(); }
    // Copies a whole record in; nullptr clears it.
    void setEncodeParam(const tagEncodeParamEx *param) { m_info.setEncodeParam(param); }
    MediaInfo &mediaInfo() { return m_info; }
    const MediaInfo &mediaInfo() const { return m_info; }

    // Disk space an output of `length` seconds is expected to need when nothing better is known: the
    // source's overall bit rate (or its frame area at 0.1 bit per pixel plus 128 kb/s audio) over that
    // time, in bytes.
    static qint64 estimateMacOSDiskSpaceWithMediaInfo(const MediaInfo &info, double length);

    // Key-value extras ("QuickTimeProfileDataKey", "useSourceResolutionKey",
    // "useCompressorNativeResolutionKey", "IsBurn", "isNoSubtitleKey", ...). An invalid value removes
    // the key.
    QVariant value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QVariant &value);

private:
    void initFromProgram(const ZQProgramInfo &program);

    MediaInfo m_info;
    int m_mediaType = MediaTypeFile;
    std::optional<ZQProgramInfo> m_program;
    ZQMediaFileInfoPtr m_fileInfo;
    IM_MediaItemList m_children;
    QList<TrimSectionPtr> m_trimSections;
    double m_begin = 0;
    QString m_displayName;
    QString m_dstTitle;
    QString m_dstName;
    QString m_originTitleForVR;
    int m_formatId = 0;
    bool m_exportToiTunes = false;
    QImage m_image;
    QString m_thumbnailPath;
    ID3Info m_id3;
    bool m_hasLoadID3Info = false;
    int m_selectedSubtitle = -1;
    int m_selectedAudio = -1;
    QStringList m_externalSubtitlePaths;
    QVariantMap m_values;
};

Q_DECLARE_METATYPE(IM_MediaItemPtr)
Q_DECLARE_METATYPE(IM_MediaItemList)
