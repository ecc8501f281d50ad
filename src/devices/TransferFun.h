#pragma once

#include "MediaTagFile.h"
#include "MediaTags.h"

#include <QString>

#include <optional>

class IMedia;

// Device-dependent choices of a transfer: what a device plays without conversion, and the tags a new
// device entry gets from its source file (read with TagLib).
class TransferFun
{
public:
    // platform: 1 Android, 2 iOS, 48 car device, 64 the desktop library's lists, 80 anything; any
    // other platform plays nothing. The extension is matched without regard to case.
    static bool isVideoSupportByDevice(int platform, const QString &extension);
    static bool isAudioSupportByDevice(int platform, const QString &extension);
    // The conversion profile (a catalogue device id) a video is made with for the platform: the
    // iPhone's for iOS and car devices, which play what an iPhone plays; an Android phone's otherwise.
    static QString conversionDeviceId(int platform);

    // Puts the source's tags on the entry (its file name as title when it has none). False when the
    // path is empty or no file is there.
    static bool loadMediaInfoWithFilePath(IMedia &media, const QString &path);
    static bool loadMediaInfoWithID3Metadata(IMedia &media, const MediaTags &tags, int fileType);
    // The tags loadMediaInfoWithFilePath puts on an entry; nothing when the path is empty or no file is
    // there.
    static std::optional<MediaTags> mediaInfoWithFilePath(const QString &path);
    // A file's tags as an entry takes them: its kind and category chosen by its type and its tags, the
    // album artist and sort fields filled from what they stand for.
    static MediaTags entryTags(const MediaTags &tags, int fileType);
    // 1 audio, 2 video, 4 image, 0 other; the lower-cased extension searched in the import lists.
    static int tagFileType(const QString &path);
    // The tags of a local file; nothing when it has none or cannot be read.
    static std::optional<MediaTags> readTags(const QString &path);
    // The tags a file written to a device from the source takes over: the source's own, every value of
    // each (lists stay lists), and the media kind its entry is filed under when the source's tags chose
    // one. What the entry fills in for itself (a title from the file name, an album artist from the
    // artist, sort fields) is the entry's, not the file's.
    static MediaTagFile::FileTags tagsForCopy(const QString &sourcePath);

    // The application's import lists (lower case, each extension closed by ";").
    static const QString &defaultImportAudioExt();
    static const QString &defaultImportImageExt();
};
